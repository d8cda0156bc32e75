#include "tavrik/flags/internal/flag_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tavrik/flags/flag.h"

namespace tavrik::flags::internal {
namespace {

// Random insertions, replacements and removals over a small key space (so
// that probe runs collide, wrap around and get removed from the middle),
// checked against a std::map after every step.
TEST(FlagIndexTest, AgreesWithAMapThroughInsertsAndRemovals) {
  std::vector<Flag> flags(3);
  std::vector<std::string> keys;
  for (int i = 0; i < 60; ++i) {
    // Some keys too long for the string's inline buffer.
    keys.push_back(i % 4 == 0 ? "a-rather-long-flag-name-" + std::to_string(i)
                              : "f" + std::to_string(i));
  }
  std::mt19937 random(7);
  FlagIndex index;
  std::map<std::string, Flag*> expected;
  for (int step = 0; step < 2000; ++step) {
    const std::string& key = keys[random() % keys.size()];
    Flag* flag = &flags[random() % flags.size()];
    switch (random() % 3) {
      case 0: {
        auto [entry, inserted] = index.TryEmplace(key, flag);
        auto [it, want] = expected.try_emplace(key, flag);
        ASSERT_EQ(inserted, want) << key;
        ASSERT_EQ(entry->key, key);
        ASSERT_EQ(entry->flag, it->second);
        break;
      }
      case 1:
        ASSERT_EQ(index.InsertOrAssign(key, flag),
                  expected.insert_or_assign(key, flag).second);
        break;
      default: {
        index.EraseIfHolds(key, flag);
        auto it = expected.find(key);
        if (it != expected.end() && it->second == flag) expected.erase(it);
        break;
      }
    }
    ASSERT_EQ(index.size(), expected.size());
    for (const std::string& k : keys) {
      auto it = expected.find(k);
      ASSERT_EQ(index.Find(k), it == expected.end() ? nullptr : it->second)
          << "step " << step << ", key " << k;
    }
  }
  std::map<std::string, Flag*> visited;
  index.ForEach([&](const FlagIndex::Entry& e) { visited[e.key] = e.flag; });
  EXPECT_EQ(visited, expected);
}

}  // namespace
}  // namespace tavrik::flags::internal
