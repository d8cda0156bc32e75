#include "tavrik/config/internal/lookup_cache.h"

#include <cstring>

namespace tavrik::config::internal {
namespace {

constexpr std::uint64_t kSeed0 = 0x9e3779b97f4a7c15ull;
constexpr std::uint64_t kSeed1 = 0xbf58476d1ce4e5b9ull;
__extension__ using Wide = unsigned __int128;

std::uint64_t Load(const char* p, std::size_t n) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, n);
  return word;
}

// Both halves of the 128-bit product, folded: every input bit reaches
// every output bit.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^
         static_cast<std::uint64_t>(product >> 64);
}

// The bytes of a key of up to 16 bytes as two words that together cover
// every byte.
void Words(const char* p, std::size_t n, std::uint64_t& a, std::uint64_t& b) {
  if (n >= 8) {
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

template <bool kCheck>
std::uint64_t Hash(std::string_view key, bool& foldable) {
  constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
  constexpr std::uint64_t kHigh = kOnes * 0x80;
  // Added to an ASCII byte, these set its high bit when the byte is at
  // least 'A', or above 'Z' (no carry reaches the next byte).
  constexpr std::uint64_t kFromA = kOnes * (0x80 - 'A');
  constexpr std::uint64_t kAfterZ = kOnes * (0x80 - ('Z' + 1));
  std::uint64_t odd = 0;
  auto check = [&](std::uint64_t w) {
    if constexpr (kCheck) odd |= (w | ((w + kFromA) & ~(w + kAfterZ))) & kHigh;
  };
  const char* p = key.data();
  std::size_t n = key.size();
  std::uint64_t h = kSeed0 ^ n;
  // 16 bytes at a time; the last (up to) 16 bytes below.
  for (; n > 16; n -= 16, p += 16) {
    const std::uint64_t a = Load(p, 8);
    const std::uint64_t b = Load(p + 8, 8);
    check(a);
    check(b);
    h = Mix(a ^ kSeed1, b ^ h);
  }
  std::uint64_t a, b;
  Words(p, n, a, b);
  check(a);
  check(b);
  if constexpr (kCheck) foldable = odd != 0;
  return Mix(Mix(a ^ kSeed1, b ^ h), kSeed0 ^ key.size());
}

}  // namespace

std::uint64_t HashKey(std::string_view key) {
  bool unused = false;
  return Hash<false>(key, unused);
}

std::uint64_t HashKey(std::string_view key, bool& foldable) {
  return Hash<true>(key, foldable);
}

LookupCache::Entry& LookupCache::Insert(std::string_view key,
                                        std::uint64_t hash) {
  if (entries_.size() >= kMostEntries) Clear();
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  entries_.emplace_back();
  Entry& entry = entries_.back();
  entry.key.assign(key);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>(hash) & mask;
  while (slots_[i].entry != nullptr) i = (i + 1) & mask;
  slots_[i] = {static_cast<std::uint32_t>(hash >> 32), &entry};
  return entry;
}

void LookupCache::Grow() {
  std::vector<Slot> grown(slots_.empty() ? 16 : slots_.size() * 2);
  const std::size_t mask = grown.size() - 1;
  for (Entry& entry : entries_) {
    const std::uint64_t hash = HashKey(entry.key);
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (grown[i].entry != nullptr) i = (i + 1) & mask;
    grown[i] = {static_cast<std::uint32_t>(hash >> 32), &entry};
  }
  slots_ = std::move(grown);
}

}  // namespace tavrik::config::internal
