#include "tavrik/formats/internal/fold_key.h"

#include <cstdint>
#include <cstring>

#include "tavrik/base/unicode.h"

namespace tavrik::formats::internal {
namespace {

constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
constexpr std::uint64_t kHigh = kOnes * 0x80;

// The high bit of each byte of `w` that is 'A'..'Z' (for bytes below 0x80:
// b > 'A' - 1 and b < 'Z' + 1, each by an addition that cannot carry).
std::uint64_t UpperBytes(std::uint64_t w) {
  constexpr std::uint64_t kLow7 = kOnes * 0x7f;
  std::uint64_t low = w & kLow7;
  return (kOnes * (127 + ('Z' + 1)) - low) & ~w &
         (low + kOnes * (127 - ('A' - 1))) & kHigh;
}

}  // namespace

bool FoldKeyInPlace(std::string& key) {
  // Eight bytes at a time, the last word filled up with zero bytes: most
  // keys are short, lower-case ASCII and leave at the first test.
  bool ascii = true, upper = false;
  for (std::size_t i = 0; i < key.size(); i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, key.data() + i, key.size() - i < 8 ? key.size() - i : 8);
    ascii = ascii && (w & kHigh) == 0;
    upper = upper || UpperBytes(w) != 0;
  }
  if (ascii) {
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
