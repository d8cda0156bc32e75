// Up to kLinear entries the array alone is searched, comparing keys, and no
// key is hashed; beyond, linear probing over a power-of-two table kept at
// most half full, where removal shifts the slots behind the gap back, so no
// tombstones remain. Removal moves the last entry into the removed one's
// place.
#include "tavrik/flags/internal/flag_index.h"

#include <functional>

namespace tavrik::flags::internal {

std::size_t FlagIndex::HashOf(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

std::size_t FlagIndex::LinearPosition(std::string_view key) const {
  for (std::size_t p = 0; p < entries_.size(); ++p) {
    if (entries_[p].entry.key == key) return p;
  }
  return kMissing;
}

std::size_t FlagIndex::Probe(std::string_view key, std::size_t hash) const {
  const std::size_t mask = table_.size() - 1;
  std::size_t i = hash & mask;
  while (table_[i] != 0) {
    const Stored& stored = entries_[table_[i] - 1];
    if (stored.hash == hash && stored.entry.key == key) break;
    i = (i + 1) & mask;
  }
  return i;
}

std::size_t FlagIndex::SlotOf(std::size_t position) const {
  const std::size_t mask = table_.size() - 1;
  std::size_t i = entries_[position].hash & mask;
  while (table_[i] != position + 1) i = (i + 1) & mask;
  return i;
}

Flag* FlagIndex::Find(std::string_view key) const {
  if (table_.empty()) {
    const std::size_t p = LinearPosition(key);
    return p != kMissing ? entries_[p].entry.flag : nullptr;
  }
  const std::uint32_t at = table_[Probe(key, HashOf(key))];
  return at != 0 ? entries_[at - 1].entry.flag : nullptr;
}

bool FlagIndex::Reserve() {
  if (entries_.empty()) entries_.reserve(kLinear);
  const std::size_t wanted = entries_.size() + 1;
  if (wanted <= kLinear || wanted * 2 <= table_.size()) return false;
  const bool first = table_.empty();
  table_.assign(first ? 4 * kLinear : table_.size() * 2, 0);
  const std::size_t mask = table_.size() - 1;
  for (std::size_t p = 0; p < entries_.size(); ++p) {
    // Keys filed without the table are hashed now.
    if (first) entries_[p].hash = HashOf(entries_[p].entry.key);
    std::size_t i = entries_[p].hash & mask;
    while (table_[i] != 0) i = (i + 1) & mask;
    table_[i] = static_cast<std::uint32_t>(p + 1);
  }
  return true;
}

std::pair<FlagIndex::Entry*, bool> FlagIndex::TryEmplace(std::string_view key,
                                                         Flag* flag) {
  std::size_t hash = 0;
  std::size_t slot = 0;
  if (table_.empty()) {
    if (const std::size_t p = LinearPosition(key); p != kMissing) {
      return {&entries_[p].entry, false};
    }
  } else {
    hash = HashOf(key);
    slot = Probe(key, hash);
    if (table_[slot] != 0) return {&entries_[table_[slot] - 1].entry, false};
  }
  if (Reserve()) {
    hash = HashOf(key);
    slot = Probe(key, hash);
  }
  Stored& stored = entries_.emplace_back();
  stored.entry.key = key;
  stored.entry.flag = flag;
  stored.hash = hash;
  if (!table_.empty()) {
    table_[slot] = static_cast<std::uint32_t>(entries_.size());
  }
  return {&stored.entry, true};
}

bool FlagIndex::InsertOrAssign(std::string_view key, Flag* flag) {
  auto [entry, inserted] = TryEmplace(key, flag);
  entry->flag = flag;
  return inserted;
}

void FlagIndex::EraseIfHolds(std::string_view key, const Flag* flag) {
  std::size_t position = kMissing;
  if (table_.empty()) {
    position = LinearPosition(key);
    if (position == kMissing || entries_[position].entry.flag != flag) return;
  } else {
    std::size_t gap = Probe(key, HashOf(key));
    if (table_[gap] == 0) return;
    position = table_[gap] - 1;
    if (entries_[position].entry.flag != flag) return;
    // Slots after the gap move into it when their home slot does not lie
    // between the gap and them, so that every probe still finds them.
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = (gap + 1) & mask; table_[i] != 0; i = (i + 1) & mask) {
      const std::size_t home = entries_[table_[i] - 1].hash & mask;
      const bool homeAfterGap =
          gap < i ? (home > gap && home <= i) : (home > gap || home <= i);
      if (homeAfterGap) continue;
      table_[gap] = table_[i];
      gap = i;
    }
    table_[gap] = 0;
  }
  // The last entry fills the hole in the array.
  const std::size_t last = entries_.size() - 1;
  if (position != last) {
    if (!table_.empty()) {
      table_[SlotOf(last)] = static_cast<std::uint32_t>(position + 1);
    }
    entries_[position] = std::move(entries_[last]);
  }
  entries_.pop_back();
}

}  // namespace tavrik::flags::internal
