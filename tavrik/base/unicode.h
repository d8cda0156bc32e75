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

namespace tavrik::unicode {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct DecodedRune {
  char32_t rune;  // kReplacementChar for an invalid byte
  int width;      // bytes consumed, at least 1 for non-empty input
  bool valid;     // false when the bytes were not valid UTF-8
};

// Decodes the first code point of `s`; `s` must not be empty.
DecodedRune DecodeRune(std::string_view s);

// Appends the UTF-8 encoding of `r` to `out`.
void AppendRune(std::string& out, char32_t r);

// Number of code points, counting each invalid byte as one.
std::size_t RuneCount(std::string_view s);

// Letter-by-letter case mapping.
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);
char32_t ToLowerRune(char32_t r);
char32_t ToUpperRune(char32_t r);

// Case-insensitive equality under simple case folding.
bool EqualFold(std::string_view a, std::string_view b);

// Unicode white space (the White_Space property).
bool IsSpace(char32_t r);

// Printable: letters, marks, numbers, punctuation, symbols and U+0020.
bool IsPrint(char32_t r);

// White space trimming.
std::string_view TrimSpace(std::string_view s);
std::string_view TrimLeftSpace(std::string_view s);
std::string_view TrimRightSpace(std::string_view s);

// True when `s` is valid UTF-8.
bool ValidUtf8(std::string_view s);

}  // namespace tavrik::unicode

#endif  // TAVRIK_BASE_UNICODE_H_
