// Text helpers shared by the list-valued flag types.
#ifndef TAVRIK_FLAGS_INTERNAL_LISTS_H_
#define TAVRIK_FLAGS_INTERNAL_LISTS_H_

#include <string>
#include <string_view>
#include <vector>

namespace tavrik::flags::internal {

// `text` split at every comma; the empty text is one empty item.
inline std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> items;
  while (true) {
    const std::size_t comma = text.find(',');
    items.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return items;
}

// `text` without every leading and trailing '[' and ']'.
inline std::string_view TrimBrackets(std::string_view text) {
  const std::size_t start = text.find_first_not_of("[]");
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of("[]");
  return text.substr(start, end - start + 1);
}

// `text` without any double quote, single quote or back quote.
inline std::string WithoutQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '"' && c != '\'' && c != '`') out.push_back(c);
  }
  return out;
}

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_LISTS_H_
