/*
 * Adds entries to the lookup cache and rebuilds its slots as it grows; the deque never moves an
 * entry when one is added at the end, so slots can point at them.
 */
#include "tavrik/config/internal/lookup_cache.h"

namespace tavrik::config::internal {
LookupCache::Entry& LookupCache::Insert(std::string_view key,
                                        std::uint64_t hash) {
  if (entries_.size() >= kMostEntries) Clear();
  // After the clearing, which leaves no slots, and before the entry is added, or Grow would place
  // it too. With 16 slots, the ninth key doubles the table.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  entries_.emplace_back();
  Entry& entry = entries_.back();
  entry.SetKey(key);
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
    const std::uint64_t hash = HashKey(entry.key());
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (grown[i].entry != nullptr) i = (i + 1) & mask;
    grown[i] = {static_cast<std::uint32_t>(hash >> 32), &entry};
  }
  slots_ = std::move(grown);
}

}  // namespace tavrik::config::internal
