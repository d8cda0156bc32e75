// The template lexer. It runs over the whole text once, before parsing, and
// stops at the first lexical error.
#include "tavrik/tmpl/internal/lexer.h"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "tavrik/base/quote.h"
#include "tavrik/base/unicode.h"

namespace tavrik::tmpl::internal {
namespace {

constexpr std::string_view kLeftDelim = "{{";
constexpr std::string_view kRightDelim = "}}";
constexpr std::string_view kLeftComment = "/*";
constexpr std::string_view kRightComment = "*/";
// A trim marker is a hyphen with one white-space character on its inner side.
constexpr std::size_t kTrimMarkerLen = 2;

// Only these four ASCII characters count as white space, both between tokens and for trimming; a
// newline is among them, so an action may span lines.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Letters, digits and underscore; bytes of multi-byte characters count as
// letters so that identifiers may use any script.
bool IsAlphaNumeric(char c) {
  // Plain char may be signed, which would make bytes from 0x80 up negative, so that test needs the
  // unsigned value.
  auto u = static_cast<unsigned char>(c);
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || u >= 0x80;
}

// s starts just after the left delimiter. The space is required: "{{- 3}}" trims, while "{{-3}}"
// is the number minus three.
bool HasLeftTrimMarker(std::string_view s) {
  return s.size() >= 2 && s[0] == '-' && IsSpace(s[1]);
}

bool HasRightTrimMarker(std::string_view s) {
  return s.size() >= 2 && IsSpace(s[0]) && s[1] == '-';
}

std::size_t LeadingSpace(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && IsSpace(s[n])) ++n;
  return n;
}

std::size_t TrailingSpace(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && IsSpace(s[s.size() - 1 - n])) ++n;
  return n;
}

// "U+0021 '!'" as the %#U verb prints a character.
std::string DescribeChar(std::string_view rest) {
  // Only the first character of rest is described; callers pass everything from the offending byte
  // on, never an empty view.
  char32_t r = unicode::DecodeRune(rest).rune;
  std::string out = fmt::format("U+{:04X}", static_cast<std::uint32_t>(r));
  if (unicode::IsPrint(r)) {
    out += " '";
    unicode::AppendRune(out, r);
    out += "'";
  }
  return out;
}

struct Keyword {
  std::string_view word;
  TokenType type;
};
// Matched against whole words, so "iffy" stays an identifier. The dot is not listed because it is
// recognized by its character, and true and false become kBool, which is not a keyword type.
constexpr std::array<Keyword, 13> kKeywords = {{
    {"block", TokenType::kBlock},
    {"break", TokenType::kBreak},
    {"continue", TokenType::kContinue},
    {"define", TokenType::kDefine},
    {"else", TokenType::kElse},
    {"end", TokenType::kEnd},
    {"if", TokenType::kIf},
    {"range", TokenType::kRange},
    {"nil", TokenType::kNil},
    {"template", TokenType::kTemplate},
    {"with", TokenType::kWith},
    {"true", TokenType::kBool},
    {"false", TokenType::kBool},
}};

// Walks pos_ forward over in_ and collects tokens. A Lex step that returns false has recorded an
// error through Fail, and Run then stops with that token as the last one, so no kEOF follows an
// error.
class Lexer {
 public:
  explicit Lexer(std::string_view input) : in_(input) {}

  // Each round of LexText handles one text run and at most one action or comment. Empty input
  // gives a lone kEOF. The tokens are moved out, so a Lexer serves one run.
  std::vector<Token> Run() {
    bool ok = true;
    while (ok && pos_ < in_.size()) ok = LexText();
    if (ok) {
      Emit(TokenType::kEOF, in_.size(), in_.size());
    }
    return std::move(tokens_);
  }

 private:
  void Emit(TokenType type, std::size_t start, std::size_t end) {
    tokens_.push_back(Token{type, start, in_.substr(start, end - start), {}});
  }

  bool Fail(std::size_t at, std::string message) {
    tokens_.push_back(Token{TokenType::kError, at, {}, std::move(message)});
    return false;
  }

  // Text up to the next left delimiter, then the action or comment after it.
  bool LexText() {
    std::size_t start = pos_;
    std::size_t x = in_.find(kLeftDelim, pos_);
    if (x == std::string_view::npos) {
      Emit(TokenType::kText, start, in_.size());
      pos_ = in_.size();
      return true;
    }
    std::size_t end = x;
    // With "a  {{- .X}}" the delimiter is at 3 and two spaces precede it, so end becomes 1 and the
    // text is "a". The count looks no further back than start.
    if (HasLeftTrimMarker(in_.substr(x + kLeftDelim.size()))) {
      end -= TrailingSpace(in_.substr(start, x - start));
    }
    // Adjacent actions, or white space trimmed away whole, give no text token.
    if (end > start) Emit(TokenType::kText, start, end);
    pos_ = x;
    return LexLeftDelim();
  }

  // Whether the right delimiter (possibly with a trim marker) starts here.
  bool AtRightDelim(bool* trim) const {
    std::string_view rest = in_.substr(pos_);
    // The marker form starts at the space, so the plain test alone would miss it. pos_ is not
    // moved; callers skip the marker when trim is set.
    if (HasRightTrimMarker(rest) &&
        rest.substr(kTrimMarkerLen).starts_with(kRightDelim)) {
      *trim = true;
      return true;
    }
    *trim = false;
    return rest.starts_with(kRightDelim);
  }

  bool LexLeftDelim() {
    std::size_t delim_pos = pos_;
    pos_ += kLeftDelim.size();
    bool trim = HasLeftTrimMarker(in_.substr(pos_));
    std::size_t after_marker = trim ? kTrimMarkerLen : 0;
    // A comment must follow the delimiter or its trim marker directly and produces no tokens, so
    // the check comes before kLeftDelim is emitted.
    if (in_.substr(pos_ + after_marker).starts_with(kLeftComment)) {
      pos_ += after_marker;
      return LexComment();
    }
    Emit(TokenType::kLeftDelim, delim_pos, pos_);
    pos_ += after_marker;
    paren_depth_ = 0;
    return LexInsideAction();
  }

  bool LexComment() {
    std::size_t start = pos_;
    pos_ += kLeftComment.size();
    std::size_t x = in_.find(kRightComment, pos_);
    if (x == std::string_view::npos) return Fail(start, "unclosed comment");
    pos_ = x + kRightComment.size();
    bool trim = false;
    if (!AtRightDelim(&trim))
      return Fail(pos_, "comment ends before closing delimiter");
    if (trim) pos_ += kTrimMarkerLen;
    pos_ += kRightDelim.size();
    // White space after a trimming delimiter is skipped here, before LexText takes its start, so
    // it never reaches a text token.
    if (trim) pos_ += LeadingSpace(in_.substr(pos_));
    return true;
  }

  bool LexRightDelim(bool trim) {
    if (trim) pos_ += kTrimMarkerLen;
    Emit(TokenType::kRightDelim, pos_, pos_ + kRightDelim.size());
    pos_ += kRightDelim.size();
    if (trim) pos_ += LeadingSpace(in_.substr(pos_));
    return true;
  }

  // Tokens of one action, up to and including its right delimiter.
  bool LexInsideAction() {
    for (;;) {
      bool trim = false;
      // Tested before anything else, because a trimming delimiter begins with a space and LexSpace
      // leaves that space in place for this test to find.
      if (AtRightDelim(&trim)) {
        if (paren_depth_ == 0) return LexRightDelim(trim);
        return Fail(pos_, "unclosed left paren");
      }
      if (pos_ >= in_.size()) return Fail(pos_, "unclosed action");
      std::size_t start = pos_;
      char c = in_[pos_];
      bool ok = true;
      if (IsSpace(c)) {
        LexSpace();
      } else if (c == '=') {
        ++pos_;
        Emit(TokenType::kAssign, start, pos_);
      } else if (c == ':') {
        if (pos_ + 1 >= in_.size() || in_[pos_ + 1] != '=')
          return Fail(pos_, "expected :=");
        pos_ += 2;
        Emit(TokenType::kDeclare, start, pos_);
      } else if (c == '|') {
        ++pos_;
        Emit(TokenType::kPipe, start, pos_);
      } else if (c == '"') {
        ok = LexQuote();
      } else if (c == '`') {
        ok = LexRawQuote();
      } else if (c == '$') {
        ++pos_;
        ok = AtTerminator() ? (Emit(TokenType::kVariable, start, pos_), true)
                            : LexFieldOrVariable(TokenType::kVariable, start);
      } else if (c == '\'') {
        ok = LexChar();
      } else if (c == '.' && !(pos_ + 1 < in_.size() && in_[pos_ + 1] >= '0' &&
                               in_[pos_ + 1] <= '9')) {
        // A dot before a digit does not come here but goes to LexNumber: ".5" is a number, ".x" a
        // field, and a dot before a space is kDot.
        ++pos_;
        ok = LexFieldOrVariable(TokenType::kField, start);
      } else if (c == '.' || c == '+' || c == '-' || (c >= '0' && c <= '9')) {
        // Digits also satisfy IsAlphaNumeric, so numbers have to be tried before identifiers.
        ok = LexNumber();
      } else if (IsAlphaNumeric(c)) {
        ok = LexIdentifier();
      } else if (c == '(') {
        ++pos_;
        Emit(TokenType::kLeftParen, start, pos_);
        ++paren_depth_;
      } else if (c == ')') {
        if (--paren_depth_ < 0) return Fail(start, "unexpected right paren");
        ++pos_;
        Emit(TokenType::kRightParen, start, pos_);
      } else if (static_cast<unsigned char>(c) < 0x80 && c >= 0x20 &&
                 c < 0x7f) {
        ++pos_;
        Emit(TokenType::kChar, start, pos_);
      } else {
        return Fail(start, "unrecognized character in action: " +
                               DescribeChar(in_.substr(pos_)));
      }
      if (!ok) return false;
    }
  }

  void LexSpace() {
    std::size_t start = pos_;
    std::size_t n = LeadingSpace(in_.substr(pos_));
    pos_ += n;
    // A space followed by "-}}" belongs to the trim marker of the delimiter.
    std::string_view from_last = in_.substr(pos_ - 1);
    if (HasRightTrimMarker(from_last) &&
        from_last.substr(kTrimMarkerLen).starts_with(kRightDelim)) {
      // With two spaces before "-}}" the first becomes a kSpace token and pos_ goes back to the
      // second, where AtRightDelim matches the marker.
      --pos_;
      if (n == 1) return;
    }
    Emit(TokenType::kSpace, start, pos_);
  }

  // What may stand directly after a name. The end of input counts, so the error raised there is
  // the unclosed action rather than a bad character.
  bool AtTerminator() const {
    if (pos_ >= in_.size()) return true;
    char c = in_[pos_];
    if (IsSpace(c)) return true;
    switch (c) {
      case '.':
      case ',':
      case '|':
      case ':':
      case ')':
      case '(':
      case '=':
        return true;
      default:
        return in_.substr(pos_).starts_with(kRightDelim);
    }
  }

  bool BadCharacter() {
    return Fail(pos_, "bad character " + DescribeChar(in_.substr(pos_)));
  }

  // pos_ is just after the '.' or '$'.
  bool LexFieldOrVariable(TokenType type, std::size_t start) {
    if (AtTerminator()) {
      Emit(
          type == TokenType::kVariable ? TokenType::kVariable : TokenType::kDot,
          start, pos_);
      return true;
    }
    while (pos_ < in_.size() && IsAlphaNumeric(in_[pos_])) ++pos_;
    // In "$x-1" the hyphen is neither part of the name nor a terminator, so this fails instead of
    // starting a number.
    if (!AtTerminator()) return BadCharacter();
    Emit(type, start, pos_);
    return true;
  }

  bool LexIdentifier() {
    std::size_t start = pos_;
    while (pos_ < in_.size() && IsAlphaNumeric(in_[pos_])) ++pos_;
    if (!AtTerminator()) return BadCharacter();
    std::string_view word = in_.substr(start, pos_ - start);
    TokenType type = TokenType::kIdentifier;
    for (const Keyword& k : kKeywords) {
      if (k.word == word) type = k.type;
    }
    Emit(type, start, pos_);
    return true;
  }

  // Finds only where the constant ends; the parser checks its escapes and that it holds one
  // character. Errors point at the opening quote.
  bool LexChar() {
    std::size_t start = pos_++;
    for (;;) {
      if (pos_ >= in_.size() || in_[pos_] == '\n') {
        return Fail(start, "unterminated character constant");
      }
      char c = in_[pos_++];
      if (c == '\\') {
        if (pos_ >= in_.size() || in_[pos_] == '\n') {
          return Fail(start, "unterminated character constant");
        }
        ++pos_;
      } else if (c == '\'') {
        break;
      }
    }
    Emit(TokenType::kCharConstant, start, pos_);
    return true;
  }

  bool LexQuote() {
    std::size_t start = pos_++;
    for (;;) {
      if (pos_ >= in_.size() || in_[pos_] == '\n') {
        return Fail(start, "unterminated quoted string");
      }
      char c = in_[pos_++];
      // Whatever follows a backslash is skipped, so an escaped quote does not close the string,
      // but a newline or the end of input there is still an error.
      if (c == '\\') {
        if (pos_ >= in_.size() || in_[pos_] == '\n') {
          return Fail(start, "unterminated quoted string");
        }
        ++pos_;
      } else if (c == '"') {
        break;
      }
    }
    Emit(TokenType::kString, start, pos_);
    return true;
  }

  bool LexRawQuote() {
    std::size_t start = pos_;
    // No escapes here, and newlines are allowed. The search starts past the opening quote.
    std::size_t x = in_.find('`', pos_ + 1);
    if (x == std::string_view::npos)
      return Fail(start, "unterminated raw quoted string");
    pos_ = x + 1;
    Emit(TokenType::kRawString, start, pos_);
    return true;
  }

  bool Accept(std::string_view valid) {
    if (pos_ < in_.size() && valid.find(in_[pos_]) != std::string_view::npos) {
      ++pos_;
      return true;
    }
    return false;
  }

  void AcceptRun(std::string_view valid) {
    while (Accept(valid)) {
    }
  }

  // One number (without a following imaginary part); false when a letter or
  // digit follows it directly.
  bool ScanNumber() {
    // The scan is lenient: a lone "+" or "1__0" passes and is refused later by the parser's number
    // conversion.
    Accept("+-");
    std::string_view digits = "0123456789_";
    if (Accept("0")) {
      if (Accept("xX")) {
        digits = "0123456789abcdefABCDEF_";
      } else if (Accept("oO")) {
        digits = "01234567_";
      } else if (Accept("bB")) {
        digits = "01_";
      }
    }
    AcceptRun(digits);
    if (Accept(".")) AcceptRun(digits);
    // The size of the digit set tells the base: 11 characters is decimal, 23 hexadecimal. Changing
    // either set breaks this test. Hexadecimal takes p for the exponent because e is one of its
    // digits.
    if (digits.size() == 11 && Accept("eE")) {
      Accept("+-");
      AcceptRun("0123456789_");
    }
    if (digits.size() == 23 && Accept("pP")) {
      Accept("+-");
      AcceptRun("0123456789_");
    }
    Accept("i");
    if (pos_ < in_.size() && IsAlphaNumeric(in_[pos_])) {
      // Includes the offending character in the quoted error text, as in "3x".
      ++pos_;
      return false;
    }
    return true;
  }

  bool LexNumber() {
    std::size_t start = pos_;
    if (!ScanNumber()) {
      return Fail(start, "bad number syntax: " +
                             Quote(in_.substr(start, pos_ - start)));
    }
    if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) {
      // A complex number such as 1+2i: no spaces, ends in 'i'.
      if (!ScanNumber() || in_[pos_ - 1] != 'i') {
        return Fail(start, "bad number syntax: " +
                               Quote(in_.substr(start, pos_ - start)));
      }
      Emit(TokenType::kComplex, start, pos_);
      return true;
    }
    Emit(TokenType::kNumber, start, pos_);
    return true;
  }

  // Not owned. The text must outlive the tokens, whose val fields point into it.
  std::string_view in_;
  std::size_t pos_ = 0;
  int paren_depth_ = 0;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> Lex(std::string_view text) { return Lexer(text).Run(); }

std::string DescribeToken(const Token& token) {
  switch (token.type) {
    case TokenType::kEOF:
      return "EOF";
    case TokenType::kError:
      return token.message;
    default:
      break;
  }
  // Relies on the order of TokenType: the types after kKeyword are keywords, so if is shown as
  // <if> and the dot as <.>.
  if (token.type > TokenType::kKeyword) return fmt::format("<{}>", token.val);
  if (unicode::RuneCount(token.val) > 10) {
    // The first ten characters, quoted, then an ellipsis.
    std::string_view rest = token.val;
    std::size_t bytes = 0;
    for (int i = 0; i < 10; ++i)
      bytes += unicode::DecodeRune(rest.substr(bytes)).width;
    return Quote(token.val.substr(0, bytes)) + "...";
  }
  return Quote(token.val);
}

}  // namespace tavrik::tmpl::internal
