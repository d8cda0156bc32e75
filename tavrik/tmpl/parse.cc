// The template parser: tokens to a tree, with functions and variables
// resolved once, here, so that execution never looks at the text again.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "tavrik/base/quote.h"
#include "tavrik/base/unicode.h"
#include "tavrik/base/unquote.h"
#include "tavrik/tmpl/internal/lexer.h"
#include "tavrik/tmpl/internal/nodes.h"
#include "tavrik/tmpl/template.h"

namespace tavrik::tmpl {
namespace internal {
namespace {

// Deeper nesting of control structures or parentheses is refused, so that
// neither parsing nor execution can exhaust the stack.
constexpr int kMaxDepth = 1000;

// Thrown by Fail and FailAt and caught in Parser::Run, which turns pos, a byte offset, into a line
// number.
struct ParseFailure {
  std::string message;
  std::size_t pos;
};

struct BuiltinName {
  std::string_view name;
  Builtin builtin;
};
// Searched only after the caller's FuncMap, so a function of the same name there takes the place
// of the built-in.
constexpr BuiltinName kBuiltins[] = {
    {"and", Builtin::kAnd},         {"or", Builtin::kOr},
    {"not", Builtin::kNot},         {"len", Builtin::kLen},
    {"index", Builtin::kIndex},     {"slice", Builtin::kSlice},
    {"print", Builtin::kPrint},     {"printf", Builtin::kPrintf},
    {"println", Builtin::kPrintln}, {"eq", Builtin::kEq},
    {"ne", Builtin::kNe},           {"lt", Builtin::kLt},
    {"le", Builtin::kLe},           {"gt", Builtin::kGt},
    {"ge", Builtin::kGe},           {"html", Builtin::kHtml},
    {"js", Builtin::kJs},           {"urlquery", Builtin::kUrlquery},
};

// One character of a quoted literal, with its escapes. On success `*s` is
// advanced past it; `*is_byte` tells whether the value is a single byte
// (plain ASCII, \x and octal escapes) rather than a code point.
bool UnquoteChar(std::string_view* s, char quote, char32_t* value,
                 bool* is_byte) {
  std::string_view in = *s;
  if (in.empty()) return false;
  char c = in[0];
  // An unescaped closing quote is no character, which is how an empty constant '' is refused.
  if (c == quote && (quote == '\'' || quote == '"')) return false;
  if (static_cast<unsigned char>(c) >= 0x80) {
    auto d = unicode::DecodeRune(in);
    // A byte that is not valid UTF-8 is kept as that single byte rather than replaced.
    if (!d.valid) {
      *value = static_cast<unsigned char>(c);
      *is_byte = true;
      *s = in.substr(1);
      return true;
    }
    *value = d.rune;
    *is_byte = false;
    *s = in.substr(static_cast<std::size_t>(d.width));
    return true;
  }
  if (c != '\\') {
    *value = static_cast<unsigned char>(c);
    *is_byte = true;
    *s = in.substr(1);
    return true;
  }
  const std::optional<GoEscape> escape = DecodeGoEscape(in, quote);
  if (!escape) return false;
  *value = escape->value;
  *is_byte = escape->is_byte;
  *s = in.substr(escape->width);
  return true;
}

// The value of a double-quoted or back-quoted literal, including its quotes.
std::optional<std::string> Unquote(std::string_view text) {
  if (text.size() < 2 || text.front() != text.back()) return std::nullopt;
  char quote = text.front();
  std::string_view body = text.substr(1, text.size() - 2);
  std::string out;
  out.reserve(body.size());
  if (quote == '`') {
    // Carriage returns are dropped from raw strings.
    for (char c : body) {
      if (c != '\r') out.push_back(c);
    }
    return out;
  }
  while (!body.empty()) {
    char32_t v = 0;
    bool is_byte = false;
    // The body shrinks by one character each round. A literal newline or an unescaped quote inside
    // it makes the whole literal invalid.
    if (body[0] == '\n' || !UnquoteChar(&body, quote, &v, &is_byte))
      return std::nullopt;
    // Bytes and code points part here: \xff adds the one byte 0xff, while the character U+00FF
    // adds its two UTF-8 bytes.
    if (is_byte) {
      out.push_back(static_cast<char>(v));
    } else {
      unicode::AppendRune(out, v);
    }
  }
  return out;
}

// Whether every underscore of a number sits between two digits (or after a
// base prefix).
bool UnderscoresOk(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '_') continue;
    auto alnum = [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
             (c >= 'A' && c <= 'Z');
    };
    // So 1_000 and 0x_ff pass, since the x counts as a neighbour, while 1__0, 1_ and 1_.5 fail.
    if (i == 0 || i + 1 >= s.size() || !alnum(s[i - 1]) || !alnum(s[i + 1]))
      return false;
  }
  return true;
}

}  // namespace

Builtin LookupBuiltin(std::string_view name) {
  for (const BuiltinName& b : kBuiltins) {
    if (b.name == name) return b.builtin;
  }
  return Builtin::kNone;
}

// A recursive descent parser over the complete token list, with idx_ as the next token to read.
// The grammar methods consume their tokens and return nodes, or throw ParseFailure. tokens_ does
// not change once Run has filled it, so Token references stay valid through nested calls. One
// Parser handles one template.
class Parser {
 public:
  Parser(Template* t, const FuncMap& funcs) : t_(t), funcs_(funcs) {}

  Error Run() {
    try {
      // text_ must be final before this: the tokens and the TextNodes of the finished tree are
      // views into it.
      tokens_ = Lex(t_->text_);
      t_->root_ = ParseTop();
      return Error();
    } catch (const ParseFailure& f) {
      return Error(fmt::format("template: {}:{}: {}", t_->name_, LineOf(f.pos),
                               f.message));
    }
  }

 private:
  int LineOf(std::size_t pos) const {
    std::string_view text = t_->text_;
    pos = std::min(pos, text.size());
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + pos, '\n'));
  }

  // Fails at the furthest token read so far.
  [[noreturn]] void Fail(std::string message) {
    throw ParseFailure{std::move(message), At(furthest_).pos};
  }

  [[noreturn]] void FailAt(const Token& token, std::string message) {
    throw ParseFailure{std::move(message), token.pos};
  }

  // Never moves back, so neither Backup nor the rewind in Pipeline lowers the position that Fail
  // reports.
  void See(std::size_t i) { furthest_ = std::max(furthest_, i); }

  // The token at `i`; past the end, the final EOF or error token.
  const Token& At(std::size_t i) const {
    // tokens_ is not empty here, because Lex ends its result with kEOF or kError.
    return tokens_[std::min(i, tokens_.size() - 1)];
  }

  const Token& Next() {
    See(idx_);
    // idx_ advances even past the end, so that a following Backup undoes exactly this step.
    const Token& tok = At(idx_++);
    if (tok.type == TokenType::kError) FailLexical(tok);
    return tok;
  }

  // Undoes one Next. After NextNonSpace it returns to the token itself, not to the spaces before
  // it.
  void Backup() { --idx_; }

  // Does not throw on a kError token; the error surfaces when Next consumes it.
  const Token& Peek() {
    See(idx_);
    return At(idx_);
  }

  const Token& NextNonSpace() {
    for (;;) {
      const Token& tok = Next();
      if (tok.type != TokenType::kSpace) return tok;
    }
  }

  // Skips white space and returns the next token without consuming it.
  const Token& PeekNonSpace() {
    while (Peek().type == TokenType::kSpace) ++idx_;
    return Peek();
  }

  [[noreturn]] void FailLexical(const Token& tok) {
    std::string extra;
    int line = LineOf(tok.pos);
    int action_line = action_pos_ == kNoAction ? 0 : LineOf(action_pos_);
    if (action_line != 0 && action_line != line) {
      extra =
          fmt::format(" in action started at {}:{}", t_->name_, action_line);
      // The message "unclosed action" already ends in that word, so the first ten characters of
      // extra are cut and the result reads "unclosed action started at page:3".
      if (tok.message.ends_with(" action"))
        extra = extra.substr(std::string_view(" in action").size());
    }
    FailAt(tok, tok.message + extra);
  }

  [[noreturn]] void Unexpected(const Token& tok, std::string_view context) {
    FailAt(tok,
           fmt::format("unexpected {} in {}", DescribeToken(tok), context));
  }

  const Token& Expect(TokenType type, std::string_view context) {
    const Token& tok = NextNonSpace();
    if (tok.type != type) Unexpected(tok, context);
    return tok;
  }

  // Counts open control structures and parentheses together; 1000 may be open and the next one
  // fails. Each link of an "else if" chain counts as well, because Control recurses for it.
  class DepthGuard {
   public:
    explicit DepthGuard(Parser* p) : p_(p) {
      if (++p_->depth_ > kMaxDepth) p_->Fail("max nesting depth exceeded");
    }
    ~DepthGuard() { --p_->depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    Parser* p_;
  };

  std::unique_ptr<ListNode> ParseTop() {
    auto root = std::make_unique<ListNode>(0);
    while (Peek().type != TokenType::kEOF) {
      NodePtr n = TextOrAction();
      // An end or else here has no open control structure to belong to; inside one, ItemList takes
      // it.
      if (n->type == NodeType::kEnd || n->type == NodeType::kElse) {
        Fail("unexpected " + NodeString(*n));
      }
      root->nodes.push_back(std::move(n));
    }
    return root;
  }

  NodePtr TextOrAction() {
    const Token& tok = NextNonSpace();
    switch (tok.type) {
      case TokenType::kText:
        return std::make_unique<TextNode>(tok.pos, tok.val);
      case TokenType::kLeftDelim: {
        // Saved because Action parses nested actions for if, range and with; once the inner ones
        // are done, a lexical error later in the outer body is reported against the outer action.
        std::size_t saved = action_pos_;
        action_pos_ = tok.pos;
        NodePtr n = Action();
        action_pos_ = saved;
        return n;
      }
      default:
        Unexpected(tok, "input");
    }
  }

  NodePtr Action() {
    const Token& tok = NextNonSpace();
    switch (tok.type) {
      case TokenType::kBreak:
      case TokenType::kContinue:
        return LoopControl(tok);
      case TokenType::kElse:
        return ElseControl();
      case TokenType::kEnd:
        return std::make_unique<Node>(
            NodeType::kEnd, Expect(TokenType::kRightDelim, "end").pos);
      case TokenType::kIf:
        return Control(NodeType::kIf, "if");
      case TokenType::kRange:
        return Control(NodeType::kRange, "range");
      case TokenType::kWith:
        return Control(NodeType::kWith, "with");
      case TokenType::kDefine:
      case TokenType::kTemplate:
      case TokenType::kBlock:
        FailAt(tok, fmt::format("{{{{{}}}}} is not supported", tok.val));
      default:
        break;
    }
    Backup();
    std::size_t pos = PeekNonSpace().pos;
    // Variables declared here stay in scope until the enclosing end.
    return std::make_unique<ActionNode>(
        pos, Pipeline("command", TokenType::kRightDelim));
  }

  NodePtr LoopControl(const Token& keyword) {
    bool is_break = keyword.type == TokenType::kBreak;
    std::string_view word = is_break ? "{{break}}" : "{{continue}}";
    const Token& tok = NextNonSpace();
    if (tok.type != TokenType::kRightDelim) Unexpected(tok, word);
    if (range_depth_ == 0) Fail(fmt::format("{} outside {{{{range}}}}", word));
    return std::make_unique<Node>(
        is_break ? NodeType::kBreak : NodeType::kContinue, keyword.pos);
  }

  NodePtr ElseControl() {
    const Token& peek = PeekNonSpace();
    // "{{else if ...}}" and "{{else with ...}}": leave the keyword for the
    // enclosing control to read as a nested if or with.
    if (peek.type == TokenType::kIf || peek.type == TokenType::kWith) {
      return std::make_unique<Node>(NodeType::kElse, peek.pos);
    }
    return std::make_unique<Node>(NodeType::kElse,
                                  Expect(TokenType::kRightDelim, "else").pos);
  }

  // Collects nodes up to an else or end and returns that marker beside the list, so that the
  // caller decides whether it is allowed. Reaching the end of the template first is an error.
  std::pair<std::unique_ptr<ListNode>, NodePtr> ItemList() {
    auto list = std::make_unique<ListNode>(PeekNonSpace().pos);
    while (PeekNonSpace().type != TokenType::kEOF) {
      NodePtr n = TextOrAction();
      if (n->type == NodeType::kEnd || n->type == NodeType::kElse) {
        return {std::move(list), std::move(n)};
      }
      list->nodes.push_back(std::move(n));
    }
    Fail("unexpected EOF");
  }

  NodePtr Control(NodeType type, std::string_view context) {
    DepthGuard guard(this);
    // Taken before the pipeline is parsed, so that a variable declared in "{{with $x := .A}}" also
    // goes out of scope at the end.
    std::size_t vars_mark = vars_.size();
    auto node = std::make_unique<BranchNode>(type, 0);
    node->pipe = Pipeline(context, TokenType::kRightDelim);
    node->pos = node->pipe->pos;
    if (type == NodeType::kRange) ++range_depth_;
    auto [list, next] = ItemList();
    // Lowered before the else list is parsed: the else part is not a loop body, so a break there
    // needs an outer range.
    if (type == NodeType::kRange) --range_depth_;
    node->list = std::move(list);
    // After a plain else, its right delimiter has been consumed and the next token cannot be kIf
    // or kWith. A chained keyword that does not match type, such as "else with" in an if, falls to
    // ItemList and fails as unexpected.
    if (next->type == NodeType::kElse) {
      // "else if" and "else with" nest the chained control inside the else
      // list; its end closes both.
      if (type == NodeType::kIf && Peek().type == TokenType::kIf) {
        Next();
        node->else_list = std::make_unique<ListNode>(next->pos);
        node->else_list->nodes.push_back(Control(NodeType::kIf, "if"));
      } else if (type == NodeType::kWith && Peek().type == TokenType::kWith) {
        Next();
        node->else_list = std::make_unique<ListNode>(next->pos);
        node->else_list->nodes.push_back(Control(NodeType::kWith, "with"));
      } else {
        auto [else_list, end] = ItemList();
        if (end->type != NodeType::kEnd)
          Fail("expected end; found " + NodeString(*end));
        node->else_list = std::move(else_list);
      }
    }
    // Shrinking to the mark drops what the branches declared, while outer names stay even if they
    // were assigned inside.
    vars_.resize(vars_mark);
    return node;
  }

  bool IsDeclared(std::string_view name) const {
    // vars_ may hold a name more than once, since an assignment adds it too; only its presence
    // matters.
    return std::find(vars_.begin(), vars_.end(), name) != vars_.end();
  }

  std::unique_ptr<VariableNode> NewVariable(const Token& tok) {
    auto v = std::make_unique<VariableNode>(tok.pos);
    v->ident.emplace_back(tok.val);
    return v;
  }

  // Parses up to and including end, the right delimiter for an action and the right paren for a
  // nested pipeline. context names the construct in messages, and the value "range" also allows
  // two variables.
  std::unique_ptr<PipeNode> Pipeline(std::string_view context, TokenType end) {
    auto pipe = std::make_unique<PipeNode>(PeekNonSpace().pos);
    // Declarations or assignments.
    for (;;) {
      if (PeekNonSpace().type != TokenType::kVariable) break;
      std::size_t before = idx_;
      const Token& v = Next();
      const Token& next = PeekNonSpace();
      if (next.type == TokenType::kAssign || next.type == TokenType::kDeclare) {
        pipe->is_assign = next.type == TokenType::kAssign;
        NextNonSpace();
        if (pipe->is_assign && !IsDeclared(v.val)) {
          FailAt(v, fmt::format("undefined variable {}", Quote(v.val)));
        }
        pipe->decl.push_back(NewVariable(v));
        vars_.emplace_back(v.val);
        break;
      }
      if (next.type == TokenType::kChar && next.val == ",") {
        NextNonSpace();
        pipe->decl.push_back(NewVariable(v));
        vars_.emplace_back(v.val);
        // For "range $i, $v := .M" the first round stores $i and goes on because a variable
        // follows the comma; the second stores $v and stops at the :=. A second comma finds two
        // entries in decl and fails.
        if (context == "range" && pipe->decl.size() < 2) {
          TokenType t = PeekNonSpace().type;
          if (t == TokenType::kVariable || t == TokenType::kRightDelim ||
              t == TokenType::kRightParen) {
            continue;  // the second variable of a range
          }
          Fail("range can only initialize variables");
        }
        Fail(fmt::format("too many declarations in {}", context));
      }
      idx_ = before;  // the variable is an operand
      break;
    }
    // Set by Command when it stopped at a |, so that end directly after it is an error.
    bool after_pipe = false;
    for (;;) {
      const Token& tok = NextNonSpace();
      if (tok.type == end) {
        if (after_pipe)
          FailAt(tok, fmt::format("missing command after | in {}", context));
        CheckPipeline(*pipe, context);
        return pipe;
      }
      switch (tok.type) {
        case TokenType::kBool:
        case TokenType::kCharConstant:
        case TokenType::kComplex:
        case TokenType::kDot:
        case TokenType::kField:
        case TokenType::kIdentifier:
        case TokenType::kNumber:
        case TokenType::kNil:
        case TokenType::kRawString:
        case TokenType::kString:
        case TokenType::kVariable:
        case TokenType::kLeftParen:
          Backup();
          pipe->cmds.push_back(Command(&after_pipe));
          break;
        default:
          Unexpected(tok, context);
      }
    }
  }

  void CheckPipeline(const PipeNode& pipe, std::string_view context) {
    if (pipe.cmds.empty()) Fail(fmt::format("missing value for {}", context));
    // Only the first command of a pipeline may start with a constant.
    for (std::size_t i = 1; i < pipe.cmds.size(); ++i) {
      NodeType t = pipe.cmds[i]->args[0]->type;
      if (t == NodeType::kLiteral || t == NodeType::kDot ||
          t == NodeType::kNil) {
        // Stages are counted from 1: in "1 | 2" the loop stops at i = 1 and reports stage 2.
        Fail(fmt::format("non executable command in pipeline stage {}", i + 1));
      }
    }
  }

  // Reads operands separated by spaces until a | or a closing delimiter. The | is consumed and
  // reported through ended_with_pipe; a closing delimiter is put back for Pipeline to match
  // against end.
  std::unique_ptr<CommandNode> Command(bool* ended_with_pipe) {
    auto cmd = std::make_unique<CommandNode>(PeekNonSpace().pos);
    *ended_with_pipe = false;
    for (;;) {
      PeekNonSpace();
      // Null means no operand starts here, as after the space before the | in "len .A | not"; the
      // token is then left for Next below.
      if (NodePtr operand = Operand()) cmd->args.push_back(std::move(operand));
      const Token& tok = Next();
      if (tok.type == TokenType::kSpace) continue;
      if (tok.type == TokenType::kRightDelim ||
          tok.type == TokenType::kRightParen) {
        Backup();
      } else if (tok.type == TokenType::kPipe) {
        *ended_with_pipe = true;
      } else {
        // Operands must be set apart by spaces, so 1"a" fails here.
        Unexpected(tok, "operand");
      }
      break;
    }
    if (cmd->args.empty()) Fail("empty command");
    return cmd;
  }

  NodePtr Operand() {
    NodePtr node = Term();
    if (!node) return nullptr;
    // Peek rather than PeekNonSpace: fields belong to the term only when they follow directly.
    // ".A.B" is one operand, ".A .B" two.
    if (Peek().type != TokenType::kField) return node;
    std::vector<std::string> fields;
    while (Peek().type == TokenType::kField)
      fields.emplace_back(Next().val.substr(1));
    switch (node->type) {
      case NodeType::kField: {
        auto& f = static_cast<FieldNode&>(*node);
        for (auto& name : fields) f.ident.push_back(std::move(name));
        return node;
      }
      case NodeType::kVariable: {
        auto& v = static_cast<VariableNode&>(*node);
        for (auto& name : fields) v.ident.push_back(std::move(name));
        return node;
      }
      case NodeType::kLiteral:
      case NodeType::kNil:
      case NodeType::kDot:
        Fail(fmt::format("unexpected . after term {}",
                         Quote(NodeString(*node))));
      default: {
        // Parenthesized pipelines and function names cannot hold field names themselves, so they
        // are wrapped.
        auto chain = std::make_unique<ChainNode>(node->pos);
        chain->node = std::move(node);
        chain->field = std::move(fields);
        return chain;
      }
    }
  }

  // One operand without trailing fields. A token that starts none is put back and gives null,
  // which is not an error here.
  NodePtr Term() {
    const Token& tok = NextNonSpace();
    switch (tok.type) {
      case TokenType::kIdentifier:
        return Identifier(tok);
      case TokenType::kDot:
        return std::make_unique<Node>(NodeType::kDot, tok.pos);
      case TokenType::kNil:
        return std::make_unique<Node>(NodeType::kNil, tok.pos);
      case TokenType::kVariable:
        if (!IsDeclared(tok.val))
          FailAt(tok, fmt::format("undefined variable {}", Quote(tok.val)));
        return NewVariable(tok);
      case TokenType::kField: {
        auto f = std::make_unique<FieldNode>(tok.pos);
        f->ident.emplace_back(tok.val.substr(1));
        return f;
      }
      case TokenType::kBool: {
        auto lit = std::make_unique<LiteralNode>(tok.pos);
        lit->kind = LiteralNode::Kind::kBool;
        lit->value = AnyValue(tok.val == "true");
        lit->text = std::string(tok.val);
        return lit;
      }
      case TokenType::kCharConstant:
      case TokenType::kComplex:
      case TokenType::kNumber:
        return Number(tok);
      case TokenType::kLeftParen: {
        DepthGuard guard(this);
        return Pipeline("parenthesized pipeline", TokenType::kRightParen);
      }
      case TokenType::kString:
      case TokenType::kRawString: {
        std::optional<std::string> s = Unquote(tok.val);
        // The lexer has only found the closing quote, so a bad escape comes to light here.
        if (!s) FailAt(tok, "invalid syntax");
        auto lit = std::make_unique<LiteralNode>(tok.pos);
        lit->kind = LiteralNode::Kind::kString;
        lit->value = AnyValue::String(std::move(*s));
        lit->text = std::string(tok.val);
        return lit;
      }
      default:
        Backup();
        return nullptr;
    }
  }

  NodePtr Identifier(const Token& tok) {
    auto id = std::make_unique<IdentifierNode>(tok.pos);
    id->name = std::string(tok.val);
    auto it = funcs_.find(tok.val);
    // An entry with an empty function counts as absent, and the built-ins are tried next.
    if (it != funcs_.end() && it->second) {
      // The node points at the template's own entry, not at the caller's map. A second use of the
      // name finds that entry again, which is why inserted does not matter.
      auto [own, inserted] = t_->funcs_.try_emplace(it->first, it->second);
      (void)inserted;
      id->function = &own->second;
      return id;
    }
    id->builtin = LookupBuiltin(tok.val);
    if (id->builtin == Builtin::kNone) {
      FailAt(tok, fmt::format("function {} not defined", Quote(tok.val)));
    }
    return id;
  }

  NodePtr Number(const Token& tok) {
    auto lit = std::make_unique<LiteralNode>(tok.pos);
    lit->kind = LiteralNode::Kind::kNumber;
    lit->text = std::string(tok.val);
    std::string_view text = tok.val;
    if (tok.type == TokenType::kComplex || text.ends_with('i')) {
      FailAt(tok,
             fmt::format("complex numbers are not supported: {}", Quote(text)));
    }
    if (tok.type == TokenType::kCharConstant) {
      // body keeps the closing quote: 'a' gives "a'", and after one character only the quote may
      // remain. 'ab' leaves "b'" and is malformed.
      std::string_view body = text.substr(1);
      char32_t v = 0;
      bool is_byte = false;
      if (!UnquoteChar(&body, '\'', &v, &is_byte))
        FailAt(tok, "invalid syntax");
      if (body != "'")
        FailAt(tok, fmt::format("malformed character constant: {}", text));
      lit->value = AnyValue::Int(static_cast<std::int64_t>(v));
      return lit;
    }
    auto illegal = [&]() -> NodePtr {
      FailAt(tok, fmt::format("illegal number syntax: {}", Quote(text)));
    };
    if (!UnderscoresOk(text)) return illegal();
    std::string digits;
    for (char c : text) {
      if (c != '_') digits.push_back(c);
    }
    std::string_view d = digits;
    bool negative = false;
    if (!d.empty() && (d[0] == '+' || d[0] == '-')) {
      negative = d[0] == '-';
      d.remove_prefix(1);
    }
    int base = 10;
    bool hex = false;
    if (d.size() >= 2 && d[0] == '0') {
      char p = d[1];
      if (p == 'x' || p == 'X') base = 16, hex = true;
      if (p == 'o' || p == 'O') base = 8;
      if (p == 'b' || p == 'B') base = 2;
      // -0x10 has lost its sign above, so here 0x10 becomes base 16 with the digits 10, and the
      // result is -16.
      if (base != 10) d.remove_prefix(2);
    }
    // In hexadecimal e is a digit, so only a point or p marks a float. An exponent alone makes a
    // decimal a float, so 1e3 is 1000.0.
    bool is_float =
        hex ? d.find_first_of(".pP") != std::string_view::npos
            : (base == 10 && d.find_first_of(".eE") != std::string_view::npos);
    if (is_float) {
      double v = 0;
      auto fmt = hex ? std::chars_format::hex : std::chars_format::general;
      // from_chars would accept a minus of its own, and the sign has been taken already.
      if (d.empty() || d[0] == '-' || d[0] == '+') return illegal();
      auto [ptr, ec] = std::from_chars(d.data(), d.data() + d.size(), v, fmt);
      if (ec != std::errc() || ptr != d.data() + d.size()) return illegal();
      lit->value = AnyValue::Float64(negative ? -v : v);
      return lit;
    }
    // Checked after floats, so 07.5 is 7.5 while 010 is 8. A lone 0 is too short to match, and 08
    // fails below because 8 is not an octal digit.
    if (base == 10 && d.size() > 1 && d[0] == '0') {
      base = 8;  // a leading zero means octal
      d.remove_prefix(1);
    }
    if (d.empty()) return illegal();
    std::uint64_t u = 0;
    auto [ptr, ec] = std::from_chars(d.data(), d.data() + d.size(), u, base);
    // All digits must be used up. Overflow is let through here because it gets its own treatment
    // below.
    if (ptr != d.data() + d.size() && ec != std::errc::result_out_of_range)
      return illegal();
    // 2^63 is the magnitude of the smallest int64, so it fits only with a minus sign:
    // -9223372036854775808 passes and 9223372036854775808 overflows.
    constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;
    if (ec == std::errc::result_out_of_range || u > kMaxMagnitude ||
        (!negative && u == kMaxMagnitude)) {
      // Overflow does not fail the parse. The message is kept in the node and value stays unset.
      lit->error = fmt::format("{} overflows int", text);
      return lit;
    }
    // Negating as unsigned avoids signed overflow: for u = 2^63, 0 - u is again 2^63, which
    // converts to the smallest int64.
    lit->value = AnyValue::Int(negative ? static_cast<std::int64_t>(0 - u)
                                        : static_cast<std::int64_t>(u));
    return lit;
  }

  Template* t_;
  const FuncMap& funcs_;
  std::vector<Token> tokens_;
  std::size_t idx_ = 0;
  std::size_t furthest_ = 0;
  // Where the action being parsed starts (its line is counted only when an
  // error message needs it).
  static constexpr std::size_t kNoAction = static_cast<std::size_t>(-1);
  std::size_t action_pos_ = kNoAction;
  int depth_ = 0;
  int range_depth_ = 0;
  // Names in scope, innermost last. "$" is there from the start and lies below every mark, so it
  // stays declared.
  std::vector<std::string> vars_{"$"};
};

namespace {

void WriteNode(const Node& node, std::string& out);

void WriteList(const ListNode* list, std::string& out) {
  if (list == nullptr) return;
  for (const NodePtr& n : list->nodes) WriteNode(*n, out);
}

void WriteIdents(const std::vector<std::string>& ident, std::string& out) {
  for (const std::string& s : ident) {
    out += '.';
    out += s;
  }
}

// Rebuilds text from the tree, so spacing is normalized and trim markers and comments are gone.
// The casts rely on type matching the node's class.
void WriteNode(const Node& node, std::string& out) {
  switch (node.type) {
    case NodeType::kList:
      WriteList(&static_cast<const ListNode&>(node), out);
      break;
    case NodeType::kText:
      out += static_cast<const TextNode&>(node).text;
      break;
    case NodeType::kAction:
      out += "{{";
      WriteNode(*static_cast<const ActionNode&>(node).pipe, out);
      out += "}}";
      break;
    case NodeType::kIf:
    case NodeType::kRange:
    case NodeType::kWith: {
      const auto& b = static_cast<const BranchNode&>(node);
      out += node.type == NodeType::kIf
                 ? "{{if "
                 : (node.type == NodeType::kRange ? "{{range " : "{{with ");
      WriteNode(*b.pipe, out);
      out += "}}";
      WriteList(b.list.get(), out);
      // "else if" was stored as a nested if, so it prints as {{else}}{{if ...}} with two ends.
      if (b.else_list) {
        out += "{{else}}";
        WriteList(b.else_list.get(), out);
      }
      out += "{{end}}";
      break;
    }
    case NodeType::kBreak:
      out += "{{break}}";
      break;
    case NodeType::kContinue:
      out += "{{continue}}";
      break;
    case NodeType::kElse:
      out += "{{else}}";
      break;
    case NodeType::kEnd:
      out += "{{end}}";
      break;
    case NodeType::kPipe: {
      const auto& p = static_cast<const PipeNode&>(node);
      for (std::size_t i = 0; i < p.decl.size(); ++i) {
        if (i > 0) out += ", ";
        WriteNode(*p.decl[i], out);
      }
      if (!p.decl.empty()) out += p.is_assign ? " = " : " := ";
      for (std::size_t i = 0; i < p.cmds.size(); ++i) {
        if (i > 0) out += " | ";
        WriteNode(*p.cmds[i], out);
      }
      break;
    }
    case NodeType::kCommand: {
      const auto& c = static_cast<const CommandNode&>(node);
      for (std::size_t i = 0; i < c.args.size(); ++i) {
        if (i > 0) out += ' ';
        // A PipeNode prints no parentheses of its own, since the same class also serves actions
        // and control structures; as an argument it needs them.
        bool paren = c.args[i]->type == NodeType::kPipe;
        if (paren) out += '(';
        WriteNode(*c.args[i], out);
        if (paren) out += ')';
      }
      break;
    }
    case NodeType::kField:
      WriteIdents(static_cast<const FieldNode&>(node).ident, out);
      break;
    case NodeType::kVariable: {
      const auto& v = static_cast<const VariableNode&>(node);
      out += v.ident[0];
      WriteIdents(std::vector<std::string>(v.ident.begin() + 1, v.ident.end()),
                  out);
      break;
    }
    case NodeType::kChain: {
      const auto& c = static_cast<const ChainNode&>(node);
      bool paren = c.node->type == NodeType::kPipe;
      if (paren) out += '(';
      WriteNode(*c.node, out);
      if (paren) out += ')';
      WriteIdents(c.field, out);
      break;
    }
    case NodeType::kIdentifier:
      out += static_cast<const IdentifierNode&>(node).name;
      break;
    case NodeType::kDot:
      out += '.';
      break;
    case NodeType::kNil:
      out += "nil";
      break;
    case NodeType::kLiteral:
      out += static_cast<const LiteralNode&>(node).text;
      break;
  }
}

}  // namespace

std::string NodeString(const Node& node) {
  std::string out;
  WriteNode(node, out);
  return out;
}

}  // namespace internal

// Defined here, where ListNode is complete, so that the tree held by root_ can be created and
// destroyed.
Template::Template() = default;
Template::~Template() = default;

Result<std::shared_ptr<const Template>> Template::Parse(std::string name,
                                                        std::string_view text,
                                                        const FuncMap& funcs) {
  std::shared_ptr<Template> t(new Template());
  t->name_ = std::move(name);
  // Copied before parsing, because the tree keeps views into text_; the caller's text may go away
  // after this call.
  t->text_ = std::string(text);
  internal::Parser parser(t.get(), funcs);
  if (Error err = parser.Run()) return err;
  return std::shared_ptr<const Template>(std::move(t));
}

}  // namespace tavrik::tmpl
