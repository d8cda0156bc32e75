// Unicode helpers on UTF-8 text: decoding, case mapping, case-insensitive
// comparison, white space and code-point counting.
//
// Invalid UTF-8 is never rejected: each invalid byte decodes as U+FFFD with a
// width of one byte and is copied through unchanged by the mapping functions.
#ifndef TAVRIK_BASE_UNICODE_H_
#define TAVRIK_BASE_UNICODE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "tavrik/base/export.h"

namespace tavrik::unicode {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct TAVRIK_EXPORT DecodedRune {
  char32_t rune;  // kReplacementChar for an invalid byte
  int width;      // bytes consumed, at least 1 for non-empty input
  bool valid;     // false when the bytes were not valid UTF-8
};

// Decodes the first code point of `s`; `s` must not be empty.
TAVRIK_EXPORT DecodedRune DecodeRune(std::string_view s);

// Appends the UTF-8 encoding of `r` to `out`.
TAVRIK_EXPORT void AppendRune(std::string& out, char32_t r);

// Number of code points, counting each invalid byte as one.
TAVRIK_EXPORT std::size_t RuneCount(std::string_view s);

// Letter-by-letter case mapping.
TAVRIK_EXPORT std::string ToLower(std::string_view s);
TAVRIK_EXPORT std::string ToUpper(std::string_view s);
TAVRIK_EXPORT char32_t ToLowerRune(char32_t r);
TAVRIK_EXPORT char32_t ToUpperRune(char32_t r);

// Case-insensitive equality under simple case folding.
TAVRIK_EXPORT bool EqualFold(std::string_view a, std::string_view b);

// Unicode white space (the White_Space property).
TAVRIK_EXPORT bool IsSpace(char32_t r);

// Printable: letters, marks, numbers, punctuation, symbols and U+0020.
TAVRIK_EXPORT bool IsPrint(char32_t r);

// White space trimming.
TAVRIK_EXPORT std::string_view TrimSpace(std::string_view s);
TAVRIK_EXPORT std::string_view TrimLeftSpace(std::string_view s);
TAVRIK_EXPORT std::string_view TrimRightSpace(std::string_view s);

// True when `s` is valid UTF-8.
TAVRIK_EXPORT bool ValidUtf8(std::string_view s);

}  // namespace tavrik::unicode

#endif  // TAVRIK_BASE_UNICODE_H_
