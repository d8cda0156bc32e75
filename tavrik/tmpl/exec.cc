// Template execution: walks the parsed tree against the data, writing into a
// buffer that is flushed to the stream as it fills and at the end.
#include <fmt/format.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tavrik/base/quote.h"
#include "tavrik/base/unicode.h"
#include "tavrik/convert/format.h"
#include "tavrik/tmpl/internal/builtins.h"
#include "tavrik/tmpl/internal/nodes.h"
#include "tavrik/tmpl/template.h"

namespace tavrik::tmpl {
namespace internal {
namespace {

using convert::Kind;

// In bytes, and a threshold rather than a limit: the size is checked after a piece has been
// appended, so one long text can push the buffer well past it before it is written out.
constexpr std::size_t kFlushSize = 8192;

// Unwinds execution to Executor::Run with an error message.
struct ExecFailure {
  // Complete text, with the template name and, where known, the position already put in by Fail.
  // Run passes it on unchanged.
  std::string message;
};

// How a statement ended. Break and continue travel as return values: a list stops at the first
// result that isn't kNormal, if and with pass it upwards, and Iterate consumes it at the enclosing
// range.
enum class Flow { kNormal, kBreak, kContinue };

// An evaluated value: either borrowed from something that outlives the
// expression (the data, the dot, the tree's constants) or owned.
class Val {
 public:
  // Holds an owned empty value. It stands for nil and for a missing map key, and prints as "<no
  // value>".
  Val() = default;
  // Stores the address alone, so v must outlive the Val and whatever is borrowed from it in turn.
  static Val Ref(const AnyValue& v) {
    Val r;
    r.ref_ = &v;
    return r;
  }
  static Val Own(AnyValue v) {
    Val r;
    r.own_ = std::move(v);
    return r;
  }
  // For an owned value the reference points into this object, so it ends when the Val does.
  const AnyValue& get() const { return ref_ != nullptr ? *ref_ : own_; }
  bool owned() const { return ref_ == nullptr; }
  // A conditional of a const reference and an rvalue would copy own_ too.
  AnyValue Take() && {
    // A borrowed value is copied, because its owner still needs it.
    if (ref_ != nullptr) return *ref_;
    return std::move(own_);
  }

 private:
  // Null means that own_ holds the value. owned() and get() both rest on this.
  const AnyValue* ref_ = nullptr;
  AnyValue own_;
};

using Args = std::span<const NodePtr>;

}  // namespace

// Runs a template once. Walk handles statements and writes to buf_, while EvalPipeline and the
// Eval methods below it compute values. vars_ is a stack of variables: a block notes its size on
// entry and cuts it back on leaving. node_ follows evaluation so that Fail can name a position,
// and Fail leaves by throwing ExecFailure, which Run turns into an Error.
class Executor {
 public:
  // Keeps references, so the template and the stream must outlive the executor.
  Executor(const Template& t, std::ostream& out) : t_(t), out_(out) {}

  // Meant for one call per object, since vars_ and node_ are not reset.
  Error Run(const AnyValue& data) {
    // "$" sits at the bottom of the stack. Marks are taken after this point, so no block pops it.
    vars_.emplace_back("$", data);
    Error err;
    try {
      Walk(data, *t_.root_);
    } catch (const ExecFailure& f) {
      // No return here: the flush below still writes the output produced before the failure.
      err = Error(f.message);
    } catch (...) {
      // Other exceptions, such as one thrown by a registered function, pass through to the caller,
      // but not before the buffered output has been written.
      Flush();
      throw;
    }
    Flush();
    // The stream is tested once, at the end. An execution error takes precedence over a write
    // error.
    if (!err && !out_)
      err = Error(fmt::format("template: {}: error writing output", t_.name_));
    return err;
  }

 private:
  void Flush() {
    if (!buf_.empty()) {
      out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
      buf_.clear();
    }
  }

  void MaybeFlush() {
    if (buf_.size() >= kFlushSize) Flush();
  }

  [[noreturn]] void Fail(std::string message) {
    // Nothing has been evaluated yet, so there is no position to report.
    if (node_ == nullptr) {
      throw ExecFailure{fmt::format("template: {}: {}", t_.name_, message)};
    }
    std::string_view text = t_.text_;
    // Clamped so that substr can't be given a position past the end of the text.
    std::size_t pos = std::min(node_->pos, text.size());
    std::string_view before = text.substr(0, pos);
    std::size_t nl = before.rfind('\n');
    std::size_t col = nl == std::string_view::npos ? pos : pos - nl - 1;
    int line =
        1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    std::string context = NodeString(*node_);
    // Long expressions are cut to 20 code points. The loop adds up their widths in bytes so the
    // cut can't land inside a multi-byte character, and the count above ensures there are at least
    // 20 to decode.
    if (unicode::RuneCount(context) > 20) {
      std::size_t bytes = 0;
      for (int i = 0; i < 20; ++i)
        bytes +=
            unicode::DecodeRune(std::string_view(context).substr(bytes)).width;
      context = context.substr(0, bytes) + "...";
    }
    throw ExecFailure{
        fmt::format("template: {}:{}:{}: executing {} at <{}>: {}", t_.name_,
                    line, col, Quote(t_.name_), context, message)};
  }

  // Statements.

  Flow Walk(const AnyValue& dot, const Node& node) {
    switch (node.type) {
      case NodeType::kList:
        for (const NodePtr& n : static_cast<const ListNode&>(node).nodes) {
          Flow f = Walk(dot, *n);
          // Skips the rest of this list and lets the caller see the break or continue.
          if (f != Flow::kNormal) return f;
        }
        return Flow::kNormal;
      case NodeType::kText:
        buf_ += static_cast<const TextNode&>(node).text;
        MaybeFlush();
        return Flow::kNormal;
      case NodeType::kAction: {
        const auto& a = static_cast<const ActionNode&>(node);
        Val v = EvalPipeline(dot, *a.pipe);
        // A pipeline that declares or assigns a variable prints nothing, as with {{$x := 1}}.
        if (a.pipe->decl.empty()) Print(v.get());
        return Flow::kNormal;
      }
      case NodeType::kIf:
      case NodeType::kWith:
        return WalkIfOrWith(dot, static_cast<const BranchNode&>(node));
      case NodeType::kRange:
        return WalkRange(dot, static_cast<const BranchNode&>(node));
      case NodeType::kBreak:
        return Flow::kBreak;
      case NodeType::kContinue:
        return Flow::kContinue;
      default:
        // Set by hand because Fail reports whatever node_ points at, which would otherwise be an
        // earlier node.
        node_ = &node;
        Fail("unknown node");
    }
  }

  void Print(const AnyValue& value) {
    const AnyValue& v = Indirect(value);
    if (v.is_nothing()) {
      buf_ += "<no value>";
    } else if (v.kind() == Kind::kString) {
      buf_ += v.as_text();
    } else {
      convert::AppendValue(buf_, v);
    }
    MaybeFlush();
  }

  Flow WalkIfOrWith(const AnyValue& dot, const BranchNode& b) {
    // Taken before the pipeline runs, so a variable declared in the condition is visible in both
    // branches and removed after them.
    std::size_t mark = vars_.size();
    Val val = EvalPipeline(dot, *b.pipe);
    Flow f = Flow::kNormal;
    if (IsTrue(val.get())) {
      if (b.type == NodeType::kWith) {
        // The new dot is held here by value for the whole body. A borrowed one could change
        // underneath if the body assigned to the variable it came from.
        const AnyValue inner = std::move(val).Take();
        f = Walk(inner, *b.list);
      } else {
        f = Walk(dot, *b.list);
      }
    } else if (b.else_list) {
      // The else branch keeps the outer dot, for with as well as for if.
      f = Walk(dot, *b.else_list);
    }
    PopVars(mark);
    return f;
  }

  // One iteration of a range body; false when the loop must stop.
  bool Iterate(const BranchNode& r, std::size_t mark, const AnyValue& index,
               const AnyValue& elem) {
    const PipeNode& pipe = *r.pipe;
    if (!pipe.decl.empty()) {
      // With "=" the loop writes to variables that already exist, and they keep the last values
      // after the loop. With ":=" it fills the entries the pipeline has just pushed.
      if (pipe.is_assign) {
        SetVar(pipe.decl[0]->ident[0], pipe.decl.size() > 1 ? index : elem);
        if (pipe.decl.size() > 1) SetVar(pipe.decl[1]->ident[0], elem);
      } else {
        // The element goes to the last declared variable, the index to the
        // first of two.
        vars_[vars_.size() - 1].second = elem;
        // Counting from the top of the stack works because EvalPipeline pushed the loop variables
        // last and PopVars below restores that state after each pass.
        if (pipe.decl.size() > 1) vars_[vars_.size() - 2].second = index;
      }
    }
    Flow f = Walk(elem, *r.list);
    // Drops what the body declared. The loop's own variables lie below mark and stay for the next
    // pass.
    PopVars(mark);
    // Continue needs no handling of its own, since it has already ended the body.
    return f != Flow::kBreak;
  }

  template <typename Map, typename KeyFn, typename ValueFn>
  std::size_t RangeMap(const BranchNode& r, std::size_t mark, const Map& map,
                       KeyFn key_of, ValueFn value_of) {
    auto& storage = map.storage();
    std::size_t n = 0;
    // Each step looks the next key up afresh, so a body whose functions
    // change the map cannot leave the loop with a dangling position.
    auto it = storage.begin();
    while (it != storage.end()) {
      // Copied, as are the index and the element, because the body may remove this entry while it
      // runs.
      auto key = it->first;
      AnyValue index = key_of(key);
      AnyValue elem = value_of(it->second);
      // Counted before the body runs, so a break on the first entry still counts the map as
      // non-empty.
      ++n;
      if (!Iterate(r, mark, index, elem)) break;
      // Moves to the first key greater than the one just handled. With keys a and c, a body that
      // adds b during a's turn will see b next, while one that adds it during c's turn won't.
      it = storage.upper_bound(key);
    }
    return n;
  }

  Flow WalkRange(const AnyValue& dot, const BranchNode& r) {
    // Two marks are needed: this one lies below the loop variables and clears them when the loop
    // is over, while mark, taken after the pipeline, lies above them and is used between passes.
    std::size_t outer_mark = vars_.size();
    Val val = EvalPipeline(dot, *r.pipe);
    const AnyValue ranged = std::move(val).Take();  // keeps the container alive
    const AnyValue& v = Indirect(ranged);
    std::size_t mark = vars_.size();
    std::size_t n = 0;
    // Adapters that turn the key and value types of the different maps into AnyValue, so that one
    // RangeMap serves the map kinds below.
    auto text = [](const std::string& s) { return AnyValue::String(s); };
    auto same = [](const AnyValue& a) { return a; };
    switch (v.kind()) {
      // Ranging over nothing, such as a missing key, is no error. It leaves n at 0 and the else
      // branch runs.
      case Kind::kNothing:
        break;
      case Kind::kList: {
        const auto& list = v.as_list();
        // The size is read again on each pass, and the element is copied before the body gets it.
        for (std::size_t i = 0; i < list.size(); ++i, ++n) {
          AnyValue elem = list[i];
          if (!Iterate(r, mark, AnyValue(static_cast<int>(i)), elem)) break;
        }
        break;
      }
      case Kind::kStringList: {
        const auto& list = v.as_string_list();
        for (std::size_t i = 0; i < list.size(); ++i, ++n) {
          AnyValue elem = AnyValue::String(list[i]);
          if (!Iterate(r, mark, AnyValue(static_cast<int>(i)), elem)) break;
        }
        break;
      }
      case Kind::kBytes: {
        const std::string_view bytes = v.as_text();
        for (std::size_t i = 0; i < bytes.size(); ++i, ++n) {
          // Elements are unsigned numbers from 0 to 255, not one-character strings.
          AnyValue elem = AnyValue::Uint8(static_cast<std::uint8_t>(bytes[i]));
          if (!Iterate(r, mark, AnyValue(static_cast<int>(i)), elem)) break;
        }
        break;
      }
      // Map kinds are visited in key order and differ in their adapters alone. The index is the
      // key and the element is the value.
      case Kind::kStringMap:
        n = RangeMap(r, mark, v.as_string_map(), text, same);
        break;
      case Kind::kAnyMap:
        n = RangeMap(r, mark, v.as_any_map(), same, same);
        break;
      case Kind::kStringStringMap:
        n = RangeMap(r, mark, v.as_string_string_map(), text, text);
        break;
      case Kind::kAnyStringMap:
        n = RangeMap(r, mark, v.as_any_string_map(), same, text);
        break;
      case Kind::kStringStringListMap:
        n = RangeMap(r, mark, v.as_string_string_list_map(), text,
                     [](const convert::StringList& l) { return AnyValue(l); });
        break;
      case Kind::kStringValueListMap:
        n = RangeMap(r, mark, v.as_string_value_list_map(), text,
                     [](const convert::ValueList& l) { return AnyValue(l); });
        break;
      case Kind::kAnyStringListMap:
        n = RangeMap(r, mark, v.as_any_string_list_map(), same,
                     [](const convert::StringList& l) { return AnyValue(l); });
        break;
      case Kind::kAnyValueListMap:
        n = RangeMap(r, mark, v.as_any_value_list_map(), same,
                     [](const convert::ValueList& l) { return AnyValue(l); });
        break;
      // Kinds without a case above end here, kString and kObject among them.
      default:
        // Reported at the last node evaluated, as the pipeline left it.
        Fail(fmt::format("range can't iterate over {}",
                         convert::FormatValue(v)));
    }
    // Runs with the outer dot, since there is no element to become the new one.
    if (n == 0 && r.else_list) Walk(dot, *r.else_list);
    PopVars(outer_mark);
    return Flow::kNormal;
  }

  // Variables.

  void PopVars(std::size_t mark) {
    vars_.erase(vars_.begin() + static_cast<std::ptrdiff_t>(mark), vars_.end());
  }

  // Searches from the top, so an inner declaration hides an outer one of the same name. The result
  // isn't null, because Fail throws, but it is valid only until vars_ grows or shrinks.
  std::pair<std::string_view, AnyValue>* FindVar(std::string_view name) {
    for (auto it = vars_.rbegin(); it != vars_.rend(); ++it) {
      if (it->first == name) return &*it;
    }
    Fail(fmt::format("undefined variable: {}", name));
  }

  void SetVar(std::string_view name, const AnyValue& value) {
    AnyValue copy = value;  // `value` may live inside the variable's old value
    // Writes to the entry where it lies, so an assignment inside a block survives the block: {{$x
    // := 1}}{{if true}}{{$x = 2}}{{end}}{{$x}} prints 2.
    FindVar(name)->second = std::move(copy);
  }

  // Pipelines and commands.

  Val EvalPipeline(const AnyValue& dot, const PipeNode& pipe) {
    node_ = &pipe;
    Val value;
    for (const auto& cmd : pipe.cmds) {
      // Keeps the previous result alive while the next command reads it through a pointer. The
      // first command gets a null pointer, which differs from a piped value that is empty.
      Val prev = std::move(value);
      value = EvalCommand(dot, *cmd,
                          pipe.cmds.size() > 1 && &cmd != &pipe.cmds.front()
                              ? &prev.get()
                              : nullptr);
    }
    if (!pipe.decl.empty()) {
      // Owned before it is stored: an assignment could replace the value it was borrowed from, and
      // pushing onto vars_ may move the entries.
      value = Val::Own(std::move(value).Take());
      for (const auto& var : pipe.decl) {
        if (pipe.is_assign) {
          SetVar(var->ident[0], value.get());
        } else {
          // With two loop variables both first receive the whole range value. Iterate then
          // overwrites them with index and element.
          vars_.emplace_back(var->ident[0], value.get());
        }
      }
    }
    return value;
  }

  void NotAFunction(Args args, const AnyValue* final) {
    // args includes the command's own first word, so a real argument exists from size 2 on.
    if (args.size() > 1 || final != nullptr) {
      Fail("can't give argument to non-function " + NodeString(*args[0]));
    }
  }

  Val EvalCommand(const AnyValue& dot, const CommandNode& cmd,
                  const AnyValue* final) {
    const Node& first = *cmd.args[0];
    Args args(cmd.args);
    // The kinds in this first switch bring node_ up to date themselves, and they check or use the
    // arguments. What is left are constants and the dot, which take none.
    switch (first.type) {
      case NodeType::kField:
        return EvalFieldNode(dot, static_cast<const FieldNode&>(first), args,
                             final);
      case NodeType::kChain:
        return EvalChainNode(dot, static_cast<const ChainNode&>(first), args,
                             final);
      case NodeType::kIdentifier:
        return EvalFunction(dot, static_cast<const IdentifierNode&>(first),
                            args, final);
      case NodeType::kPipe:
        NotAFunction(args, final);
        return EvalPipeline(dot, static_cast<const PipeNode&>(first));
      case NodeType::kVariable:
        return EvalVariableNode(dot, static_cast<const VariableNode&>(first),
                                args, final);
      default:
        break;
    }
    node_ = &first;
    NotAFunction(args, final);
    switch (first.type) {
      case NodeType::kLiteral: {
        const auto& lit = static_cast<const LiteralNode&>(first);
        // The error was stored with the literal in the tree and surfaces when the literal is
        // evaluated, so one in a branch that isn't taken goes unreported.
        if (!lit.error.empty()) Fail(lit.error);
        return Val::Ref(lit.value);
      }
      case NodeType::kDot:
        return Val::Ref(dot);
      case NodeType::kNil:
        Fail("nil is not a command");
      default:
        Fail("can't evaluate command " + NodeString(first));
    }
  }

  // Evaluates one operand. Fields, variables and functions get an empty argument list and no piped
  // value here, so a bare function name as an argument is a call without arguments.
  Val EvalArg(const AnyValue& dot, const Node& node) {
    node_ = &node;
    switch (node.type) {
      case NodeType::kDot:
        return Val::Ref(dot);
      case NodeType::kNil:
        // Allowed as an argument, while EvalCommand rejects nil as a command by itself.
        return Val();
      case NodeType::kField:
        return EvalFieldNode(dot, static_cast<const FieldNode&>(node), {},
                             nullptr);
      case NodeType::kVariable:
        return EvalVariableNode(dot, static_cast<const VariableNode&>(node), {},
                                nullptr);
      case NodeType::kPipe:
        return EvalPipeline(dot, static_cast<const PipeNode&>(node));
      case NodeType::kIdentifier:
        return EvalFunction(dot, static_cast<const IdentifierNode&>(node), {},
                            nullptr);
      case NodeType::kChain:
        return EvalChainNode(dot, static_cast<const ChainNode&>(node), {},
                             nullptr);
      case NodeType::kLiteral: {
        const auto& lit = static_cast<const LiteralNode&>(node);
        if (!lit.error.empty()) Fail(lit.error);
        return Val::Ref(lit.value);
      }
      default:
        Fail("can't handle " + NodeString(node) + " as an argument");
    }
  }

  Val EvalFieldNode(const AnyValue& dot, const FieldNode& field, Args args,
                    const AnyValue* final) {
    node_ = &field;
    // Borrowing the dot lets values found in nested maps be returned without copying them.
    return EvalFieldChain(Val::Ref(dot), field.ident, args, final);
  }

  Val EvalChainNode(const AnyValue& dot, const ChainNode& chain, Args args,
                    const AnyValue* final) {
    if (chain.node->type == NodeType::kNil) {
      node_ = &chain;
      Fail("indirection through explicit nil in " + NodeString(chain));
    }
    Val receiver = EvalArg(dot, *chain.node);
    // Evaluating the operand has moved node_, so it is set back for errors in the fields that
    // follow.
    node_ = &chain;
    return EvalFieldChain(std::move(receiver), chain.field, args, final);
  }

  Val EvalVariableNode(const AnyValue& dot, const VariableNode& var, Args args,
                       const AnyValue* final) {
    (void)dot;
    node_ = &var;
    const AnyValue& value = FindVar(var.ident[0])->second;
    if (var.ident.size() == 1) {
      if (!args.empty()) NotAFunction(args, final);
      return Val::Own(value);  // copied: the variable may change or go away
    }
    // The first part is the variable's name and the rest are fields: $x.A.B looks up A and then B
    // in $x.
    std::span<const std::string> fields(var.ident);
    return EvalFieldChain(Val::Ref(value), fields.subspan(1), args, final);
  }

  Val EvalFieldChain(Val receiver, std::span<const std::string> ident,
                     Args args, const AnyValue* final) {
    std::size_t n = ident.size();
    // Inner fields are evaluated without arguments. The last one alone receives them and the piped
    // value. ident must hold at least one name, or the index n - 1 would wrap.
    for (std::size_t i = 0; i + 1 < n; ++i) {
      receiver = EvalField(ident[i], {}, nullptr, std::move(receiver));
    }
    return EvalField(ident[n - 1], args, final, std::move(receiver));
  }

  template <typename Map>
  Val LookupKey(const Map& map, std::string_view name, bool borrow) {
    using Mapped = typename Map::Storage::mapped_type;
    const Mapped* found = nullptr;
    if constexpr (std::is_same_v<typename Map::Storage::key_type,
                                 std::string>) {
      found = map.Find(name);
    } else {
      // Maps keyed by arbitrary values are asked for the name as a string value.
      found = map.Find(AnyValue::String(std::string(name)));
    }
    // A missing key is an empty value and not an error.
    if (found == nullptr) return Val();
    // An AnyValue stored in the map can be borrowed. Strings and lists have to be wrapped in a new
    // AnyValue, so those results are owned.
    if constexpr (std::is_same_v<Mapped, AnyValue>) {
      return borrow ? Val::Ref(*found) : Val::Own(*found);
    } else if constexpr (std::is_same_v<Mapped, std::string>) {
      return Val::Own(AnyValue::String(*found));
    } else {
      return Val::Own(AnyValue(*found));
    }
  }

  Val EvalField(std::string_view name, Args args, const AnyValue* final,
                Val receiver) {
    const AnyValue& r = receiver.get();
    const AnyValue& v = Indirect(r);
    bool has_args = args.size() > 1 || final != nullptr;
    // A result may borrow from the receiver only when the receiver is itself
    // borrowed; otherwise it would die with it.
    bool borrow = !receiver.owned();
    switch (v.kind()) {
      // Lets a chain run on past a missing key: if a is missing, .a.b is empty too and doesn't
      // fail.
      case Kind::kNothing:
        return Val();
      // A reference that is still one after Indirect is reported as a nil pointer.
      case Kind::kReference:
        Fail(fmt::format("nil pointer evaluating {}.{}", convert::TypeName(v),
                         name));
      case Kind::kObject: {
        const convert::Object* obj = v.as_object();
        if (obj == nullptr)
          Fail(fmt::format("nil pointer evaluating {}.{}", convert::TypeName(v),
                           name));
        // An unknown member is reported before arguments are considered, so a misspelled name with
        // arguments gets the message about the field.
        std::optional<AnyValue> m = obj->Member(name);
        if (!m)
          Fail(fmt::format("can't evaluate field {} in type {}", name,
                           obj->TypeName()));
        if (has_args)
          Fail(fmt::format("{} has arguments but cannot be invoked as function",
                           name));
        // Member returns its result by value, so it is moved into an owned Val.
        return Val::Own(std::move(*m));
      }
      default:
        break;
    }
    // Lists have no named entries, so they drop to the error at the end.
    if (v.is_container() && v.kind() != Kind::kList &&
        v.kind() != Kind::kStringList) {
      if (has_args)
        Fail(fmt::format("{} is not a method but has arguments", name));
      switch (v.kind()) {
        case Kind::kStringMap:
          return LookupKey(v.as_string_map(), name, borrow);
        case Kind::kAnyMap:
          return LookupKey(v.as_any_map(), name, borrow);
        case Kind::kStringStringMap:
          return LookupKey(v.as_string_string_map(), name, borrow);
        case Kind::kAnyStringMap:
          return LookupKey(v.as_any_string_map(), name, borrow);
        case Kind::kStringStringListMap:
          return LookupKey(v.as_string_string_list_map(), name, borrow);
        case Kind::kStringValueListMap:
          return LookupKey(v.as_string_value_list_map(), name, borrow);
        case Kind::kAnyStringListMap:
          return LookupKey(v.as_any_string_list_map(), name, borrow);
        case Kind::kAnyValueListMap:
          return LookupKey(v.as_any_value_list_map(), name, borrow);
        default:
          break;
      }
    }
    Fail(fmt::format("can't evaluate field {} in type {}", name,
                     convert::TypeName(v)));
  }

  Val EvalFunction(const AnyValue& dot, const IdentifierNode& id, Args args,
                   const AnyValue* final) {
    node_ = &id;
    // Counts real arguments: the function's own name is left out and a piped value is added. In
    // {{.x | printf "%v"}} that is 1 + 1 = 2.
    std::size_t given =
        (args.empty() ? 0 : args.size() - 1) + (final != nullptr ? 1 : 0);
    // The count is checked for builtins alone. A registered function receives whatever the
    // template passed.
    if (id.builtin != Builtin::kNone) {
      Arity arity = BuiltinArity(id.builtin);
      auto want = static_cast<std::size_t>(arity.count);
      if (arity.variadic ? given < want : given != want) {
        Fail(fmt::format("wrong number of args for {}: want {}{} got {}",
                         id.name, arity.variadic ? "at least " : "", want,
                         given));
      }
      // Must come before the arguments are evaluated below, or "and" and "or" could no longer stop
      // early.
      if (id.builtin == Builtin::kAnd || id.builtin == Builtin::kOr) {
        return EvalAndOr(dot, id, args, final);
      }
    }
    std::vector<AnyValue> argv;
    argv.reserve(given);
    for (std::size_t i = 1; i < args.size(); ++i)
      argv.push_back(EvalArg(dot, *args[i]).Take());
    // The piped value goes last, after the arguments written out.
    if (final != nullptr) argv.push_back(*final);
    // The arguments moved node_, so errors of the call itself need it set back.
    node_ = &id;
    Result<AnyValue> result;
    if (id.builtin == Builtin::kNone) {
      result = (*id.function)(std::span<const AnyValue>(argv));
    } else {
      if (id.builtin == Builtin::kPrintf) {
        const AnyValue& format = argv[0];
        if (format.is_nothing()) Fail("invalid value; expected string");
        // Bytes count as text for is_text but are not accepted as a format.
        if (!format.is_text() || format.kind() == Kind::kBytes) {
          Fail(fmt::format("wrong type for value; expected string; got {}",
                           convert::TypeName(format)));
        }
      }
      result = CallBuiltin(id.builtin, std::span<const AnyValue>(argv));
    }
    if (result.error)
      Fail(
          fmt::format("error calling {}: {}", id.name, result.error.Message()));
    return Val::Own(std::move(result.value));
  }

  // and / or: evaluate the arguments in order and stop at the first false
  // (and) or true (or) one; otherwise the last argument.
  Val EvalAndOr(const AnyValue& dot, const IdentifierNode& id, Args args,
                const AnyValue* final) {
    bool is_or = id.builtin == Builtin::kOr;
    Val v;
    for (std::size_t i = 1; i < args.size(); ++i) {
      v = EvalArg(dot, *args[i]);
      // One test serves both: "or" stops at the first true value and "and" at the first false one.
      // The deciding value itself is returned, not a boolean.
      if (IsTrue(v.get()) == is_or) return v;
    }
    // The piped value is the last argument, so it is the result without being tested. It is copied
    // because it belongs to a local of EvalPipeline.
    if (final != nullptr) return Val::Own(*final);
    return v;
  }

  const Template& t_;
  std::ostream& out_;
  std::string buf_;
  // Innermost entries are last. The names are views into the parsed tree, apart from the literal
  // "$", so they stay valid while the template does.
  std::vector<std::pair<std::string_view, AnyValue>> vars_;
  // Null until the first pipeline is evaluated. Plain text doesn't set it.
  const Node* node_ = nullptr;
};

}  // namespace internal

Error Template::Execute(std::ostream& out, const AnyValue& data) const {
  // A fresh executor for each call keeps variables and buffered output from leaking between
  // executions.
  return internal::Executor(*this, out).Run(data);
}

Result<std::string> Template::ExecuteToString(const AnyValue& data) const {
  std::ostringstream out;
  Error err = Execute(out, data);
  // Returns the text along with the error, so a caller can still see what was rendered before a
  // failure.
  return Result<std::string>(std::move(out).str(), std::move(err));
}

}  // namespace tavrik::tmpl
