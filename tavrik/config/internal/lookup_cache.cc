#include "tavrik/config/internal/lookup_cache.h"

#include <cstring>

namespace tavrik::config::internal {
namespace {

constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;

std::uint64_t Load(const char* p, std::size_t n) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, n);
  return word;
}

std::uint64_t MixWord(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * kMultiplier;
  return h ^ (h >> 29);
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
  auto word = [&](std::uint64_t w) {
    if constexpr (kCheck) odd |= (w | ((w + kFromA) & ~(w + kAfterZ))) & kHigh;
    return w;
  };
  const char* p = key.data();
  const std::size_t n = key.size();
  std::uint64_t h = n * kMultiplier;
  if (n >= 8) {
    // Whole words, the last one overlapping the one before it.
    std::size_t i = 0;
    for (; i + 8 < n; i += 8) h = MixWord(h, word(Load(p + i, 8)));
    h = MixWord(h, word(Load(p + n - 8, 8)));
  } else {
    h = MixWord(h, word(Load(p, n)));
  }
  if constexpr (kCheck) foldable = odd != 0;
  h *= kMultiplier;
  return h ^ (h >> 32);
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
