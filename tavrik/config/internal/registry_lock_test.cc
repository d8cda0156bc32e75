#include "tavrik/config/internal/registry_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrik::config::internal {
namespace {

// Two plain counters that every holder keeps equal; a holder that ever sees
// them differ overlapped another.
struct Guarded {
  RegistryLock lock;
  long a = 0;
  long b = 0;
};

void Bump(Guarded& g, long& torn) {
  std::lock_guard hold(g.lock);
  if (g.a != g.b) ++torn;
  ++g.a;
  std::this_thread::yield();  // widen the window an overlap needs
  ++g.b;
}

TEST(RegistryLockTest, TheOwnerAloneAndThenWithOtherThreads) {
  Guarded g;
  long torn = 0;
  // The owner, also taking the lock again while it holds it.
  for (int i = 0; i < 100; ++i) {
    std::lock_guard outer(g.lock);
    Bump(g, torn);
  }
  std::atomic<long> tornElsewhere{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      long mine = 0;
      for (int i = 0; i < 200; ++i) Bump(g, mine);
      tornElsewhere += mine;
    });
  }
  // The owner goes on meanwhile, through the mutex once the others came.
  for (int i = 0; i < 200; ++i) Bump(g, torn);
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 100; ++i) {
    std::lock_guard outer(g.lock);
    Bump(g, torn);
  }
  EXPECT_EQ(torn + tornElsewhere.load(), 0);
  EXPECT_EQ(g.a, 100 + 800 + 200 + 100);
  EXPECT_EQ(g.a, g.b);
}

TEST(RegistryLockTest, AnotherThreadWaitsForTheOwnerToLeave) {
  Guarded g;
  std::atomic<bool> entered{false};
  std::atomic<bool> otherDone{false};
  std::thread other;
  {
    std::lock_guard hold(g.lock);
    other = std::thread([&] {
      entered = true;
      std::lock_guard inner(g.lock);
      otherDone = true;
    });
    while (!entered) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(otherDone.load());  // held out while the owner holds it
  }
  other.join();
  EXPECT_TRUE(otherDone.load());
}

}  // namespace
}  // namespace tavrik::config::internal
