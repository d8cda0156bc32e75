// Go-style quoting of texts, as the "%q" and "%#q" verbs of messages print them.
#ifndef TAVRIK_BASE_QUOTE_H_
#define TAVRIK_BASE_QUOTE_H_

#include <span>
#include <string>
#include <string_view>

#include "tavrik/base/export.h"

namespace tavrik {

// `s` in double quotes; quotes, backslashes and unprintable characters are
// written as backslash escapes, and each invalid UTF-8 byte as \xNN.
TAVRIK_EXPORT std::string Quote(std::string_view s);

// Appends Quote(s) to `out`.
TAVRIK_EXPORT void AppendQuoted(std::string& out, std::string_view s);

// A single byte as a character in single quotes ('v', '\n', '\x00'). Bytes of
// 0x80 and above are taken as the code point of the same value.
TAVRIK_EXPORT std::string QuoteByte(unsigned char c);

// A code point in single quotes.
TAVRIK_EXPORT std::string QuoteRune(char32_t r);

// True when `s` can be written between back quotes unchanged: valid UTF-8
// without back quotes, byte-order marks or control characters other than tab.
TAVRIK_EXPORT bool CanBackquote(std::string_view s);

// `s` in back quotes when CanBackquote, otherwise Quote(s).
TAVRIK_EXPORT std::string QuoteBackquoted(std::string_view s);

// A list of texts as "%#q" prints it: in square brackets, elements separated
// by one space, each element QuoteBackquoted.
TAVRIK_EXPORT std::string QuoteListBackquoted(
    std::span<const std::string> items);

}  // namespace tavrik

#endif  // TAVRIK_BASE_QUOTE_H_
