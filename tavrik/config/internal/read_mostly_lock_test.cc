#include "tavrik/config/internal/read_mostly_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace tavrik::config::internal {
namespace {

// Two plain counters that writers keep equal; a reader that ever sees them
// differ read during a write.
struct Guarded {
  ReadMostlyLock lock;
  long a = 0;
  long b = 0;
};

// Readers on more threads than there are slots, so that both the slot path
// and the shared counter are used, against writers on two threads. The
// number of torn reads seen.
long TornReadsUnderLoad() {
  Guarded g;
  std::atomic<bool> done{false};
  std::atomic<long> torn{0};
  std::vector<std::thread> readers;
  for (unsigned t = 0; t < read_mostly::kSlots + 8; ++t) {
    readers.emplace_back([&] {
      while (!done.load()) {
        std::shared_lock lock(g.lock);
        if (g.a != g.b) torn.fetch_add(1);
      }
    });
  }
  auto write = [&] {
    for (int i = 0; i < 300; ++i) {
      std::unique_lock lock(g.lock);
      ++g.a;
      std::this_thread::yield();  // widen the window a torn read needs
      ++g.b;
    }
  };
  std::thread w1(write);
  std::thread w2(write);
  w1.join();
  w2.join();
  done = true;
  for (std::thread& t : readers) t.join();
  if (g.a != 600 || g.b != 600) return -1;  // a lost write
  return torn.load();
}

TEST(ReadMostlyLockTest, ReadersNeverSeeAHalfDoneWrite) {
  EXPECT_EQ(TornReadsUnderLoad(), 0);
}

// The same where membarrier(2) is not available, in a process of its own
// (the choice is made once per process).
TEST(ReadMostlyLockDeathTest, ReadersNeverSeeAHalfDoneWriteWithFencesOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        read_mostly::UseFencesOnly();
        std::_Exit(TornReadsUnderLoad() == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A thread that reads may read again while a writer waits for it: the
// writer waits for both to end instead of the second read waiting for the
// writer (which would never come).
void ReadTwiceWhileAWriterWaits() {
  ReadMostlyLock lock;
  std::atomic<bool> writerStarted{false};
  std::atomic<bool> writerDone{false};
  lock.lock_shared();
  std::thread writer([&] {
    writerStarted = true;
    std::unique_lock exclusive(lock);
    writerDone = true;
  });
  while (!writerStarted) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  lock.lock_shared();  // must not wait for the writer
  EXPECT_FALSE(writerDone.load());
  lock.unlock_shared();
  EXPECT_FALSE(writerDone.load());
  lock.unlock_shared();
  writer.join();
  EXPECT_TRUE(writerDone.load());
}

TEST(ReadMostlyLockTest, NestedReadWhileAWriterWaits) {
  ReadTwiceWhileAWriterWaits();
}

// The same on a thread that gets no slot because other threads hold them
// all.
TEST(ReadMostlyLockTest, NestedReadWithoutASlot) {
  std::atomic<bool> release{false};
  std::atomic<unsigned> ready{0};
  std::vector<std::thread> holders;
  for (unsigned t = 0; t < read_mostly::kSlots; ++t) {
    holders.emplace_back([&] {
      ReadMostlyLock any;
      any.lock_shared();  // takes a slot for the thread's lifetime
      any.unlock_shared();
      ++ready;
      while (!release) std::this_thread::yield();
    });
  }
  while (ready < read_mostly::kSlots) std::this_thread::yield();
  std::thread([] {
    ReadMostlyLock probe;
    probe.lock_shared();
    EXPECT_EQ(read_mostly::tls_slot, read_mostly::kNone);
    probe.unlock_shared();
    ReadTwiceWhileAWriterWaits();
  }).join();
  release = true;
  for (std::thread& t : holders) t.join();
}

TEST(ReadMostlyLockTest, TryLockRespectsHolders) {
  ReadMostlyLock lock;
  ASSERT_TRUE(lock.try_lock_shared());
  // A reader blocks a writer's try_lock, and a writer a reader's.
  bool other = true;
  std::thread([&] { other = lock.try_lock(); }).join();
  EXPECT_FALSE(other);
  lock.unlock_shared();

  ASSERT_TRUE(lock.try_lock());
  std::thread([&] {
    other = lock.try_lock_shared();
    if (other) lock.unlock_shared();
  }).join();
  EXPECT_FALSE(other);
  lock.unlock();

  // Free again for both kinds.
  ASSERT_TRUE(lock.try_lock_shared());
  lock.unlock_shared();
  ASSERT_TRUE(lock.try_lock());
  lock.unlock();
}

// Threads come and go: slots are given back, and a lock taken by a thread
// that got no slot is released through the same path it was taken by.
TEST(ReadMostlyLockTest, ManyShortLivedThreads) {
  Guarded g;
  for (int round = 0; round < 5; ++round) {
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < read_mostly::kSlots * 2; ++t) {
      threads.emplace_back([&, t] {
        if (t % 8 == 0) {
          std::unique_lock lock(g.lock);
          ++g.a;
          ++g.b;
        } else {
          std::shared_lock lock(g.lock);
          EXPECT_EQ(g.a, g.b);
        }
      });
    }
    for (std::thread& t : threads) t.join();
  }
  std::unique_lock lock(g.lock);  // nobody is left holding it
  EXPECT_EQ(g.a, 5 * static_cast<long>(read_mostly::kSlots * 2 / 8));
}

}  // namespace
}  // namespace tavrik::config::internal
