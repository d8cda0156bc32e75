#include "tavrik/formats/internal/fold_key.h"

#include "tavrik/base/unicode.h"

namespace tavrik::formats::internal {

bool FoldKeyInPlace(std::string& key) {
  // One pass without branches that the compiler can widen: most keys are
  // short lower-case ASCII and need nothing.
  unsigned high = 0;
  bool upper = false;
  for (char ch : key) {
    auto c = static_cast<unsigned char>(ch);
    high |= c;
    upper |= static_cast<unsigned char>(c - 'A') < 26;
  }
  if (high < 0x80) {
    if (!upper) return false;
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return true;
  }
  std::string folded = unicode::ToLower(key);
  if (folded == key) return false;
  key = std::move(folded);
  return true;
}

}  // namespace tavrik::formats::internal
