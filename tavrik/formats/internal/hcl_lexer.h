// The tokens of HCL 1 text and the lexer that reads them, shared by the
// reader's parser and its sinks; and the one function every HCL syntax error
// goes through.
#ifndef TAVRIK_FORMATS_INTERNAL_HCL_LEXER_H_
#define TAVRIK_FORMATS_INTERNAL_HCL_LEXER_H_

#include <fmt/core.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/ascii.h"
#include "tavrik/base/error.h"
#include "tavrik/base/quote.h"
#include "tavrik/base/unicode.h"
#include "tavrik/base/unquote.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::formats::hcl::internal {

// Deeper nesting (objects, lists and labels together) is refused.
inline constexpr int kMaxDepth = 500;

// A ParseError of the "hcl" format at a 1-based line and column.
Error SyntaxError(int line, int column, std::string reason);

// 1-based line and column of the byte at `offset` of `text`.
void LineColumn(std::string_view text, std::size_t offset, int& line,
                int& column);

// An error at the first NUL byte of `text`, none when it holds none.
Error CheckNul(std::string_view text);

// True when `text` is to be read as JSON: its first non-blank character is
// "{".
bool IsJson(std::string_view text);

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
  // As written (comments with the CR of CR LF line ends removed); kept only
  // when the lexer keeps texts.
  std::string raw;
  std::string_view view;     // the token's bytes in the input
  std::string text;          // the value of strings, heredocs and identifiers
  convert::AnyValue number;  // numbers and booleans
  int line = 0;
  int column = 0;
  int end_line = 0;
  // A blank line lies between this token and the one before it.
  bool blank_before = false;
};

// The token for messages: "end of file", "comment", or its text quoted (cut
// after 40 bytes).
std::string Describe(const Token& t);

// Splits HCL text into tokens. With `keep_text` the texts as written (`raw`)
// are kept for a printer; without, only values are made.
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
    if (!t.number.is_nothing()) t.number = convert::AnyValue();
    t.view = {};
    t.blank_before = false;
    t.line = line_;
    t.column = Column();
    if (pos_ >= s_.size()) {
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
  void MoveTo(std::size_t to);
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
  Error Here(std::string reason) const;
  Error Scan(Token& t);
  Error LineComment(Token& t, std::size_t start);
  Error BlockComment(Token& t, std::size_t start);
  Error Number(Token& t);
  Error String(Token& t);
  Error Heredoc(Token& t);

  std::string_view s_;
  std::size_t pos_ = 0;
  std::size_t line_start_ = 0;
  int line_ = 1;
  int last_end_line_ = 0;
  bool keep_text_;
};

// ---- implementation: inline, since the lexer is the reader's hot path ----

namespace lexer_detail {

inline bool IsIdentStart(char c) {
  return ascii::IsLetter(c) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
inline bool IsIdentChar(char c) {
  return IsIdentStart(c) || ascii::IsDigit(c) || c == '-' || c == '.';
}

// The characters that end a plain run inside a quoted string.
inline constexpr std::array<bool, 256> kStringStop = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {'"', '\\', '\n', '$'}) t[c] = true;
  return t;
}();

}  // namespace lexer_detail

// Moves to `to`, counting the lines passed.
inline void Lexer::MoveTo(std::size_t to) {
  for (; pos_ < to; ++pos_) {
    if (s_[pos_] == '\n') {
      ++line_;
      line_start_ = pos_ + 1;
    }
  }
}

inline Error Lexer::Here(std::string reason) const {
  return SyntaxError(line_, Column(), std::move(reason));
}

inline Error Lexer::Scan(Token& t) {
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
  if (ascii::IsDigit(c) || (c == '-' && ascii::IsDigit(At(pos_ + 1))))
    return Number(t);
  if (lexer_detail::IsIdentStart(c)) {
    std::size_t p = pos_;
    while (p < s_.size() && lexer_detail::IsIdentChar(s_[p])) ++p;
    std::string_view word = s_.substr(pos_, p - pos_);
    pos_ = p;
    if (word == "true" || word == "false") {
      t.type = Tok::kBool;
      if (keep_text_) t.raw = std::string(word);
      t.number = convert::AnyValue(word == "true");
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

inline Error Lexer::LineComment(Token& t, std::size_t start) {
  std::size_t p = s_.find('\n', start);
  if (p == std::string_view::npos) p = s_.size();
  t.type = Tok::kComment;
  if (keep_text_) {
    std::size_t end = p;
    while (end > start && s_[end - 1] == '\r') --end;
    t.raw = std::string(s_.substr(start, end - start));
  }
  pos_ = p;
  return {};
}

inline Error Lexer::BlockComment(Token& t, std::size_t start) {
  std::size_t end = s_.find("*/", start + 2);
  if (end == std::string_view::npos) return Here("comment not terminated");
  t.type = Tok::kComment;
  if (keep_text_) {
    // Lines end in "\n", without the carriage returns before it.
    for (std::size_t i = start; i < end + 2; ++i) {
      if (s_[i] == '\n') {
        while (!t.raw.empty() && t.raw.back() == '\r') t.raw.pop_back();
      }
      t.raw += s_[i];
    }
  }
  MoveTo(end + 2);
  return {};
}

inline Error Lexer::Number(Token& t) {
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
    while (p < s_.size() && ascii::IsHexDigit(s_[p])) ++p;
    if (p == digits_start) return Here("invalid hexadecimal number");
  } else {
    while (p < s_.size() && ascii::IsDigit(s_[p])) ++p;
    if (At(p) == '.' && ascii::IsDigit(At(p + 1))) {
      is_float = true;
      ++p;
      while (p < s_.size() && ascii::IsDigit(s_[p])) ++p;
    }
    if (At(p) == 'e' || At(p) == 'E') {
      std::size_t q = p + 1;
      if (At(q) == '+' || At(q) == '-') ++q;
      if (!ascii::IsDigit(At(q))) return Here("invalid number exponent");
      while (q < s_.size() && ascii::IsDigit(s_[q])) ++q;
      is_float = true;
      p = q;
    }
    if (!is_float && s_[digits_start] == '0' && p - digits_start > 1) {
      base = 8;
      ++digits_start;
    }
  }
  if (p < s_.size() && lexer_detail::IsIdentChar(s_[p]))
    return Here("invalid number");
  const std::string_view written(s_.data() + start, p - start);
  if (keep_text_) t.raw = std::string(written);
  pos_ = p;
  const int column = static_cast<int>(start - line_start_) + 1;
  if (is_float) {
    double value = 0;
    auto [end, ec] =
        std::from_chars(written.data(), written.data() + written.size(), value);
    if (ec != std::errc() || end != written.data() + written.size()) {
      return SyntaxError(line_, column,
                         "float out of range: " + std::string(written));
    }
    t.type = Tok::kFloat;
    t.number = convert::AnyValue::Float64(value);
    return {};
  }
  std::uint64_t magnitude = 0;
  const char* first = s_.data() + digits_start;
  const char* last = s_.data() + p;
  auto [end, ec] = std::from_chars(first, last, magnitude, base);
  if (end != last) {
    return SyntaxError(line_, column,
                       "invalid octal number: " + std::string(written));
  }
  constexpr std::uint64_t kMax = std::uint64_t{1} << 63;
  if (ec != std::errc() || magnitude > kMax ||
      (!negative && magnitude == kMax)) {
    return SyntaxError(line_, column,
                       "integer out of range: " + std::string(written));
  }
  std::int64_t value = negative ? static_cast<std::int64_t>(0 - magnitude)
                                : static_cast<std::int64_t>(magnitude);
  t.type = Tok::kNumber;
  t.number = convert::AnyValue::Int(value);
  return {};
}

// A quoted string. Outside "${...}" the escapes of Go strings apply; inside
// (with nested braces) the text is kept as written and may span lines.
inline Error Lexer::String(Token& t) {
  const int line = line_, column = Column();
  auto unterminated = [&] {
    return SyntaxError(line, column, "literal not terminated");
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
      while (q < s_.size() &&
             !lexer_detail::kStringStop[static_cast<unsigned char>(s_[q])])
        ++q;
      value.append(s_.data() + p, q - p);
      p = q;
      continue;
    }
    const std::optional<GoEscape> escape = DecodeGoEscape(s_.substr(p), '"');
    if (!escape) {
      MoveTo(p);
      return Here("invalid escape sequence");
    }
    AppendGoEscape(value, *escape);
    p += escape->width;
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
inline Error Lexer::Heredoc(Token& t) {
  const int line = line_, column = Column();
  std::size_t p = pos_ + 1;
  if (At(p) != '<') return Here("unexpected character '<'");
  ++p;
  bool indented = At(p) == '-';
  if (indented) ++p;
  std::size_t marker_start = p;
  while (p < s_.size() &&
         (ascii::IsLetter(s_[p]) || s_[p] == '_' || ascii::IsDigit(s_[p]))) {
    ++p;
  }
  std::string_view marker = s_.substr(marker_start, p - marker_start);
  if (marker.empty())
    return SyntaxError(line, column, "heredoc expects a marker after <<");
  if (At(p) == '\r') ++p;
  if (At(p) != '\n')
    return SyntaxError(line, column, "heredoc marker must end the line");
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
      while (!check.empty() && (check.front() == ' ' || check.front() == '\t'))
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
  if (!closed) return SyntaxError(line, column, "heredoc not terminated");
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

}  // namespace tavrik::formats::hcl::internal

#endif  // TAVRIK_FORMATS_INTERNAL_HCL_LEXER_H_
