/*
 * Builds the result in one pass from left to right, trying the pairs at each position and copying
 * a byte when none fits.
 */
#include "tavrik/config/util.h"

namespace tavrik::config {

std::string Replacer::Replace(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (true) {
    bool matched = false;
    for (const auto& [from, to] : pairs_) {
      if (text.substr(i).starts_with(from)) {
        out.append(to);
        if (from.empty()) {
          if (i < text.size()) out.push_back(text[i]);
          ++i;
        } else {
          i += from.size();
        }
        matched = true;
        break;
      }
    }
    if (!matched) {
      if (i >= text.size()) break;
      out.push_back(text[i++]);
    } else if (i > text.size()) {
      // An empty old text also matches at the end and moves i past it, where substr would throw.
      break;
    }
  }
  return out;
}

}  // namespace tavrik::config
