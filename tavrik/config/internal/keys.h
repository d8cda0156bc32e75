// Keys: paths of segments joined by ".", their lower-casing, and the inline
// comparisons the registry searches its maps with.
#ifndef TAVRIK_CONFIG_INTERNAL_KEYS_H_
#define TAVRIK_CONFIG_INTERNAL_KEYS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::config::internal {

// The delimiter of key paths.
inline constexpr std::string_view kKeyDelim = ".";

// The segments of a key: views into the key text, which must outlive this.
// "a.b.c" has three segments, "" one empty segment, "a..b" an empty middle
// one. Up to eight segments are held without allocating.
class KeyPath {
 public:
  explicit KeyPath(std::string_view key);
  KeyPath(const KeyPath& other);
  KeyPath& operator=(const KeyPath& other);

  std::string_view key() const { return key_; }
  std::size_t size() const { return size_; }
  bool nested() const { return size_ > 1; }
  std::string_view operator[](std::size_t i) const { return segments()[i]; }
  std::span<const std::string_view> segments() const {
    return {size_ <= kInline ? inline_.at : overflow_.data(), size_};
  }
  // The first `count` segments joined with ".": a prefix of key().
  std::string_view Prefix(std::size_t count) const {
    if (count == 0) return key_.substr(0, 0);
    std::string_view last = (*this)[count - 1];
    return std::string_view(
        key_.data(),
        static_cast<std::size_t>(last.data() - key_.data()) + last.size());
  }

 private:
  static constexpr std::size_t kInline = 8;
  // Fills overflow_ when the key has more than kInline segments.
  void splitSlowly();

  std::string_view key_;
  std::size_t size_ = 0;
  // Left uninitialised: only the first size_ entries are ever read.
  union InlineSegments {
    InlineSegments() {}
    std::string_view at[kInline];
  };
  InlineSegments inline_;
  std::vector<std::string_view> overflow_;
};

// A key to search the registry's maps with (their keys are std::strings,
// compared with std::less<>): the same order as std::string's, compared
// inline eight bytes at a time instead of through a library call for every
// node visited. Keys are short, so the call was most of the cost.
//
//   m.find(MapKey{"port"})
struct MapKey {
  std::string_view text;
};

// The bytes at `p` as a number; Ordered turns two such numbers that differ
// into the order of their bytes (the first byte is the most significant).
inline std::uint64_t Load64(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline std::uint32_t Load32(const char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
template <typename Word>
inline bool WordLess(Word x, Word y) {
  if constexpr (std::endian::native == std::endian::little) {
    if constexpr (sizeof(Word) == 8) {
      return __builtin_bswap64(x) < __builtin_bswap64(y);
    } else {
      return __builtin_bswap32(x) < __builtin_bswap32(y);
    }
  } else {
    return x < y;
  }
}

// True when `a` sorts before `b`, in std::string's order (bytes unsigned).
// The common first bytes are compared in words, the last word overlapping
// the one before when the length is no multiple of its size (the overlapped
// bytes are equal by then); words are put in byte order only when they
// differ.
//
// KeyLessInline is the same, always inlined: for the few searches where the
// call costs more than the code it saves; inlined into every search it makes
// the others slower.
[[gnu::always_inline]] inline bool KeyLessInline(std::string_view a,
                                                 std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      const std::uint64_t x = internal::Load64(p + i);
      const std::uint64_t y = internal::Load64(q + i);
      if (x != y) return internal::WordLess(x, y);
    }
    if (i < n) {
      const std::uint64_t x = internal::Load64(p + n - 8);
      const std::uint64_t y = internal::Load64(q + n - 8);
      if (x != y) return internal::WordLess(x, y);
    }
  } else if (n >= 4) {
    const std::uint32_t x = internal::Load32(p);
    const std::uint32_t y = internal::Load32(q);
    if (x != y) return internal::WordLess(x, y);
    const std::uint32_t xe = internal::Load32(p + n - 4);
    const std::uint32_t ye = internal::Load32(q + n - 4);
    if (xe != ye) return internal::WordLess(xe, ye);
  } else if (n > 0) {
    // One to three bytes: the first, the middle and the last, in order.
    auto three = [n](const char* s) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0]))
                 << 16 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(s[n / 2]))
                 << 8 |
             static_cast<unsigned char>(s[n - 1]);
    };
    const std::uint32_t x = three(p);
    const std::uint32_t y = three(q);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}
inline bool KeyLess(std::string_view a, std::string_view b) {
  return KeyLessInline(a, b);
}

// The position of the first delimiter in `key`, or its size when it has
// none; eight bytes at a time.
inline std::size_t FindDelim(std::string_view key) {
  constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
  constexpr std::uint64_t kLow7 = kOnes * 0x7f;
  constexpr std::uint64_t kDelims = kOnes * static_cast<unsigned char>('.');
  const std::size_t n = key.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t t = internal::Load64(key.data() + i) ^ kDelims;
    const std::uint64_t delims = ~(((t & kLow7) + kLow7) | t | kLow7);
    if (delims != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return i + static_cast<std::size_t>(std::countr_zero(delims)) / 8;
      } else {
        return i + static_cast<std::size_t>(std::countl_zero(delims)) / 8;
      }
    }
  }
  while (i < n && key[i] != kKeyDelim[0]) ++i;
  return i;
}

// True when `a` and `b` hold the same bytes, compared inline in words like
// KeyLess (a library call costs more than the short keys themselves).
[[gnu::always_inline]] inline bool KeyEqual(std::string_view a,
                                            std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {
    // The first and the last eight bytes, which overlap below 16 bytes;
    // longer keys compare the words between them too.
    if (internal::Load64(p) != internal::Load64(q) ||
        internal::Load64(p + n - 8) != internal::Load64(q + n - 8)) {
      return false;
    }
    for (std::size_t i = 8; i + 8 < n; i += 8) {
      if (internal::Load64(p + i) != internal::Load64(q + i)) return false;
    }
    return true;
  }
  if (n >= 4) {
    return internal::Load32(p) == internal::Load32(q) &&
           internal::Load32(p + n - 4) == internal::Load32(q + n - 4);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != q[i]) return false;
  }
  return true;
}

inline bool operator<(const std::string& a, MapKey b) {
  return KeyLess(a, b.text);
}
inline bool operator<(MapKey a, const std::string& b) {
  return KeyLess(a.text, b);
}

// The segments of `path` joined with ".".
std::string JoinPath(std::span<const std::string_view> path);

// Unicode lower-casing of a key.
std::string FoldKey(std::string_view key);
// True when lower-casing could change `key` (an ASCII capital or any
// non-ASCII byte).
bool NeedsFolding(std::string_view key);
// `key` lower-cased without copying: `key` itself when it has nothing to
// fold, otherwise its folded text, kept in `buffer`.
std::string_view FoldKeyInto(std::string_view key, std::string& buffer);

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_KEYS_H_
