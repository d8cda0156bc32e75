// The lookup cache: plans by lower-case key, each valid for the generation
// of the registry it was resolved in. Open addressing over a table of
// 32-bit hash fragments and entries; entries stay where they are until the
// cache is cleared.
#ifndef TAVRIK_CONFIG_INTERNAL_LOOKUP_CACHE_H_
#define TAVRIK_CONFIG_INTERNAL_LOOKUP_CACHE_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/config/internal/resolver.h"

namespace tavrik::config::internal {

// A hash of the key's bytes.
std::uint64_t HashKey(std::string_view key);
// HashKey, and in the same pass whether lower-casing could change the key
// (an ASCII capital or any byte above 0x7f): then `foldable` is set and the
// hash is of no use.
std::uint64_t HashKey(std::string_view key, bool& foldable);

class LookupCache {
 public:
  struct Entry {
    std::string key;
    std::uint64_t generation = 0;
    std::uint64_t sharedEdits = 0;
    Plan plan;
  };

  // At most this many keys; one more clears the cache.
  static constexpr std::size_t kMostEntries = std::size_t{1} << 16;

  // The entry of the key, or null.
  Entry* Find(std::string_view key, std::uint64_t hash) {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;;
         i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.entry == nullptr) return nullptr;
      if (slot.tag == tag && KeyEqual(slot.entry->key, key)) return slot.entry;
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
