#include "tavrik/flags/internal/arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace tavrik::flags::internal {
namespace {

struct Block {
  unsigned char* p;
  std::size_t size;
  std::size_t align;
  unsigned char fill;
};

bool Holds(const Block& b) {
  return std::all_of(b.p, b.p + b.size,
                     [&](unsigned char c) { return c == b.fill; });
}

// Blocks of many sizes (some past a chunk's or the arena's limit), each
// filled with its own byte and checked while others are released in random
// order: overlapping blocks, a bad alignment or a chunk returned while a
// block in it lives shows as a wrong byte or, under AddressSanitizer, as a
// use after free.
TEST(ArenaTest, BlocksStayApartAndAliveUntilReleased) {
  std::mt19937 random(3);
  std::vector<Block> blocks;
  for (int i = 0; i < 3000; ++i) {
    const std::size_t align = std::size_t{1} << (random() % 5);
    const std::size_t size =
        i % 97 == 0 ? 1500 + random() % 3000 : 1 + random() % 400;
    auto* p = static_cast<unsigned char*>(ArenaAllocate(size, align));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u);
    const auto fill = static_cast<unsigned char>(i);
    std::memset(p, fill, size);
    blocks.push_back({p, size, align, fill});
  }
  std::shuffle(blocks.begin(), blocks.end(), random);
  while (!blocks.empty()) {
    const Block b = blocks.back();
    blocks.pop_back();
    ASSERT_TRUE(Holds(b)) << "block of " << b.size << " bytes";
    ArenaDeallocate(b.p, b.size, b.align);
    if (blocks.size() % 500 == 0) {
      for (const Block& other : blocks) ASSERT_TRUE(Holds(other));
    }
  }
}

// A block cut on one thread may be released on another, after the thread
// that cut it ended.
TEST(ArenaTest, BlocksOutliveTheirThread) {
  std::vector<void*> blocks;
  std::thread([&] {
    for (int i = 0; i < 100; ++i) blocks.push_back(ArenaAllocate(64, 8));
  }).join();
  for (void* p : blocks) std::memset(p, 1, 64);
  for (void* p : blocks) ArenaDeallocate(p, 64, 8);
}

}  // namespace
}  // namespace tavrik::flags::internal
