#include "tavrik/config/internal/keys.h"

#include "tavrik/base/unicode.h"

namespace tavrik::config::internal {

KeyPath::KeyPath(std::string_view key) : key_(key) {
  static_assert(kKeyDelim.size() == 1);
  const char* const text = key.data();
  const std::size_t n = key.size();
  // The common case first: up to eight segments, found eight bytes at a
  // time (the high bit of every delimiter byte of a word, the exact test
  // for a zero byte applied to the word xor delimiters), stored inline.
  constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
  constexpr std::uint64_t kLow7 = kOnes * 0x7f;
  constexpr std::uint64_t kDelims = kOnes * static_cast<unsigned char>('.');
  std::string_view* const out = inline_.at;
  std::size_t count = 0;
  std::size_t start = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t t = internal::Load64(text + i) ^ kDelims;
    std::uint64_t delims = ~(((t & kLow7) + kLow7) | t | kLow7);
    if constexpr (std::endian::native != std::endian::little) {
      delims = __builtin_bswap64(delims);
    }
    while (delims != 0) {
      const std::size_t end =
          i + static_cast<std::size_t>(std::countr_zero(delims)) / 8;
      if (count + 1 == kInline) [[unlikely]] {
        splitSlowly();
        return;
      }
      std::construct_at(&out[count++], text + start, end - start);
      start = end + 1;
      delims &= delims - 1;
    }
  }
  for (; i < n; ++i) {
    if (text[i] != kKeyDelim[0]) continue;
    if (count + 1 == kInline) [[unlikely]] {
      splitSlowly();
      return;
    }
    std::construct_at(&out[count++], text + start, i - start);
    start = i + 1;
  }
  std::construct_at(&out[count++], text + start, n - start);
  size_ = count;
}

void KeyPath::splitSlowly() {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = key_.find(kKeyDelim, start);
    if (end == std::string_view::npos) {
      overflow_.push_back(key_.substr(start));
      break;
    }
    overflow_.push_back(key_.substr(start, end - start));
    start = end + 1;
  }
  size_ = overflow_.size();
}

KeyPath::KeyPath(const KeyPath& other) = default;
KeyPath& KeyPath::operator=(const KeyPath& other) = default;

std::string JoinPath(std::span<const std::string_view> path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out.append(kKeyDelim);
    out.append(path[i]);
  }
  return out;
}

std::string FoldKey(std::string_view key) { return unicode::ToLower(key); }

bool NeedsFolding(std::string_view key) {
  // Eight bytes at a time: any byte with the high bit set, or any byte
  // between 'A' and 'Z' (the test for a byte b with m < b < n, valid for
  // bytes below 0x80).
  constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
  constexpr std::uint64_t kHigh = kOnes * 0x80;
  constexpr std::uint64_t kLow7 = kOnes * 0x7f;
  constexpr std::uint64_t kBelow = kOnes * (127 + ('Z' + 1));
  constexpr std::uint64_t kAbove = kOnes * (127 - ('A' - 1));
  std::size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, key.data() + i, 8);
    if ((w & kHigh) != 0) return true;
    if (((kBelow - (w & kLow7)) & ~w & ((w & kLow7) + kAbove) & kHigh) != 0) {
      return true;
    }
  }
  for (; i < key.size(); ++i) {
    auto b = static_cast<unsigned char>(key[i]);
    if (b >= 0x80 || (b >= 'A' && b <= 'Z')) return true;
  }
  return false;
}
std::string_view FoldKeyInto(std::string_view key, std::string& buffer) {
  if (!NeedsFolding(key)) return key;
  buffer = FoldKey(key);
  return buffer;
}

}  // namespace tavrik::config::internal
