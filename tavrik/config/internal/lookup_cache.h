// The lookup cache: plans by lower-case key, each valid for the generation
// of the registry it was resolved in. Open addressing over a table of
// 32-bit hash fragments and entries; entries stay where they are until the
// cache is cleared.
#ifndef TAVRIK_CONFIG_INTERNAL_LOOKUP_CACHE_H_
#define TAVRIK_CONFIG_INTERNAL_LOOKUP_CACHE_H_

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/config/internal/resolver.h"

namespace tavrik::config::internal {

namespace hash_key {

inline constexpr std::uint64_t kSeed0 = 0x9e3779b97f4a7c15ull;
inline constexpr std::uint64_t kSeed1 = 0xbf58476d1ce4e5b9ull;
__extension__ using Wide = unsigned __int128;

inline std::uint64_t Load(const char* p, std::size_t n) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, n);
  return word;
}

// Both halves of the 128-bit product, folded: every input bit reaches
// every output bit.
inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^
         static_cast<std::uint64_t>(product >> 64);
}

// The bytes of a key of up to 16 bytes as two words that together cover
// every byte.
[[gnu::always_inline]] inline void Words(const char* p, std::size_t n,
                                         std::uint64_t& a, std::uint64_t& b) {
  if (n >= 8) [[likely]] {
    a = Load(p, 8);
    b = Load(p + n - 8, 8);
  } else if (n >= 4) {
    a = Load(p, 4);
    b = Load(p + n - 4, 4);
  } else if (n > 0) {
    const auto byte = [p](std::size_t i) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
    };
    a = byte(0) << 16 | byte(n / 2) << 8 | byte(n - 1);
    b = 0;
  } else {
    a = b = 0;
  }
}

// The high bit of every byte of `w` that lower-casing could change: an
// ASCII capital, or any byte above 0x7f.
inline std::uint64_t Foldable(std::uint64_t w) {
  constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
  constexpr std::uint64_t kHigh = kOnes * 0x80;
  // Added to an ASCII byte, these set its high bit when the byte is at
  // least 'A', or above 'Z' (no carry reaches the next byte).
  constexpr std::uint64_t kFromA = kOnes * (0x80 - 'A');
  constexpr std::uint64_t kAfterZ = kOnes * (0x80 - ('Z' + 1));
  return (w | ((w + kFromA) & ~(w + kAfterZ))) & kHigh;
}

// Keys longer than 16 bytes: 16 bytes at a time, then the last (up to) 16
// bytes. Out of line, so that the short keys' path needs few registers.
template <bool kCheck>
[[gnu::noinline]] std::uint64_t HashLong(const char* p, std::size_t n,
                                         bool& foldable) {
  std::uint64_t h = kSeed0 ^ n;
  std::uint64_t odd = 0;
  for (; n > 16; n -= 16, p += 16) {
    const std::uint64_t a = Load(p, 8);
    const std::uint64_t b = Load(p + 8, 8);
    if constexpr (kCheck) odd |= Foldable(a) | Foldable(b);
    h = Mix(a ^ kSeed1, b ^ h);
  }
  std::uint64_t a, b;
  Words(p, n, a, b);
  if constexpr (kCheck) foldable = (odd | Foldable(a) | Foldable(b)) != 0;
  return Mix(a ^ kSeed1, b ^ h);
}

template <bool kCheck>
[[gnu::always_inline]] inline std::uint64_t Hash(std::string_view key,
                                                 bool& foldable) {
  const char* p = key.data();
  const std::size_t n = key.size();
  if (n > 16) [[unlikely]] {
    return HashLong<kCheck>(p, n, foldable);
  }
  std::uint64_t a, b;
  Words(p, n, a, b);
  if constexpr (kCheck) foldable = (Foldable(a) | Foldable(b)) != 0;
  return Mix(a ^ kSeed1, b ^ (kSeed0 ^ n));
}

}  // namespace hash_key

// A hash of the key's bytes.
[[gnu::always_inline]] inline std::uint64_t HashKey(std::string_view key) {
  bool unused = false;
  return hash_key::Hash<false>(key, unused);
}
// HashKey, and in the same pass whether lower-casing could change the key:
// then `foldable` is set and the hash is of no use.
[[gnu::always_inline]] inline std::uint64_t HashKey(std::string_view key,
                                                    bool& foldable) {
  return hash_key::Hash<true>(key, foldable);
}

class LookupCache {
 public:
  class Entry {
   public:
    // Short keys are held in the entry itself: comparing a key found costs
    // no further load.
    std::string_view key() const {
      return size_ <= kInline ? std::string_view(inline_, size_)
                              : std::string_view(long_);
    }
    void SetKey(std::string_view key) {
      size_ = key.size();
      if (size_ <= kInline) {
        std::memcpy(inline_, key.data(), size_);
      } else {
        long_.assign(key);
      }
    }

    std::uint64_t generation = 0;
    std::uint64_t sharedEdits = 0;
    Plan plan;

   private:
    static constexpr std::size_t kInline = 40;
    std::size_t size_ = 0;
    char inline_[kInline];
    std::string long_;
  };

  // At most this many keys; one more clears the cache.
  static constexpr std::size_t kMostEntries = std::size_t{1} << 16;

  // The entry of the key, or null.
  [[gnu::always_inline]] Entry* Find(std::string_view key, std::uint64_t hash) {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;;
         i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.entry == nullptr) return nullptr;
      if (slot.tag == tag && KeyEqual(slot.entry->key(), key)) {
        return slot.entry;
      }
    }
  }

  // A new entry for a key that Find did not find.
  Entry& Insert(std::string_view key, std::uint64_t hash);

  void Clear() {
    slots_.clear();
    entries_.clear();
  }

 private:
  struct Slot {
    std::uint32_t tag = 0;
    Entry* entry = nullptr;  // null for an empty slot
  };

  void Grow();

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::deque<Entry> entries_;
};

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_LOOKUP_CACHE_H_
