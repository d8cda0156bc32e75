// Backslash escapes of Go string literals, decoded: the counterpart of the
// quoting in quote.h, shared by the template parser and the HCL reader.
#ifndef TAVRIK_BASE_UNQUOTE_H_
#define TAVRIK_BASE_UNQUOTE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tavrik/base/export.h"

namespace tavrik {

// One decoded escape. `is_byte` is true when the escape names a single byte
// (the letter escapes, \x and octal) rather than a code point (\u, \U).
struct TAVRIK_EXPORT GoEscape {
  char32_t value = 0;
  bool is_byte = true;
  std::size_t width = 0;  // bytes of the escape, its backslash included
};

// Decodes the escape at the start of `s` (which begins with a backslash):
// \a \b \f \n \r \t \v \\, \x with two hexadecimal digits, \u with four and
// \U with eight (a valid code point that is not a surrogate), three octal
// digits of at most 0377, and \' or \" when `quote` is that character.
// Returns nothing for any other text.
TAVRIK_EXPORT std::optional<GoEscape> DecodeGoEscape(std::string_view s,
                                                     char quote);

// Appends the escape's value to `out`: the byte itself, or the code point
// as UTF-8.
TAVRIK_EXPORT void AppendGoEscape(std::string& out, const GoEscape& escape);

}  // namespace tavrik

#endif  // TAVRIK_BASE_UNQUOTE_H_
