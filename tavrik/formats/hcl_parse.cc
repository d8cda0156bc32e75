// The HCL reader: a lexer and a recursive-descent parser for HCL 1 text, and
// a JSON reader that builds the same tree.
#include <fmt/core.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "tavrik/base/quote.h"
#include "tavrik/base/unicode.h"
#include "tavrik/formats/hcl.h"

namespace tavrik::formats::hcl {

namespace internal {
// Parses and decodes in one pass, without a syntax tree (for HCL text; JSON
// text goes through the tree).
Error ParseAndDecode(std::string_view text, convert::StringMap& into);
// Decode that moves the values out of `file`.
Error DecodeOwned(File& file, convert::StringMap& into);
}  // namespace internal

namespace {

using convert::AnyValue;
using convert::StringMap;
using convert::ValueList;

// Deeper nesting (objects, lists and labels together) is refused.
constexpr int kMaxDepth = 500;

Error Fail(int line, int column, std::string reason) {
  return ParseError("hcl", line, column, std::move(reason));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsIdentChar(char c) {
  return IsLetter(c) || IsDigit(c) || c == '-' || c == '.';
}

// 1-based line and column of the byte at `offset`.
void LineColumn(std::string_view text, std::size_t offset, int& line,
                int& column) {
  line = 1;
  std::size_t line_start = 0;
  if (offset > text.size()) offset = text.size();
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  column = static_cast<int>(offset - line_start) + 1;
}

// The characters that end a plain run inside a quoted string.
constexpr std::array<bool, 256> kStringStop = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {'"', '\\', '\n', '$'}) t[c] = true;
  return t;
}();

enum class Tok {
  kEof,
  kIdent,
  kNumber,
  kFloat,
  kBool,
  kString,
  kHeredoc,
  kComment,
  kAssign,
  kLBrace,
  kRBrace,
  kLBrack,
  kRBrack,
  kComma,
};

struct Token {
  Tok type = Tok::kEof;
  // As written; not kept for strings and heredocs when the text is only
  // decoded.
  std::string raw;
  std::string_view view;  // the token's bytes in the input
  std::string text;       // the value of strings, heredocs and identifiers
  AnyValue number;        // numbers and booleans
  int line = 0;
  int column = 0;
  int end_line = 0;
  bool blank_before = false;
};

std::string Describe(const Token& t) {
  switch (t.type) {
    case Tok::kEof:
      return "end of file";
    case Tok::kComment:
      return "comment";
    default:
      return Quote(t.view.size() > 40
                       ? std::string(t.view.substr(0, 40)) + "..."
                       : std::string(t.view));
  }
}

class Lexer {
 public:
  Lexer(std::string_view text, bool keep_text)
      : s_(text), keep_text_(keep_text) {}

  // The next token; at the end a kEof token (and again on every call).
  Error Next(Token& t) {
    SkipSpace();
    // Reset field by field: the strings keep their buffers.
    t.type = Tok::kEof;
    t.raw.clear();
    t.text.clear();
    if (!t.number.is_nothing()) t.number = AnyValue();
    t.view = {};
    t.blank_before = false;
    t.line = line_;
    t.column = Column();
    if (pos_ >= s_.size()) {
      t.type = Tok::kEof;
      t.end_line = line_;
      return {};
    }
    const std::size_t start = pos_;
    if (Error err = Scan(t)) return err;
    t.view = std::string_view(s_.data() + start, pos_ - start);
    t.end_line = line_;
    t.blank_before = last_end_line_ > 0 && t.line - last_end_line_ >= 2;
    last_end_line_ = t.end_line;
    return {};
  }

 private:
  int Column() const { return static_cast<int>(pos_ - line_start_) + 1; }
  char At(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

  // Moves to `to`, counting the lines passed.
  void MoveTo(std::size_t to) {
    for (; pos_ < to; ++pos_) {
      if (s_[pos_] == '\n') {
        ++line_;
        line_start_ = pos_ + 1;
      }
    }
  }

  void SkipSpace() {
    std::size_t p = pos_;
    for (; p < s_.size(); ++p) {
      const char c = s_[p];
      if (c == '\n') {
        ++line_;
        line_start_ = p + 1;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        break;
      }
    }
    pos_ = p;
  }

  Error Here(std::string reason) const {
    return Fail(line_, Column(), std::move(reason));
  }

  Error Scan(Token& t) {
    const std::size_t start = pos_;
    const char c = s_[pos_];
    auto punct = [&](Tok type) {
      t.type = type;
      ++pos_;
      return Error();
    };
    switch (c) {
      case '=':
        return punct(Tok::kAssign);
      case '{':
        return punct(Tok::kLBrace);
      case '}':
        return punct(Tok::kRBrace);
      case '[':
        return punct(Tok::kLBrack);
      case ']':
        return punct(Tok::kRBrack);
      case ',':
        return punct(Tok::kComma);
      case '"':
        return String(t);
      case '<':
        return Heredoc(t);
      case '#':
        return LineComment(t, start);
      case '/':
        if (At(pos_ + 1) == '/') return LineComment(t, start);
        if (At(pos_ + 1) == '*') return BlockComment(t, start);
        return Here("unexpected character '/'");
      default:
        break;
    }
    if (IsDigit(c) || (c == '-' && IsDigit(At(pos_ + 1)))) return Number(t);
    if (IsLetter(c)) {
      std::size_t p = pos_;
      while (p < s_.size() && IsIdentChar(s_[p])) ++p;
      std::string_view word = s_.substr(pos_, p - pos_);
      pos_ = p;
      if (word == "true" || word == "false") {
        t.type = Tok::kBool;
        if (keep_text_) t.raw = std::string(word);
        t.number = AnyValue(word == "true");
      } else {
        t.type = Tok::kIdent;
        t.text = std::string(word);
      }
      return {};
    }
    if (c == '\0') return Here("unexpected NUL character");
    return Here(
        fmt::format("illegal character {}",
                    QuoteRune(unicode::DecodeRune(s_.substr(pos_)).rune)));
  }

  Error LineComment(Token& t, std::size_t start) {
    std::size_t p = s_.find('\n', start);
    if (p == std::string_view::npos) p = s_.size();
    std::size_t end = p;
    while (end > start && s_[end - 1] == '\r') --end;
    t.type = Tok::kComment;
    t.raw = std::string(s_.substr(start, end - start));
    pos_ = p;
    return {};
  }

  Error BlockComment(Token& t, std::size_t start) {
    std::size_t end = s_.find("*/", start + 2);
    if (end == std::string_view::npos) return Here("comment not terminated");
    t.type = Tok::kComment;
    // Lines end in "\n", without the carriage returns before it.
    for (std::size_t i = start; i < end + 2; ++i) {
      if (s_[i] == '\n') {
        while (!t.raw.empty() && t.raw.back() == '\r') t.raw.pop_back();
      }
      t.raw += s_[i];
    }
    MoveTo(end + 2);
    return {};
  }

  Error Number(Token& t) {
    const std::size_t start = pos_;
    std::size_t p = pos_;
    bool negative = s_[p] == '-';
    if (negative) ++p;
    bool is_float = false;
    int base = 10;
    std::size_t digits_start = p;
    if (s_[p] == '0' && (At(p + 1) == 'x' || At(p + 1) == 'X')) {
      base = 16;
      p += 2;
      digits_start = p;
      while (p < s_.size() && IsHex(s_[p])) ++p;
      if (p == digits_start) return Here("invalid hexadecimal number");
    } else {
      while (p < s_.size() && IsDigit(s_[p])) ++p;
      if (At(p) == '.' && IsDigit(At(p + 1))) {
        is_float = true;
        ++p;
        while (p < s_.size() && IsDigit(s_[p])) ++p;
      }
      if (At(p) == 'e' || At(p) == 'E') {
        std::size_t q = p + 1;
        if (At(q) == '+' || At(q) == '-') ++q;
        if (!IsDigit(At(q))) return Here("invalid number exponent");
        while (q < s_.size() && IsDigit(s_[q])) ++q;
        is_float = true;
        p = q;
      }
      if (!is_float && s_[digits_start] == '0' && p - digits_start > 1) {
        base = 8;
        ++digits_start;
      }
    }
    if (p < s_.size() && IsIdentChar(s_[p])) return Here("invalid number");
    const std::string_view written(s_.data() + start, p - start);
    if (keep_text_) t.raw = std::string(written);
    pos_ = p;
    if (is_float) {
      double value = 0;
      auto [end, ec] = std::from_chars(written.data(),
                                       written.data() + written.size(), value);
      if (ec != std::errc() || end != written.data() + written.size()) {
        return Fail(line_, static_cast<int>(start - line_start_) + 1,
                    "float out of range: " + std::string(written));
      }
      t.type = Tok::kFloat;
      t.number = AnyValue::Float64(value);
      return {};
    }
    std::uint64_t magnitude = 0;
    const char* first = s_.data() + digits_start;
    const char* last = s_.data() + p;
    auto [end, ec] = std::from_chars(first, last, magnitude, base);
    if (end != last) {
      return Fail(line_, static_cast<int>(start - line_start_) + 1,
                  "invalid octal number: " + std::string(written));
    }
    constexpr std::uint64_t kMax = std::uint64_t{1} << 63;
    if (ec != std::errc() || magnitude > kMax ||
        (!negative && magnitude == kMax)) {
      return Fail(line_, static_cast<int>(start - line_start_) + 1,
                  "integer out of range: " + std::string(written));
    }
    std::int64_t value = negative ? static_cast<std::int64_t>(0 - magnitude)
                                  : static_cast<std::int64_t>(magnitude);
    t.type = Tok::kNumber;
    t.number = AnyValue::Int(value);
    return {};
  }

  // A quoted string. Outside "${...}" the escapes of Go strings apply; inside
  // (with nested braces) the text is kept as written and may span lines.
  Error String(Token& t) {
    const int line = line_, column = Column();
    auto unterminated = [&] {
      return Fail(line, column, "literal not terminated");
    };
    std::size_t p = pos_ + 1;
    std::string& value = t.text;
    int depth = 0;
    // Only "${...}" sections may hold line ends.
    bool interpolated = false;
    while (true) {
      if (p >= s_.size()) return unterminated();
      char c = s_[p];
      if (depth > 0) {
        if (c == '\\') {
          if (p + 1 >= s_.size()) return unterminated();
          value.append(s_.substr(p, 2));
          p += 2;
          continue;
        }
        if (c == '{') ++depth;
        if (c == '}') --depth;
        value += c;
        ++p;
        continue;
      }
      if (c == '"') break;
      if (c == '\n') return unterminated();
      if (c == '$' && At(p + 1) == '{') {
        depth = 1;
        interpolated = true;
        value += "${";
        p += 2;
        continue;
      }
      if (c != '\\') {
        std::size_t q = p + 1;
        while (q < s_.size() && !kStringStop[static_cast<unsigned char>(s_[q])])
          ++q;
        value.append(s_.data() + p, q - p);
        p = q;
        continue;
      }
      std::size_t esc = p;
      ++p;
      char e = At(p);
      ++p;
      auto bad = [&] {
        MoveTo(esc);
        return Here("invalid escape sequence");
      };
      switch (e) {
        case 'a':
          value += '\a';
          break;
        case 'b':
          value += '\b';
          break;
        case 'f':
          value += '\f';
          break;
        case 'n':
          value += '\n';
          break;
        case 'r':
          value += '\r';
          break;
        case 't':
          value += '\t';
          break;
        case 'v':
          value += '\v';
          break;
        case '\\':
          value += '\\';
          break;
        case '"':
          value += '"';
          break;
        case 'x':
        case 'u':
        case 'U': {
          int n = e == 'x' ? 2 : e == 'u' ? 4 : 8;
          std::uint32_t code = 0;
          for (int i = 0; i < n; ++i, ++p) {
            if (!IsHex(At(p))) return bad();
            code = code * 16 + static_cast<std::uint32_t>(HexValue(s_[p]));
          }
          if (e == 'x') {
            value += static_cast<char>(code);
          } else {
            if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
              return bad();
            unicode::AppendRune(value, static_cast<char32_t>(code));
          }
          break;
        }
        default: {
          if (e < '0' || e > '7') return bad();
          std::uint32_t code = static_cast<std::uint32_t>(e - '0');
          for (int i = 0; i < 2; ++i, ++p) {
            if (At(p) < '0' || At(p) > '7') return bad();
            code = code * 8 + static_cast<std::uint32_t>(s_[p] - '0');
          }
          if (code > 255) return bad();
          value += static_cast<char>(code);
        }
      }
    }
    t.type = Tok::kString;
    // Line ends inside "${...}" are part of the value: kept as they are.
    if (keep_text_) t.raw = std::string(s_.substr(pos_, p + 1 - pos_));
    if (interpolated) {
      MoveTo(p + 1);
    } else {
      pos_ = p + 1;
    }
    return {};
  }

  // "<<EOF" or "<<-EOF" at the end of a line, the body, and a line holding
  // only the marker (for "<<-" it may be indented, and that indentation is
  // removed from the body lines when all of them have it).
  Error Heredoc(Token& t) {
    const int line = line_, column = Column();
    std::size_t p = pos_ + 1;
    if (At(p) != '<') return Here("unexpected character '<'");
    ++p;
    bool indented = At(p) == '-';
    if (indented) ++p;
    std::size_t marker_start = p;
    while (p < s_.size() && (IsLetter(s_[p]) || IsDigit(s_[p])) &&
           static_cast<unsigned char>(s_[p]) < 0x80) {
      ++p;
    }
    std::string_view marker = s_.substr(marker_start, p - marker_start);
    if (marker.empty())
      return Fail(line, column, "heredoc expects a marker after <<");
    if (At(p) == '\r') ++p;
    if (At(p) != '\n')
      return Fail(line, column, "heredoc marker must end the line");
    ++p;
    std::vector<std::string_view> body;
    std::string_view closing;
    bool closed = false;
    while (p < s_.size()) {
      std::size_t nl = s_.find('\n', p);
      std::size_t next = nl == std::string_view::npos ? s_.size() : nl + 1;
      std::string_view l =
          s_.substr(p, (nl == std::string_view::npos ? s_.size() : nl) - p);
      if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
      std::string_view check = l;
      if (indented) {
        while (!check.empty() &&
               (check.front() == ' ' || check.front() == '\t'))
          check.remove_prefix(1);
      }
      if (check == marker) {
        closing = l;
        closed = true;
        p = nl == std::string_view::npos ? s_.size() : nl;
        break;
      }
      body.push_back(l);
      p = next;
    }
    if (!closed) return Fail(line, column, "heredoc not terminated");
    std::string_view prefix = closing.substr(0, closing.size() - marker.size());
    bool strip = indented && !prefix.empty();
    for (std::string_view l : body) {
      if (l.substr(0, prefix.size()) != prefix) strip = false;
    }
    t.type = Tok::kHeredoc;
    if (keep_text_) {
      t.raw = std::string(s_.substr(pos_, marker_start + marker.size() - pos_));
      t.raw += '\n';
    }
    for (std::string_view l : body) {
      t.text.append(strip ? l.substr(prefix.size()) : l);
      t.text += '\n';
      if (!keep_text_) continue;
      t.raw.append(l);
      // A line that still ends in CR keeps its CR LF, so that reading the
      // text again strips the same single CR.
      t.raw += !l.empty() && l.back() == '\r' ? "\r\n" : "\n";
    }
    if (keep_text_) t.raw.append(closing);
    MoveTo(p);
    return {};
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::size_t line_start_ = 0;
  int line_ = 1;
  int last_end_line_ = 0;
  bool keep_text_;
};

// The lexer's tokens with one token of lookahead. After a lexing error the
// current token is kEof and every error reported is the lexing error.
class TokenStream {
 protected:
  TokenStream(std::string_view text, bool keep_text) : lexer_(text, keep_text) {
    Advance();
  }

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
  Error At(int line, int column, std::string reason) const {
    if (lex_error_) return lex_error_;
    return Fail(line, column, std::move(reason));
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

  Lexer lexer_;
  Token toks_[2];
  int cur_ = 0;
  Error lex_error_;
  int last_line_ = 0;
};

// Builds the syntax tree.
class Parser : TokenStream {
 public:
  explicit Parser(std::string_view text) : TokenStream(text, true) {}

  Error Top(Node& root) {
    root.kind = Node::Kind::kObject;
    return ObjectList(root, true, 0);
  }

 private:
  Error ObjectList(Node& obj, bool top, int depth) {
    while (true) {
      std::vector<std::string> lead;
      bool blank = Peek().blank_before;
      while (Peek().type == Tok::kComment)
        lead.push_back(std::move(Take().raw));
      const Token& t = Peek();
      if (lex_error_) return lex_error_;
      if (t.type == Tok::kEof || t.type == Tok::kRBrace) {
        if (t.type == Tok::kRBrace && top) return At(t, "unexpected '}'");
        obj.trailing_comments = std::move(lead);
        return {};
      }
      ObjectItem item;
      item.blank_before = blank;
      item.lead_comments = std::move(lead);
      if (Error err = Item(item, depth)) return err;
      // A comment on the line where the value ends belongs to the item.
      const int value_end = last_line_;
      if (Peek().type == Tok::kComma) Take();
      if (Peek().type == Tok::kComment && Peek().line == value_end) {
        item.line_comment = Take().raw;
      }
      obj.items.push_back(std::move(item));
    }
  }

  Error Item(ObjectItem& item, int depth) {
    while (Peek().type == Tok::kIdent || Peek().type == Tok::kString) {
      Token& k = Take();
      item.keys.push_back(ObjectKey{std::move(k.text), std::string(k.view)});
    }
    const Token& t = Peek();
    if (item.keys.empty()) return At(t, "expected a key, found " + Describe(t));
    if (depth + static_cast<int>(item.keys.size()) > kMaxDepth)
      return Nesting(t.line, t.column);
    if (t.type == Tok::kAssign) {
      if (item.keys.size() > 1)
        return At(t, "nested object expected: '{', found '='");
      Take();
      item.assign = true;
      while (Peek().type == Tok::kComment)
        item.lead_comments.push_back(Take().raw);
      return Value(item.value, depth + 1);
    }
    if (t.type == Tok::kLBrace) {
      return Object(item.value, depth + static_cast<int>(item.keys.size()));
    }
    return At(t, fmt::format("key {} expects '{{' or '=', found {}",
                             item.keys.back().raw, Describe(t)));
  }

  Error Object(Node& node, int depth) {
    node.kind = Node::Kind::kObject;
    const int line = Peek().line, column = Peek().column;
    Take();
    if (depth > kMaxDepth) return Nesting(line, column);
    if (Error err = ObjectList(node, false, depth)) return err;
    if (Peek().type != Tok::kRBrace) {
      return At(
          line, column,
          "object not terminated: '}' expected, found " + Describe(Peek()));
    }
    Take();
    return {};
  }

  Error Value(Node& node, int depth) {
    switch (Peek().type) {
      case Tok::kNumber:
      case Tok::kFloat:
      case Tok::kBool:
      case Tok::kString:
      case Tok::kHeredoc: {
        Token& v = Take();
        node.kind = Node::Kind::kLiteral;
        node.literal.type = v.type == Tok::kNumber   ? Literal::Type::kNumber
                            : v.type == Tok::kFloat  ? Literal::Type::kFloat
                            : v.type == Tok::kBool   ? Literal::Type::kBool
                            : v.type == Tok::kString ? Literal::Type::kString
                                                     : Literal::Type::kHeredoc;
        node.literal.value = (v.type == Tok::kString || v.type == Tok::kHeredoc)
                                 ? AnyValue::String(std::move(v.text))
                                 : std::move(v.number);
        node.literal.text = std::move(v.raw);
        return {};
      }
      case Tok::kLBrack:
        return List(node, depth);
      case Tok::kLBrace:
        return Object(node, depth);
      default:
        return At(Peek(), "expected a value, found " + Describe(Peek()));
    }
  }

  Error List(Node& node, int depth) {
    node.kind = Node::Kind::kList;
    const int line = Peek().line, column = Peek().column;
    Take();
    if (depth > kMaxDepth) return Nesting(line, column);
    while (true) {
      SkipComments();
      if (Peek().type == Tok::kRBrack) break;
      if (Peek().type == Tok::kEof)
        return At(line, column, "list not terminated: ']' expected");
      Node element;
      if (Error err = Value(element, depth + 1)) return err;
      node.list.push_back(std::move(element));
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
};

// Decodes into settings as it parses, with the same grammar and errors as
// Parser and the same results as decoding Parser's tree.
class Decoder : TokenStream {
 public:
  explicit Decoder(std::string_view text) : TokenStream(text, false) {}

  Error Top(StringMap& map) { return Objects(map, true, 0); }

 private:
  // The keys of the items being read, outermost first.
  std::vector<std::string> keys_;
  // The elements of the lists being read, outermost first.
  std::vector<AnyValue> elements_;

  Error Objects(StringMap& map, bool top, int depth) {
    // Keys whose value came from an object: later blocks with the same key
    // append to the list instead of replacing it.
    std::unordered_set<std::string_view> from_objects;
    while (true) {
      SkipComments();
      const Token& t = Peek();
      if (lex_error_) return lex_error_;
      if (t.type == Tok::kEof || t.type == Tok::kRBrace) {
        if (t.type == Tok::kRBrace && top) return At(t, "unexpected '}'");
        return {};
      }
      if (Error err = Item(map, from_objects, depth)) return err;
      if (Peek().type == Tok::kComma) Take();
    }
  }

  Error Item(StringMap& map, std::unordered_set<std::string_view>& from_objects,
             int depth) {
    // This item's keys are keys_[base] on; nested items push theirs above
    // and take them off again before returning.
    const std::size_t base = keys_.size();
    std::string_view last_key;
    while (Peek().type == Tok::kIdent || Peek().type == Tok::kString) {
      Token& k = Take();
      last_key = k.view;
      keys_.push_back(std::move(k.text));
    }
    Error err = ItemValue(map, from_objects, base, last_key, depth);
    keys_.resize(base);
    return err;
  }

  Error ItemValue(StringMap& map,
                  std::unordered_set<std::string_view>& from_objects,
                  std::size_t base, std::string_view last_key, int depth) {
    const std::size_t count = keys_.size() - base;
    const Token& t = Peek();
    if (count == 0) return At(t, "expected a key, found " + Describe(t));
    if (depth + static_cast<int>(count) > kMaxDepth)
      return Nesting(t.line, t.column);
    AnyValue value;
    bool is_object = false;
    if (t.type == Tok::kAssign) {
      if (count > 1) return At(t, "nested object expected: '{', found '='");
      Take();
      SkipComments();
      if (Error err = Value(value, is_object, depth + 1)) return err;
    } else if (t.type == Tok::kLBrace) {
      StringMap object;
      if (Error err = Object(object, depth + static_cast<int>(count)))
        return err;
      value = ValueList{AnyValue(std::move(object))};
      is_object = true;
    } else {
      return At(t, fmt::format("key {} expects '{{' or '=', found {}", last_key,
                               Describe(t)));
    }
    std::string& key = keys_[base];
    auto& storage = map.storage();
    // Keys often come in order: then the new one goes at the end.
    auto it = !storage.empty() && storage.rbegin()->first < key
                  ? storage.end()
                  : storage.lower_bound(key);
    const bool found = it != storage.end() && it->first == key;
    if (!is_object) {
      if (!found) {
        storage.emplace_hint(it, std::move(key), std::move(value));
      } else {
        it->second = std::move(value);
        from_objects.erase(key);
      }
      return {};
    }
    // Each label wraps the object in one more list holding one map.
    for (std::size_t i = keys_.size(); i-- > base + 1;) {
      value = ValueList{
          AnyValue(StringMap{{std::move(keys_[i]), std::move(value)}})};
    }
    if (found && it->second.kind() == convert::Kind::kList &&
        from_objects.count(key) != 0) {
      for (const AnyValue& e : value.as_list())
        it->second.as_list().PushBack(e);
      return {};
    }
    if (found) {
      it->second = std::move(value);
    } else {
      it = storage.emplace_hint(it, std::move(key), std::move(value));
    }
    from_objects.insert(it->first);
    return {};
  }

  Error Object(StringMap& map, int depth) {
    const int line = Peek().line, column = Peek().column;
    Take();
    if (depth > kMaxDepth) return Nesting(line, column);
    if (Error err = Objects(map, false, depth)) return err;
    if (Peek().type != Tok::kRBrace) {
      return At(
          line, column,
          "object not terminated: '}' expected, found " + Describe(Peek()));
    }
    Take();
    return {};
  }

  // A value assigned to a key: an object becomes a list holding its map.
  Error Value(AnyValue& out, bool& is_object, int depth) {
    if (Peek().type == Tok::kLBrace) {
      StringMap object;
      if (Error err = Object(object, depth)) return err;
      out = ValueList{AnyValue(std::move(object))};
      is_object = true;
      return {};
    }
    return Element(out, depth);
  }

  // A value inside a list: objects stay plain maps.
  Error Element(AnyValue& out, int depth) {
    switch (Peek().type) {
      case Tok::kNumber:
      case Tok::kFloat:
      case Tok::kBool:
        out = std::move(Take().number);
        return {};
      case Tok::kString:
      case Tok::kHeredoc:
        out = AnyValue::String(std::move(Take().text));
        return {};
      case Tok::kLBrack:
        return List(out, depth);
      case Tok::kLBrace: {
        StringMap object;
        if (Error err = Object(object, depth)) return err;
        out = std::move(object);
        return {};
      }
      default:
        return At(Peek(), "expected a value, found " + Describe(Peek()));
    }
  }

  Error List(AnyValue& out, int depth) {
    const int line = Peek().line, column = Peek().column;
    Take();
    if (depth > kMaxDepth) return Nesting(line, column);
    // The elements gather in elements_ from `base` on (nested lists above
    // them), so that the list is made at its final size.
    const std::size_t base = elements_.size();
    Error err = Elements(line, column, depth);
    if (!err) {
      out = ValueList(
          ValueList::Storage(std::make_move_iterator(elements_.begin() + base),
                             std::make_move_iterator(elements_.end())));
    }
    elements_.erase(elements_.begin() + base, elements_.end());
    return err;
  }

  Error Elements(int line, int column, int depth) {
    while (true) {
      SkipComments();
      if (Peek().type == Tok::kRBrack) break;
      if (Peek().type == Tok::kEof)
        return At(line, column, "list not terminated: ']' expected");
      AnyValue element;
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
};

// JSON text into the same tree: objects as items with quoted keys (nested
// objects as blocks), null as the empty string.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}

  Error Top(Node& root) {
    Space();
    if (Error err = Object(root, 0)) return err;
    Space();
    if (p_ < s_.size()) return Here("unexpected text after the JSON object");
    return {};
  }

 private:
  Error Here(std::string reason) const {
    int line, column;
    LineColumn(s_, p_, line, column);
    return Fail(line, column, std::move(reason));
  }
  char At(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }
  void Space() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' ||
                              s_[p_] == '\r' || s_[p_] == '\n'))
      ++p_;
  }
  Error Expected(std::string_view what) const {
    if (p_ >= s_.size())
      return Here(fmt::format("expected {}, found end of file", what));
    return Here(
        fmt::format("expected {}, found {}", what,
                    QuoteRune(unicode::DecodeRune(s_.substr(p_)).rune)));
  }

  Error Object(Node& node, int depth) {
    node.kind = Node::Kind::kObject;
    if (At(p_) != '{') return Expected("'{'");
    if (depth >= kMaxDepth)
      return Here(fmt::format("nesting exceeds {} levels", kMaxDepth));
    ++p_;
    Space();
    if (At(p_) == '}') {
      ++p_;
      return {};
    }
    while (true) {
      Space();
      ObjectItem item;
      std::string key;
      if (At(p_) != '"') return Expected("a string key");
      if (Error err = String(key)) return err;
      Space();
      if (At(p_) != ':') return Expected("':'");
      ++p_;
      Space();
      if (Error err = Value(item.value, depth + 1)) return err;
      item.keys.push_back(ObjectKey{std::move(key), ""});
      item.assign = item.value.kind != Node::Kind::kObject;
      node.items.push_back(std::move(item));
      Space();
      if (At(p_) == ',') {
        ++p_;
        continue;
      }
      if (At(p_) == '}') {
        ++p_;
        return {};
      }
      return Expected("',' or '}'");
    }
  }

  Error Value(Node& node, int depth) {
    char c = At(p_);
    if (c == '{') return Object(node, depth);
    if (c == '[') return List(node, depth);
    node.kind = Node::Kind::kLiteral;
    Literal& lit = node.literal;
    if (c == '"') {
      std::string text;
      if (Error err = String(text)) return err;
      lit.type = Literal::Type::kString;
      lit.value = AnyValue::String(std::move(text));
      return {};
    }
    for (std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(p_, word.size()) == word) {
        p_ += word.size();
        if (word == "null") {
          lit.type = Literal::Type::kString;
          lit.value = AnyValue::String("");
        } else {
          lit.type = Literal::Type::kBool;
          lit.text = std::string(word);
          lit.value = AnyValue(word == "true");
        }
        return {};
      }
    }
    if (c == '-' || IsDigit(c)) return Number(lit);
    return Expected("a value");
  }

  Error List(Node& node, int depth) {
    node.kind = Node::Kind::kList;
    if (depth >= kMaxDepth)
      return Here(fmt::format("nesting exceeds {} levels", kMaxDepth));
    ++p_;
    Space();
    if (At(p_) == ']') {
      ++p_;
      return {};
    }
    while (true) {
      Space();
      Node element;
      if (Error err = Value(element, depth + 1)) return err;
      node.list.push_back(std::move(element));
      Space();
      if (At(p_) == ',') {
        ++p_;
        continue;
      }
      if (At(p_) == ']') {
        ++p_;
        return {};
      }
      return Expected("',' or ']'");
    }
  }

  Error Number(Literal& lit) {
    std::size_t start = p_;
    if (At(p_) == '-') ++p_;
    if (At(p_) == '0') {
      ++p_;
    } else if (IsDigit(At(p_))) {
      while (IsDigit(At(p_))) ++p_;
    } else {
      return Expected("a digit");
    }
    bool is_float = false;
    if (At(p_) == '.') {
      ++p_;
      if (!IsDigit(At(p_))) return Expected("a digit");
      while (IsDigit(At(p_))) ++p_;
      is_float = true;
    }
    if (At(p_) == 'e' || At(p_) == 'E') {
      ++p_;
      if (At(p_) == '+' || At(p_) == '-') ++p_;
      if (!IsDigit(At(p_))) return Expected("a digit");
      while (IsDigit(At(p_))) ++p_;
      is_float = true;
    }
    lit.text = std::string(s_.substr(start, p_ - start));
    const char* first = lit.text.data();
    const char* last = first + lit.text.size();
    if (is_float) {
      double v = 0;
      auto [end, ec] = std::from_chars(first, last, v);
      if (ec != std::errc() || end != last) {
        p_ = start;
        return Here("float out of range: " + lit.text);
      }
      lit.type = Literal::Type::kFloat;
      lit.value = AnyValue::Float64(v);
      return {};
    }
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last) {
      p_ = start;
      return Here("integer out of range: " + lit.text);
    }
    lit.type = Literal::Type::kNumber;
    lit.value = AnyValue::Int(v);
    return {};
  }

  Error String(std::string& out) {
    ++p_;
    while (true) {
      if (p_ >= s_.size()) return Here("string not terminated");
      unsigned char c = static_cast<unsigned char>(s_[p_]);
      if (c == '"') {
        ++p_;
        return {};
      }
      if (c < 0x20) return Here("control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        ++p_;
        continue;
      }
      char e = At(p_ + 1);
      std::size_t esc = p_;
      p_ += 2;
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t code = 0;
          if (!Hex4(code)) {
            p_ = esc;
            return Here("invalid \\u escape");
          }
          if (code >= 0xD800 && code <= 0xDBFF && At(p_) == '\\' &&
              At(p_ + 1) == 'u') {
            std::size_t save = p_;
            p_ += 2;
            std::uint32_t low = 0;
            if (Hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
              p_ = save;
            }
          }
          if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
          unicode::AppendRune(out, static_cast<char32_t>(code));
          break;
        }
        default:
          p_ = esc;
          return Here("invalid escape sequence");
      }
    }
  }

  bool Hex4(std::uint32_t& code) {
    for (int i = 0; i < 4; ++i, ++p_) {
      if (!IsHex(At(p_))) return false;
      code = code * 16 + static_cast<std::uint32_t>(HexValue(s_[p_]));
    }
    return true;
  }

  std::string_view s_;
  std::size_t p_ = 0;
};

}  // namespace

namespace {

Error CheckNul(std::string_view text) {
  std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return {};
  int line, column;
  LineColumn(text, nul, line, column);
  return Fail(line, column, "unexpected NUL character");
}

bool IsJson(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

}  // namespace

Result<File> Parse(std::string_view text) {
  File file;
  file.root.kind = Node::Kind::kObject;
  if (Error err = CheckNul(text)) return Result<File>(std::move(file), err);
  Error err = IsJson(text) ? JsonReader(text).Top(file.root)
                           : Parser(text).Top(file.root);
  if (err) return Result<File>(File{}, err);
  return file;
}

namespace internal {

Error ParseAndDecode(std::string_view text, StringMap& into) {
  if (IsJson(text)) {
    auto [file, err] = Parse(text);
    if (err) return err;
    return DecodeOwned(file, into);
  }
  if (Error err = CheckNul(text)) return err;
  StringMap map;
  if (Error err = Decoder(text).Top(map)) return err;
  if (into.empty()) {
    into.storage().swap(map.storage());
  } else {
    for (auto& [k, v] : map) into.Set(k, std::move(v));
  }
  return {};
}

}  // namespace internal

}  // namespace tavrik::formats::hcl
