// The flags of a set by key: the entries side by side in one array, each
// holding its key text (short keys need no allocation of their own), and,
// once the set is more than a handful, an open-addressing table of
// positions in it. Filing a flag costs no node of its own, growing the
// table moves no keys, and a failed lookup, which merging flag sets does
// for nearly every flag, stops within a few slots.
#ifndef TAVRIK_FLAGS_INTERNAL_FLAG_INDEX_H_
#define TAVRIK_FLAGS_INTERNAL_FLAG_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrik/base/export.h"

namespace tavrik::flags {
struct Flag;
}

namespace tavrik::flags::internal {

class TAVRIK_EXPORT FlagIndex {
 public:
  struct Entry {
    std::string key;
    Flag* flag = nullptr;
  };

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // The flag filed under `key`, or null.
  Flag* Find(std::string_view key) const;
  // Files `flag` under `key` unless the key is taken. Returns the entry of
  // the key (valid until the next change) and whether it was filed.
  std::pair<Entry*, bool> TryEmplace(std::string_view key, Flag* flag);
  // Files `flag` under `key`, replacing what the key held; true when the
  // key was new.
  bool InsertOrAssign(std::string_view key, Flag* flag);
  // Removes `key` when it holds `flag`.
  void EraseIfHolds(std::string_view key, const Flag* flag);

  // Calls fn(const Entry&) for every entry, in no particular order.
  template <typename Fn>
  void ForEach(Fn&& fn) const {
    for (const Stored& stored : entries_) fn(stored.entry);
  }

 private:
  struct Stored {
    Entry entry;
    // The key's hash, once the table is in use.
    std::size_t hash = 0;
  };

  // Sets this small are searched without a table.
  static constexpr std::size_t kLinear = 8;
  static constexpr std::size_t kMissing = static_cast<std::size_t>(-1);

  static std::size_t HashOf(std::string_view key);
  // Without the table: the position of `key` in entries_, or kMissing.
  std::size_t LinearPosition(std::string_view key) const;
  // The table slot holding `key`, or the empty slot where it would go.
  std::size_t Probe(std::string_view key, std::size_t hash) const;
  // The table slot holding entry `position`.
  std::size_t SlotOf(std::size_t position) const;
  // Makes room for one more entry; true when it (re)built the table.
  bool Reserve();

  std::vector<Stored> entries_;
  // Empty while there are at most kLinear entries; then a power of two in
  // size, at most half full: 0 for an empty slot, else the position of an
  // entry plus one.
  std::vector<std::uint32_t> table_;
};

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_FLAG_INDEX_H_
