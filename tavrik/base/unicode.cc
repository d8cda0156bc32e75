#include "tavrik/base/unicode.h"

#include <utf8proc.h>

namespace tavrik::unicode {
namespace {

bool IsAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

template <typename MapRune>
std::string MapRunes(std::string_view s, MapRune map) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    DecodedRune d = DecodeRune(s);
    if (d.valid) {
      AppendRune(out, map(d.rune));
    } else {
      out.append(s.substr(0, d.width));
    }
    s.remove_prefix(d.width);
  }
  return out;
}

}  // namespace

DecodedRune DecodeRune(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  unsigned char c0 = p[0];
  if (c0 < 0x80) return {c0, 1, true};
  auto bad = DecodedRune{kReplacementChar, 1, false};
  auto cont = [&](std::size_t i) {
    return i < s.size() && (p[i] & 0xC0) == 0x80;
  };
  if (c0 < 0xC2) return bad;
  if (c0 < 0xE0) {
    if (!cont(1)) return bad;
    return {static_cast<char32_t>(((c0 & 0x1F) << 6) | (p[1] & 0x3F)), 2, true};
  }
  if (c0 < 0xF0) {
    if (!cont(1) || !cont(2)) return bad;
    char32_t r = ((c0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    if (r < 0x800 || (r >= 0xD800 && r <= 0xDFFF)) return bad;
    return {r, 3, true};
  }
  if (c0 < 0xF5) {
    if (!cont(1) || !cont(2) || !cont(3)) return bad;
    char32_t r = ((c0 & 0x07) << 18) | ((p[1] & 0x3F) << 12) |
                 ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    if (r < 0x10000 || r > 0x10FFFF) return bad;
    return {r, 4, true};
  }
  return bad;
}

void AppendRune(std::string& out, char32_t r) {
  if (r < 0x80) {
    out.push_back(static_cast<char>(r));
  } else if (r < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (r >> 6)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else if (r < 0x10000) {
    if (r >= 0xD800 && r <= 0xDFFF) r = kReplacementChar;
    out.push_back(static_cast<char>(0xE0 | (r >> 12)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else if (r <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (r >> 18)));
    out.push_back(static_cast<char>(0x80 | ((r >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else {
    AppendRune(out, kReplacementChar);
  }
}

std::size_t RuneCount(std::string_view s) {
  std::size_t n = 0;
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    s.remove_prefix(c < 0x80 ? 1 : DecodeRune(s).width);
    ++n;
  }
  return n;
}

char32_t ToLowerRune(char32_t r) {
  if (r < 0x80) return (r >= 'A' && r <= 'Z') ? r + ('a' - 'A') : r;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(r)));
}

char32_t ToUpperRune(char32_t r) {
  if (r < 0x80) return (r >= 'a' && r <= 'z') ? r - ('a' - 'A') : r;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(r)));
}

std::string ToLower(std::string_view s) {
  if (IsAscii(s)) {
    std::string out(s);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return out;
  }
  return MapRunes(s, ToLowerRune);
}

std::string ToUpper(std::string_view s) {
  if (IsAscii(s)) {
    std::string out(s);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    }
    return out;
  }
  return MapRunes(s, ToUpperRune);
}

bool EqualFold(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    DecodedRune ra = DecodeRune(a);
    DecodedRune rb = DecodeRune(b);
    if (!ra.valid || !rb.valid) {
      // Invalid bytes only match themselves.
      if (ra.valid != rb.valid || a.substr(0, ra.width) != b.substr(0, rb.width))
        return false;
    } else if (ra.rune != rb.rune && ToLowerRune(ra.rune) != ToLowerRune(rb.rune) &&
               ToUpperRune(ra.rune) != ToUpperRune(rb.rune)) {
      return false;
    }
    a.remove_prefix(ra.width);
    b.remove_prefix(rb.width);
  }
  return a.empty() && b.empty();
}

bool IsSpace(char32_t r) {
  switch (r) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return r >= 0x2000 && r <= 0x200A;
  }
}

bool IsPrint(char32_t r) {
  if (r < 0x80) return r >= 0x20 && r < 0x7F;
  if (r > 0x10FFFF) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(r))) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT: case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC: case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO: case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD: case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE: case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF: case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM: case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK: case UTF8PROC_CATEGORY_SO:
      return true;
    default:
      return false;
  }
}

std::string_view TrimLeftSpace(std::string_view s) {
  while (!s.empty()) {
    DecodedRune d = DecodeRune(s);
    if (!d.valid || !IsSpace(d.rune)) break;
    s.remove_prefix(d.width);
  }
  return s;
}

std::string_view TrimRightSpace(std::string_view s) {
  while (!s.empty()) {
    unsigned char last = static_cast<unsigned char>(s.back());
    if (last < 0x80) {
      if (!IsSpace(last)) break;
      s.remove_suffix(1);
      continue;
    }
    // Find the start of the last code point (at most 4 bytes back).
    std::size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 &&
           (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
      --start;
    }
    DecodedRune d = DecodeRune(s.substr(start));
    if (!d.valid || start + d.width != s.size() || !IsSpace(d.rune)) break;
    s.remove_suffix(d.width);
  }
  return s;
}

std::string_view TrimSpace(std::string_view s) {
  return TrimRightSpace(TrimLeftSpace(s));
}

bool ValidUtf8(std::string_view s) {
  while (!s.empty()) {
    DecodedRune d = DecodeRune(s);
    if (!d.valid) return false;
    s.remove_prefix(d.width);
  }
  return true;
}

}  // namespace tavrik::unicode
