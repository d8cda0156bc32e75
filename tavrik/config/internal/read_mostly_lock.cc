#include "tavrik/config/internal/read_mostly_lock.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <bitset>
#include <chrono>
#include <thread>

namespace tavrik::config::internal {
namespace {

// Waits a little longer each round: readers hold the lock briefly, but a
// writer must not spin for as long as a large AllSettings takes.
void Backoff(unsigned round) {
  if (round < 64) return;
  if (round < 256) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::microseconds(50));
}

}  // namespace

// CountingSharedLock

bool CountingSharedLock::try_lock_shared(bool nested) {
  const std::uint32_t blocked = nested ? kWriting : kWriting | kWaiting;
  const std::uint32_t before = state_.fetch_add(1, std::memory_order_acquire);
  if ((before & blocked) == 0) return true;
  leave();
  return false;
}

void CountingSharedLock::lockSharedSlowly(std::uint32_t blocked) {
  for (;;) {
    leave();
    std::uint32_t state = state_.load(std::memory_order_relaxed);
    while ((state & blocked) != 0) {
      state_.wait(state, std::memory_order_relaxed);
      state = state_.load(std::memory_order_relaxed);
    }
    const std::uint32_t before = state_.fetch_add(1, std::memory_order_acquire);
    if ((before & blocked) == 0) return;
  }
}

void CountingSharedLock::lock() {
  // Announce the writer, then wait for the readers to leave; only nested
  // readers still enter meanwhile.
  std::uint32_t state = state_.fetch_or(kWaiting, std::memory_order_relaxed);
  for (;;) {
    state |= kWaiting;
    if ((state & kReaders) == 0) {
      if (state_.compare_exchange_weak(state, kWriting,
                                       std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
        return;
      }
      continue;
    }
    state_.wait(state, std::memory_order_relaxed);
    state = state_.load(std::memory_order_relaxed);
  }
}

bool CountingSharedLock::try_lock() {
  std::uint32_t expected = 0;
  return state_.compare_exchange_strong(
      expected, kWriting, std::memory_order_acquire, std::memory_order_relaxed);
}

void CountingSharedLock::unlock() {
  // Readers that stepped back wait for the writing bit to clear.
  state_.fetch_and(~kWriting, std::memory_order_release);
  state_.notify_all();
}

// Thread slots and barriers

namespace read_mostly {
namespace {

std::mutex& SlotsMutex() {
  static std::mutex mu;
  return mu;
}
std::bitset<kSlots>& SlotsInUse() {
  static std::bitset<kSlots> in_use;
  return in_use;
}
// How many threads hold a slot: while only the writer's own thread does, no
// reader can be between its store to a slot and its load of a writer flag,
// and a writer needs no barrier on other threads.
std::atomic<unsigned> g_slot_holders{0};

// Decided once, before the first slot is handed out and before the first
// writer's barrier; called with SlotsMutex held.
bool g_decided = false;

void DecideBarrier() {
  bool& decided = g_decided;
  if (decided) return;
  decided = true;
  const bool registered =
      syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0,
              0) == 0;
  g_asymmetric.store(registered, std::memory_order_relaxed);
}

// Gives the thread's slot back when the thread ends.
struct SlotReturn {
  unsigned slot = kNone;
  ~SlotReturn() {
    if (slot < kSlots) {
      std::lock_guard lock(SlotsMutex());
      SlotsInUse().reset(slot);
      g_slot_holders.fetch_sub(1, std::memory_order_relaxed);
    }
    // Locks taken by later thread-exit code go through the shared counter.
    tls_slot = kNone;
  }
};

}  // namespace

unsigned AssignSlot() {
  thread_local SlotReturn slot_return;
  std::lock_guard lock(SlotsMutex());
  DecideBarrier();
  std::bitset<kSlots>& in_use = SlotsInUse();
  unsigned slot = kNone;
  for (unsigned i = 0; i < kSlots; ++i) {
    if (!in_use.test(i)) {
      in_use.set(i);
      slot = i;
      break;
    }
  }
  slot_return.slot = slot;
  tls_slot = slot;
  if (slot < kSlots) {
    // Pairs with the fence in HeavyFence: a writer that does not see this
    // thread counted is one whose flag this thread's first read sees.
    g_slot_holders.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
  return slot;
}

void UseFencesOnly() {
  std::lock_guard lock(SlotsMutex());
  g_decided = true;
  g_asymmetric.store(false, std::memory_order_relaxed);
}

void HeavyFence() {
  {
    std::lock_guard lock(SlotsMutex());
    DecideBarrier();
  }
  std::atomic_thread_fence(std::memory_order_seq_cst);
  const unsigned own = tls_slot < kSlots ? 1 : 0;
  if (g_asymmetric.load(std::memory_order_relaxed) &&
      g_slot_holders.load(std::memory_order_relaxed) > own) {
    // Cannot fail once registered.
    (void)syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
  }
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

}  // namespace read_mostly

// ReadMostlyLock

ReadMostlyLock::ReadMostlyLock()
    : slots_(std::make_unique<Slot[]>(read_mostly::kSlots)) {}

void ReadMostlyLock::waitForWriter(std::atomic<std::uint32_t>& depth) {
  for (;;) {
    // Step back out, so that the writer's wait for the slots ends.
    depth.store(0, std::memory_order_release);
    std::uint32_t writing = writing_.load(std::memory_order_acquire);
    while (writing != 0) {
      writing_.wait(writing, std::memory_order_acquire);
      writing = writing_.load(std::memory_order_acquire);
    }
    depth.store(1, std::memory_order_relaxed);
    read_mostly::LightFence();
    if (writing_.load(std::memory_order_acquire) == 0) return;
  }
}

void ReadMostlyLock::lockSharedWithoutSlot() {
  if (read_mostly::tls_slot == read_mostly::kUnassigned &&
      read_mostly::AssignSlot() < read_mostly::kSlots) {
    lock_shared();
    return;
  }
  shared_.lock_shared(read_mostly::tls_shared_depth++ > 0);
}

bool ReadMostlyLock::try_lock_shared() {
  unsigned slot = read_mostly::tls_slot;
  if (slot == read_mostly::kUnassigned) slot = read_mostly::AssignSlot();
  if (slot >= read_mostly::kSlots) {
    if (!shared_.try_lock_shared(read_mostly::tls_shared_depth > 0)) {
      return false;
    }
    ++read_mostly::tls_shared_depth;
    return true;
  }
  std::atomic<std::uint32_t>& depth = slots_[slot].depth;
  const std::uint32_t before = depth.load(std::memory_order_relaxed);
  depth.store(before + 1, std::memory_order_relaxed);
  if (before != 0) return true;
  read_mostly::LightFence();
  if (writing_.load(std::memory_order_acquire) == 0) return true;
  depth.store(0, std::memory_order_release);
  return false;
}

bool ReadMostlyLock::slotsEmpty(bool wait) const {
  for (unsigned i = 0; i < read_mostly::kSlots; ++i) {
    const Slot& slot = slots_[i];
    for (unsigned round = 0; slot.depth.load(std::memory_order_acquire) != 0;
         ++round) {
      if (!wait) return false;
      Backoff(round);
    }
  }
  return true;
}

void ReadMostlyLock::lock() {
  writers_.lock();
  writing_.store(1, std::memory_order_relaxed);
  // After the barrier every reader either sees the flag (and steps back)
  // or has made its slot visible (and is waited for).
  read_mostly::HeavyFence();
  (void)slotsEmpty(/*wait=*/true);
  shared_.lock();
}

bool ReadMostlyLock::try_lock() {
  if (!writers_.try_lock()) return false;
  writing_.store(1, std::memory_order_relaxed);
  read_mostly::HeavyFence();
  if (slotsEmpty(/*wait=*/false) && shared_.try_lock()) return true;
  writing_.store(0, std::memory_order_release);
  writing_.notify_all();
  writers_.unlock();
  return false;
}

void ReadMostlyLock::unlock() {
  shared_.unlock();
  writing_.store(0, std::memory_order_release);
  writing_.notify_all();
  writers_.unlock();
}

}  // namespace tavrik::config::internal
