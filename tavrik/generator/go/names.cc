/*
 * Decides which names can stand in Go source. IsGoIdentifier decodes the name rune by rune and
 * classifies each with IsLetter and IsDigit, which ask utf8proc only beyond ASCII. Keywords such
 * as "func" pass that test, so IsGoKeyword is a separate question.
 */
#include "tavrik/generator/go/names.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>

#include "tavrik/base/unicode.h"

namespace tavrik::generator::go {
namespace {

bool IsLetter(char32_t r) {
  if (r < 0x80) {
    return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z') || r == '_';
  }
  // These five categories are the Unicode letters; marks and letter numbers are refused.
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(r))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

bool IsDigit(char32_t r) {
  if (r < 0x80) return r >= '0' && r <= '9';
  return utf8proc_category(static_cast<utf8proc_int32_t>(r)) ==
         UTF8PROC_CATEGORY_ND;
}

}  // namespace

bool IsGoIdentifier(std::string_view name) {
  if (name.empty()) return false;
  bool first = true;
  while (!name.empty()) {
    unicode::DecodedRune r = unicode::DecodeRune(name);
    if (!r.valid) return false;
    // A digit counts only after the first rune: "é1" passes, "1é" does not.
    if (!IsLetter(r.rune) && (first || !IsDigit(r.rune))) return false;
    first = false;
    name.remove_prefix(static_cast<std::size_t>(r.width));
  }
  return true;
}

bool IsGoKeyword(std::string_view name) {
  static constexpr std::array<std::string_view, 25> kKeywords = {
      "break",     "case",   "chan",    "const",       "continue",
      "default",   "defer",  "else",    "fallthrough", "for",
      "func",      "go",     "goto",    "if",          "import",
      "interface", "map",    "package", "range",       "return",
      "select",    "struct", "switch",  "type",        "var"};
  // A linear search, so the table needs no particular order.
  return std::find(kKeywords.begin(), kKeywords.end(), name) != kKeywords.end();
}

}  // namespace tavrik::generator::go
