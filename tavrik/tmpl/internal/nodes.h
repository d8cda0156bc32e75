// The parse tree of a template. Internal to tavrik::tmpl.
#ifndef TAVRIK_TMPL_INTERNAL_NODES_H_
#define TAVRIK_TMPL_INTERNAL_NODES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavrik/base/export.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/tmpl/template.h"

namespace tavrik::tmpl::internal {

enum class NodeType : std::uint8_t {
  // Statements.
  kList,
  kText,
  kAction,
  kIf,
  kRange,
  kWith,
  kBreak,
  kContinue,
  // Parts of pipelines.
  kPipe,
  kCommand,
  kField,
  kVariable,
  kChain,
  kIdentifier,
  kDot,
  kNil,
  kLiteral,  // bool, number or string constant
  // Markers the parser uses for {{else}} and {{end}}; never in a finished tree.
  kElse,
  kEnd,
};

struct TAVRIK_EXPORT Node {
  Node(NodeType t, std::size_t p) : type(t), pos(p) {}
  virtual ~Node() = default;
  NodeType type;
  std::size_t pos;  // byte offset in the template text
};

using NodePtr = std::unique_ptr<Node>;

struct TAVRIK_EXPORT ListNode : Node {
  explicit ListNode(std::size_t p) : Node(NodeType::kList, p) {}
  std::vector<NodePtr> nodes;
};

struct TAVRIK_EXPORT TextNode : Node {
  TextNode(std::size_t p, std::string_view t)
      : Node(NodeType::kText, p), text(t) {}
  std::string_view text;  // a view into the template's own text
};

struct TAVRIK_EXPORT VariableNode : Node {
  explicit VariableNode(std::size_t p) : Node(NodeType::kVariable, p) {}
  std::vector<std::string> ident;  // "$x" then field names
};

struct TAVRIK_EXPORT CommandNode : Node {
  explicit CommandNode(std::size_t p) : Node(NodeType::kCommand, p) {}
  std::vector<NodePtr> args;
};

struct TAVRIK_EXPORT PipeNode : Node {
  explicit PipeNode(std::size_t p) : Node(NodeType::kPipe, p) {}
  bool is_assign = false;  // "=" rather than ":="
  std::vector<std::unique_ptr<VariableNode>> decl;
  std::vector<std::unique_ptr<CommandNode>> cmds;
};

struct TAVRIK_EXPORT ActionNode : Node {
  ActionNode(std::size_t p, std::unique_ptr<PipeNode> pp)
      : Node(NodeType::kAction, p), pipe(std::move(pp)) {}
  std::unique_ptr<PipeNode> pipe;
};

// if, range and with.
struct TAVRIK_EXPORT BranchNode : Node {
  BranchNode(NodeType t, std::size_t p) : Node(t, p) {}
  std::unique_ptr<PipeNode> pipe;
  std::unique_ptr<ListNode> list;
  std::unique_ptr<ListNode> else_list;  // may be null
};

struct TAVRIK_EXPORT FieldNode : Node {
  explicit FieldNode(std::size_t p) : Node(NodeType::kField, p) {}
  std::vector<std::string> ident;  // field names without dots
};

// (pipeline).Field.Field
struct TAVRIK_EXPORT ChainNode : Node {
  explicit ChainNode(std::size_t p) : Node(NodeType::kChain, p) {}
  NodePtr node;
  std::vector<std::string> field;
};

enum class Builtin : std::uint8_t {
  kNone,  // a function of the FuncMap
  kAnd,
  kOr,
  kNot,
  kLen,
  kIndex,
  kSlice,
  kPrint,
  kPrintf,
  kPrintln,
  kEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kHtml,
  kJs,
  kUrlquery,
};

struct TAVRIK_EXPORT IdentifierNode : Node {
  explicit IdentifierNode(std::size_t p) : Node(NodeType::kIdentifier, p) {}
  std::string name;
  Builtin builtin = Builtin::kNone;
  const Function* function = nullptr;  // set when builtin is kNone
};

struct TAVRIK_EXPORT LiteralNode : Node {
  explicit LiteralNode(std::size_t p) : Node(NodeType::kLiteral, p) {}
  enum class Kind : std::uint8_t {
    kBool,
    kNumber,
    kString
  } kind = Kind::kString;
  AnyValue value;
  std::string text;   // as written in the template
  std::string error;  // for numbers that cannot be used (too large for int)
};

// The built-in function of that name, or kNone.
TAVRIK_EXPORT Builtin LookupBuiltin(std::string_view name);

// The node as template text, as execution errors show it.
TAVRIK_EXPORT std::string NodeString(const Node& node);

}  // namespace tavrik::tmpl::internal

#endif  // TAVRIK_TMPL_INTERNAL_NODES_H_
