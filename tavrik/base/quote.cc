/*
 * Turns arbitrary bytes into quoted text for messages. AppendQuoted copies plain ASCII directly
 * and decodes the rest as UTF-8 for AppendEscapedRune, which QuoteRune also uses with a single
 * quote as delimiter. Back quotes allow no escapes, so that form needs the whole text approved by
 * CanBackquote and otherwise falls back to Quote.
 */
#include "tavrik/base/quote.h"

#include "tavrik/base/unicode.h"

namespace tavrik {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Writes the lowest `digits` hexadecimal digits of `value`, highest first and padded with zeros:
// 0x85 with four digits is written as 0085.
void AppendHexEscape(std::string& out, char prefix, unsigned long value,
                     int digits) {
  out.push_back('\\');
  out.push_back(prefix);
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(kHex[(value >> shift) & 0xF]);
  }
}

// Appends one code point as it appears inside a quoted literal whose
// delimiter is `quote`.
void AppendEscapedRune(std::string& out, char32_t r, char quote) {
  // Only the delimiter in use is escaped, so a double quote stays plain inside single quotes.
  if (r == static_cast<char32_t>(quote) || r == '\\') {
    out.push_back('\\');
    out.push_back(static_cast<char>(r));
    return;
  }
  if (unicode::IsPrint(r)) {
    unicode::AppendRune(out, r);
    return;
  }
  switch (r) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (r < ' ' || r == 0x7F) {
    AppendHexEscape(out, 'x', r, 2);
  } else if (r < 0x10000) {
    AppendHexEscape(out, 'u', r, 4);
  } else {
    AppendHexEscape(out, 'U', r, 8);
  }
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out.push_back(static_cast<char>(c));
      s.remove_prefix(1);
      continue;
    }
    unicode::DecodedRune d = unicode::DecodeRune(s);
    if (!d.valid) {
      // Writes the one raw byte `c`, so it counts on the decoder reporting a width of 1 for
      // invalid input.
      AppendHexEscape(out, 'x', c, 2);
    } else {
      AppendEscapedRune(out, d.rune, '"');
    }
    s.remove_prefix(d.width);
  }
  out.push_back('"');
}

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  AppendQuoted(out, s);
  return out;
}

std::string QuoteRune(char32_t r) {
  // Surrogates and values above 0x10FFFF are not characters UTF-8 can encode, so they are replaced
  // before anything is written.
  if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = unicode::kReplacementChar;
  std::string out = "'";
  AppendEscapedRune(out, r, '\'');
  out.push_back('\'');
  return out;
}

std::string QuoteByte(unsigned char c) { return QuoteRune(c); }

bool CanBackquote(std::string_view s) {
  while (!s.empty()) {
    unicode::DecodedRune d = unicode::DecodeRune(s);
    if (!d.valid) return false;
    char32_t r = d.rune;
    if (r == '`' || r == 0xFEFF) return false;
    if ((r < ' ' && r != '\t') || r == 0x7F) return false;
    s.remove_prefix(d.width);
  }
  return true;
}

std::string QuoteBackquoted(std::string_view s) {
  if (!CanBackquote(s)) return Quote(s);
  std::string out = "`";
  out.append(s);
  out.push_back('`');
  return out;
}

std::string QuoteListBackquoted(std::span<const std::string> items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(' ');
    out += QuoteBackquoted(items[i]);
  }
  out.push_back(']');
  return out;
}

}  // namespace tavrik
