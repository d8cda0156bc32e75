// A key lower-cased for a lookup, on the stack when it is short and ASCII.
#ifndef TAVRIK_CONFIG_INTERNAL_FOLDED_KEY_H_
#define TAVRIK_CONFIG_INTERNAL_FOLDED_KEY_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tavrik/config/internal/keys.h"

namespace tavrik::config::internal {

class FoldedKey {
 public:
  explicit FoldedKey(std::string_view key)
      : FoldedKey(key, NeedsFolding(key)) {}
  // With what NeedsFolding(key) gives, when that is known already.
  FoldedKey(std::string_view key, bool foldable) {
    if (!foldable) {
      view_ = key;
    } else if (key.size() <= kSmall && LowerAscii(key, small_)) {
      view_ = std::string_view(small_, key.size());
    } else {
      heap_ = FoldKey(key);
      view_ = heap_;
    }
  }
  FoldedKey(const FoldedKey&) = delete;
  FoldedKey& operator=(const FoldedKey&) = delete;

  std::string_view view() const { return view_; }

 private:
  static constexpr std::size_t kSmall = 128;

  // Writes `s` lower-cased to `out`, eight bytes at a time; false when `s`
  // is not ASCII (Unicode lower-casing may then change its length).
  static bool LowerAscii(std::string_view s, char* out) {
    constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
    constexpr std::uint64_t kHigh = kOnes * 0x80;
    // Added to an ASCII byte, these set its high bit when the byte is at
    // least 'A', or above 'Z' (no carry reaches the next byte).
    constexpr std::uint64_t kFromA = kOnes * (0x80 - 'A');
    constexpr std::uint64_t kAfterZ = kOnes * (0x80 - ('Z' + 1));
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      if ((w & kHigh) != 0) return false;
      // 0x20, the case bit, in every capital's byte.
      w |= ((w + kFromA) & ~(w + kAfterZ) & kHigh) >> 2;
      std::memcpy(out + i, &w, 8);
    }
    for (; i < s.size(); ++i) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b >= 0x80) return false;
      out[i] = static_cast<char>(
          static_cast<unsigned>(b - 'A') < 26u ? b + ('a' - 'A') : b);
    }
    return true;
  }

  std::string_view view_;
  char small_[kSmall];
  std::string heap_;
};

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_FOLDED_KEY_H_
