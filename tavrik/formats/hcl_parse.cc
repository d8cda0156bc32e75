// The HCL reader: one recursive-descent parser for HCL 1 text over a sink
// that builds either the syntax tree or the decoded settings.
#include <fmt/core.h>

#include <span>
#include <string>
#include <vector>

#include "tavrik/formats/hcl.h"
#include "tavrik/formats/internal/hcl_lexer.h"
#include "tavrik/formats/internal/hcl_reader.h"
#include "tavrik/formats/internal/hcl_sink.h"

namespace tavrik::formats::hcl {
namespace {

using internal::Describe;
using internal::Key;
using internal::kMaxDepth;
using internal::Tok;
using internal::Token;

// Reads the items of HCL text into a sink (see internal/hcl_sink.h), with one
// token of lookahead. After a lexing error the current token is kEof and
// every error reported is the lexing error.
template <typename Sink>
class Parser {
 public:
  using Object = typename Sink::Object;
  using Value = typename Sink::Value;

  explicit Parser(std::string_view text) : lexer_(text, Sink::kKeepText) {
    Advance();
  }

  Error Top(Object& root) { return ObjectList(root, true, 0); }

 private:
  void Advance() {
    Token& t = toks_[cur_];
    if (lex_error_) {
      t = Token();
      return;
    }
    if (Error err = lexer_.Next(t)) {
      lex_error_ = err;
      t = Token();
    }
  }
  const Token& Peek() const { return toks_[cur_]; }
  // The current token, valid (and free to be moved from) until the next
  // Take.
  Token& Take() {
    Token& t = toks_[cur_];
    last_line_ = t.end_line;
    cur_ ^= 1;
    Advance();
    return t;
  }

  // Every error of the parser; a lexing error comes first.
  Error At(int line, int column, std::string reason) const {
    if (lex_error_) return lex_error_;
    return internal::SyntaxError(line, column, std::move(reason));
  }
  Error At(const Token& t, std::string reason) const {
    return At(t.line, t.column, std::move(reason));
  }
  Error Nesting(int line, int column) const {
    return At(line, column,
              fmt::format("nesting exceeds {} levels", kMaxDepth));
  }
  void SkipComments() {
    while (Peek().type == Tok::kComment) Take();
  }

  Error ObjectList(Object& object, bool top, int depth) {
    while (true) {
      const bool blank = Peek().blank_before;
      while (Peek().type == Tok::kComment) sink_.Comment(object, Take());
      if (lex_error_) return lex_error_;
      const Token& t = Peek();
      if (t.type == Tok::kEof || t.type == Tok::kRBrace) {
        if (t.type == Tok::kRBrace && top) return At(t, "unexpected '}'");
        return {};
      }
      if (Error err = Item(object, blank, depth)) return err;
      // A comment on the line where the value ends belongs to the item.
      const int value_end = last_line_;
      if (Peek().type == Tok::kComma) Take();
      if constexpr (Sink::kKeepText) {
        if (Peek().type == Tok::kComment && Peek().line == value_end)
          sink_.LineComment(object, Take());
      }
    }
  }

  Error Item(Object& object, bool blank, int depth) {
    // This item's keys are keys_[base] on; nested items push theirs above
    // and take them off again before returning.
    const std::size_t base = keys_.size();
    while (Peek().type == Tok::kIdent || Peek().type == Tok::kString) {
      Token& k = Take();
      Key& key = keys_.emplace_back();
      key.text = std::move(k.text);
      key.raw = k.view;
    }
    Error err = ItemValue(object, blank, base, depth);
    keys_.resize(base);
    return err;
  }

  Error ItemValue(Object& object, bool blank, std::size_t base, int depth) {
    const std::size_t count = keys_.size() - base;
    // Nested items grow keys_: the span is taken once the value is read.
    auto keys = [&] { return std::span<Key>(keys_.data() + base, count); };
    const Token& t = Peek();
    if (count == 0) return At(t, "expected a key, found " + Describe(t));
    if (depth + static_cast<int>(count) > kMaxDepth)
      return Nesting(t.line, t.column);
    if (t.type == Tok::kAssign) {
      if (count > 1) return At(t, "nested object expected: '{', found '='");
      Take();
      while (Peek().type == Tok::kComment) sink_.Comment(object, Take());
      if (Peek().type == Tok::kLBrace) {
        Object body;
        if (Error err = ObjectBody(body, depth + 1)) return err;
        sink_.Block(object, keys(), std::move(body), true, blank);
        return {};
      }
      Value value;
      if (Error err = Element(value, depth + 1)) return err;
      sink_.Assign(object, keys(), std::move(value), blank);
      return {};
    }
    if (t.type == Tok::kLBrace) {
      Object body;
      if (Error err = ObjectBody(body, depth + static_cast<int>(count)))
        return err;
      sink_.Block(object, keys(), std::move(body), false, blank);
      return {};
    }
    return At(t, fmt::format("key {} expects '{{' or '=', found {}",
                             keys_.back().raw, Describe(t)));
  }

  // "{", the items, "}".
  Error ObjectBody(Object& object, int depth) {
    const int line = Peek().line, column = Peek().column;
    Take();
    if (depth > kMaxDepth) return Nesting(line, column);
    if (Error err = ObjectList(object, false, depth)) return err;
    if (Peek().type != Tok::kRBrace) {
      return At(
          line, column,
          "object not terminated: '}' expected, found " + Describe(Peek()));
    }
    Take();
    return {};
  }

  // A value that is not an item's object: a literal, a list, or an object
  // inside a list.
  Error Element(Value& out, int depth) {
    switch (Peek().type) {
      case Tok::kNumber:
      case Tok::kFloat:
      case Tok::kBool:
      case Tok::kString:
      case Tok::kHeredoc:
        sink_.Literal(Take(), out);
        return {};
      case Tok::kLBrack:
        return List(out, depth);
      case Tok::kLBrace: {
        Object object;
        if (Error err = ObjectBody(object, depth)) return err;
        sink_.ListObject(std::move(object), out);
        return {};
      }
      default:
        return At(Peek(), "expected a value, found " + Describe(Peek()));
    }
  }

  Error List(Value& out, int depth) {
    const int line = Peek().line, column = Peek().column;
    Take();
    if (depth > kMaxDepth) return Nesting(line, column);
    // The elements gather in elements_ from `base` on (nested lists above
    // them), so that the list is made at its final size.
    const std::size_t base = elements_.size();
    Error err = Elements(line, column, depth);
    if (!err) {
      sink_.List(elements_.data() + base, elements_.data() + elements_.size(),
                 out);
    }
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(base),
                    elements_.end());
    return err;
  }

  Error Elements(int line, int column, int depth) {
    while (true) {
      SkipComments();
      if (Peek().type == Tok::kRBrack) break;
      if (Peek().type == Tok::kEof)
        return At(line, column, "list not terminated: ']' expected");
      Value element;
      if (Error err = Element(element, depth + 1)) return err;
      elements_.push_back(std::move(element));
      SkipComments();
      if (Peek().type == Tok::kComma) {
        Take();
        continue;
      }
      if (Peek().type == Tok::kRBrack) break;
      return At(Peek(),
                "expected ',' or ']' in a list, found " + Describe(Peek()));
    }
    Take();
    return {};
  }

  Sink sink_;
  internal::Lexer lexer_;
  Token toks_[2];
  int cur_ = 0;
  Error lex_error_;
  int last_line_ = 0;
  // The keys of the items being read, outermost first.
  std::vector<Key> keys_;
  // The elements of the lists being read, outermost first.
  std::vector<Value> elements_;
};

}  // namespace

Result<File> Parse(std::string_view text) {
  File file;
  if (Error err = internal::CheckNul(text))
    return Result<File>(std::move(file), err);
  Error err = internal::IsJson(text)
                  ? internal::ReadJson(text, internal::JsonObjects::kAsLabels,
                                       file.root)
                  : Parser<internal::TreeSink>(text).Top(file.root);
  if (err) return Result<File>(File{}, err);
  return file;
}

namespace internal {

Error ParseAndDecode(std::string_view text, convert::StringMap& into) {
  if (IsJson(text)) {
    auto [file, err] = Parse(text);
    if (err) return err;
    return DecodeOwned(file, into);
  }
  if (Error err = CheckNul(text)) return err;
  SettingsSink::Object settings;
  if (Error err = Parser<SettingsSink>(text).Top(settings)) return err;
  if (into.empty()) {
    into.storage().swap(settings.map.storage());
  } else {
    for (auto& [k, v] : settings.map) into.Set(k, std::move(v));
  }
  return {};
}

}  // namespace internal

}  // namespace tavrik::formats::hcl
