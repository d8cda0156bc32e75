// The template lexer: splits a template text into text runs, delimiters and
// the tokens inside actions. Internal to tavrik::tmpl.
#ifndef TAVRIK_TMPL_INTERNAL_LEXER_H_
#define TAVRIK_TMPL_INTERNAL_LEXER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/export.h"

namespace tavrik::tmpl::internal {

enum class TokenType {
  kError,  // val holds the message; always the last token
  kEOF,
  kText,
  kLeftDelim,
  kRightDelim,
  kSpace,
  kIdentifier,
  kField,     // .Name
  kVariable,  // $ or $name
  kBool,
  kNumber,
  kCharConstant,
  kComplex,
  kString,
  kRawString,
  kChar,  // any other printable ASCII character, such as ','
  kPipe,
  kLeftParen,
  kRightParen,
  kAssign,   // =
  kDeclare,  // :=
  // Keywords follow; every type after kKeyword is one (the dot and nil
  // count as keywords).
  kKeyword,
  kDot,
  kNil,
  kBlock,
  kBreak,
  kContinue,
  kDefine,
  kElse,
  kEnd,
  kIf,
  kRange,
  kTemplate,
  kWith,
};

struct TAVRIK_EXPORT Token {
  TokenType type = TokenType::kEOF;
  std::size_t pos = 0;   // byte offset of the token in the template text
  std::string_view val;  // the token's text (a view into the template text)
  std::string message;   // for kError
};

// Lexes the whole of `text`. The result ends with a kEOF token, or with a
// kError token at the first lexical error.
TAVRIK_EXPORT std::vector<Token> Lex(std::string_view text);

// How a token appears in "unexpected ..." messages.
TAVRIK_EXPORT std::string DescribeToken(const Token& token);

}  // namespace tavrik::tmpl::internal

#endif  // TAVRIK_TMPL_INTERNAL_LEXER_H_
