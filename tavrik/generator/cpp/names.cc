/*
 * Checks and converts names that go into C++ source. The two checks are independent:
 * IsCppIdentifier looks only at the characters, so it accepts "class", and a caller that needs a
 * usable name must ask IsCppKeyword as well. AppIdentifier replaces characters but does not check
 * the result, so "2-do" gives "2_do", which IsCppIdentifier still refuses.
 */
#include "tavrik/generator/cpp/names.h"

#include <algorithm>
#include <array>

namespace tavrik::generator::cpp {

bool IsCppIdentifier(std::string_view name) {
  // The empty test has to come first: an empty view has no name[0], and all_of below would accept
  // it.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '_';
  });
}

bool IsCppKeyword(std::string_view name) {
  // Sorted, for the binary search.
  static constexpr std::array<std::string_view, 92> kKeywords = {
      "alignas",       "alignof",     "and",
      "and_eq",        "asm",         "auto",
      "bitand",        "bitor",       "bool",
      "break",         "case",        "catch",
      "char",          "char16_t",    "char32_t",
      "char8_t",       "class",       "co_await",
      "co_return",     "co_yield",    "compl",
      "concept",       "const",       "const_cast",
      "consteval",     "constexpr",   "constinit",
      "continue",      "decltype",    "default",
      "delete",        "do",          "double",
      "dynamic_cast",  "else",        "enum",
      "explicit",      "export",      "extern",
      "false",         "float",       "for",
      "friend",        "goto",        "if",
      "inline",        "int",         "long",
      "mutable",       "namespace",   "new",
      "noexcept",      "not",         "not_eq",
      "nullptr",       "operator",    "or",
      "or_eq",         "private",     "protected",
      "public",        "register",    "reinterpret_cast",
      "requires",      "return",      "short",
      "signed",        "sizeof",      "static",
      "static_assert", "static_cast", "struct",
      "switch",        "template",    "this",
      "thread_local",  "throw",       "true",
      "try",           "typedef",     "typeid",
      "typename",      "union",       "unsigned",
      "using",         "virtual",     "void",
      "volatile",      "wchar_t",     "while",
      "xor",           "xor_eq"};
  // The search compares bytes, so a new entry must keep byte order: "_" sorts before lower-case
  // letters ("and_eq" before "asm") and "char16_t" before "char8_t". The array size must grow with
  // the table.
  return std::binary_search(kKeywords.begin(), kKeywords.end(), name);
}

// Different names can meet: "a-b" and "a.b" both give "a_b".
std::string AppIdentifier(std::string_view appName) {
  std::string id(appName);
  std::replace_if(
      id.begin(), id.end(), [](char c) { return c == '-' || c == '.'; }, '_');
  return id;
}

}  // namespace tavrik::generator::cpp
