#include "tavrik/base/unquote.h"

#include "tavrik/base/ascii.h"
#include "tavrik/base/unicode.h"

namespace tavrik {

std::optional<GoEscape> DecodeGoEscape(std::string_view s, char quote) {
  if (s.size() < 2 || s[0] != '\\') return std::nullopt;
  const char e = s[1];
  GoEscape out;
  out.width = 2;
  switch (e) {
    case 'a':
      out.value = '\a';
      return out;
    case 'b':
      out.value = '\b';
      return out;
    case 'f':
      out.value = '\f';
      return out;
    case 'n':
      out.value = '\n';
      return out;
    case 'r':
      out.value = '\r';
      return out;
    case 't':
      out.value = '\t';
      return out;
    case 'v':
      out.value = '\v';
      return out;
    case '\\':
      out.value = '\\';
      return out;
    case '\'':
    case '"':
      if (e != quote) return std::nullopt;
      out.value = static_cast<unsigned char>(e);
      return out;
    case 'x':
    case 'u':
    case 'U': {
      const std::size_t n = e == 'x' ? 2 : e == 'u' ? 4 : 8;
      if (s.size() < 2 + n) return std::nullopt;
      char32_t v = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const int h = ascii::HexValue(s[2 + i]);
        if (h < 0) return std::nullopt;
        v = v * 16 + static_cast<char32_t>(h);
      }
      if (e != 'x') {
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
        out.is_byte = false;
      }
      out.value = v;
      out.width = 2 + n;
      return out;
    }
    default: {
      if (s.size() < 4) return std::nullopt;
      char32_t v = 0;
      for (std::size_t i = 1; i < 4; ++i) {
        if (!ascii::IsOctalDigit(s[i])) return std::nullopt;
        v = v * 8 + static_cast<char32_t>(s[i] - '0');
      }
      if (v > 255) return std::nullopt;
      out.value = v;
      out.width = 4;
      return out;
    }
  }
}

void AppendGoEscape(std::string& out, const GoEscape& escape) {
  if (escape.is_byte) {
    out += static_cast<char>(escape.value);
  } else {
    unicode::AppendRune(out, escape.value);
  }
}

}  // namespace tavrik
