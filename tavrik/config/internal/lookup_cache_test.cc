/*
 * Checks the lookup cache while it grows and when it overflows, and the key hash for its folding
 * report and for telling keys apart. Find and Insert take the hash from the caller, so the cache
 * tests compute it with HashKey for both.
 */
#include "tavrik/config/internal/lookup_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrik::config::internal {
namespace {

std::string Numbered(std::string stem, int i) {
  stem.append(std::to_string(i));
  return stem;
}

TEST(LookupCacheTest, FindsEveryKeyInsertedAsItGrows) {
  LookupCache cache;
  for (int i = 0; i < 3000; ++i) {
    // Keys held in the entry and keys too long for that.
    const std::string key =
        Numbered(i % 2 == 0 ? "group.key" : std::string(50, 'k'), i);
    // The first round searches a cache that has no slots yet.
    ASSERT_EQ(cache.Find(key, HashKey(key)), nullptr);
    cache.Insert(key, HashKey(key)).generation = static_cast<std::uint64_t>(i);
  }
  for (int i = 0; i < 3000; ++i) {
    const std::string key =
        Numbered(i % 2 == 0 ? "group.key" : std::string(50, 'k'), i);
    LookupCache::Entry* entry = cache.Find(key, HashKey(key));
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_EQ(entry->key(), key);
    EXPECT_EQ(entry->generation, static_cast<std::uint64_t>(i));
  }
  EXPECT_EQ(cache.Find("group.key", HashKey("group.key")), nullptr);
}

TEST(LookupCacheTest, ClearsItselfWhenFull) {
  LookupCache cache;
  // Inserts kMostEntries + 1 keys, so exactly the last one meets a full cache.
  for (std::size_t i = 0; i <= LookupCache::kMostEntries; ++i) {
    const std::string key = Numbered("k", static_cast<int>(i));
    cache.Insert(key, HashKey(key));
  }
  // The last insertion found the cache full and started it anew.
  EXPECT_EQ(cache.Find("k0", HashKey("k0")), nullptr);
  const std::string last =
      Numbered("k", static_cast<int>(LookupCache::kMostEntries));
  EXPECT_NE(cache.Find(last, HashKey(last)), nullptr);
}

TEST(HashKeyTest, TellsWhetherAKeyNeedsFolding) {
  struct Case {
    std::string key;
    bool foldable;
  };
  const Case kCases[] = {
      {"", false},
      {"port", false},
      {"server.http.port", false},
      {"server.http.port.", false},
      {"@[`{", false},  // the neighbours of both letter ranges
      {"Port", true},
      {"server.http.porT", true},
      {"server.HTTP.port", true},
      {"a\xc3\xa4", true},
      {"server.http.port.\xc3\xa4", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    // Starts as the opposite of the answer, so the check fails if HashKey leaves it unset.
    bool foldable = !c.foldable;
    const std::uint64_t hash = HashKey(c.key, foldable);
    EXPECT_EQ(foldable, c.foldable);
    // Both overloads must agree: Grow rehashes with the plain one, whichever gave the hash at
    // insertion.
    EXPECT_EQ(hash, HashKey(c.key));
  }
  // Keys that differ in one byte anywhere hash apart.
  const std::string key = "server.http.option17";
  // The key has 20 bytes, so this covers the 16-byte round and the four bytes left over. It holds
  // no 'x', so every replacement changes it.
  for (std::size_t i = 0; i < key.size(); ++i) {
    std::string other = key;
    other[i] = 'x';
    EXPECT_NE(HashKey(other), HashKey(key)) << other;
  }
}

}  // namespace
}  // namespace tavrik::config::internal
