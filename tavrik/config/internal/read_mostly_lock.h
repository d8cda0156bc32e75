// A reader-writer lock for data that is read far more often than written.
//
// Every lookup in a registry takes its lock for reading, so what a reader
// pays matters; writers (Set, file and remote watchers) are rare. A reader
// with a slot of its own (the first 32 threads that read) enters by storing
// to that slot and reading the lock's writer flag, with no atomic
// read-modify-write and, where the kernel offers membarrier(2), no hardware
// fence either: the writer pays instead, with one system call that makes
// every running thread of the process execute a full barrier, and then waits
// for the slots to empty. Threads without a slot share a counting lock.
#ifndef TAVRIK_CONFIG_INTERNAL_READ_MOSTLY_LOCK_H_
#define TAVRIK_CONFIG_INTERNAL_READ_MOSTLY_LOCK_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrik::config::internal {

// A reader-writer lock over one atomic counter: one atomic add to enter and
// one to leave. Writers take precedence over new readers, so that a stream
// of readers cannot keep a writer out; a reader that already holds a lock
// of this kind (`nested`) enters whenever no writer holds it, so that
// reading again while a writer waits cannot deadlock.
class CountingSharedLock {
 public:
  CountingSharedLock() = default;
  CountingSharedLock(const CountingSharedLock&) = delete;
  CountingSharedLock& operator=(const CountingSharedLock&) = delete;

  void lock_shared(bool nested) {
    const std::uint32_t blocked = nested ? kWriting : kWriting | kWaiting;
    const std::uint32_t before = state_.fetch_add(1, std::memory_order_acquire);
    if ((before & blocked) != 0) [[unlikely]] {
      lockSharedSlowly(blocked);
    }
  }
  bool try_lock_shared(bool nested);
  void unlock_shared() { leave(); }

  // Writers must be serialised by the caller (ReadMostlyLock holds a mutex).
  void lock();
  bool try_lock();
  void unlock();

 private:
  static constexpr std::uint32_t kWriting = 1u << 31;
  static constexpr std::uint32_t kWaiting = 1u << 30;
  static constexpr std::uint32_t kReaders = kWaiting - 1;

  void leave() {
    const std::uint32_t before = state_.fetch_sub(1, std::memory_order_release);
    // The last reader out wakes a writer waiting for it.
    if ((before & kReaders) == 1 && (before & kWaiting) != 0) [[unlikely]] {
      state_.notify_all();
    }
  }
  void lockSharedSlowly(std::uint32_t blocked);

  std::atomic<std::uint32_t> state_{0};
};

namespace read_mostly {

inline constexpr unsigned kSlots = 32;
// Values of a thread's slot number that name no slot.
inline constexpr unsigned kUnassigned = kSlots;  // not asked for one yet
inline constexpr unsigned kNone = kSlots + 1;    // none left, or exiting

// The calling thread's slot, the same for every lock.
inline thread_local unsigned tls_slot = kUnassigned;
// How many locks the calling thread, having no slot, holds for reading.
inline thread_local unsigned tls_shared_depth = 0;

// True once membarrier(2) is known to work for this process: readers then
// need only a compiler barrier.
inline std::atomic<bool> g_asymmetric{false};

// Gives the calling thread a slot if one is free (kNone otherwise) and
// returns its number; the slot is given back when the thread ends.
unsigned AssignSlot();

// The reader's half of the barrier pair: orders the reader's store to its
// slot before its load of the writer flag.
inline void LightFence() {
  if (g_asymmetric.load(std::memory_order_relaxed)) [[likely]] {
    std::atomic_signal_fence(std::memory_order_seq_cst);
  } else {
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
}

// The writer's half: a full barrier on every thread of the process.
void HeavyFence();

// For tests of the fallback: readers and writers use hardware fences as
// when membarrier(2) is not available. Only while no other thread uses a
// lock.
void UseFencesOnly();

}  // namespace read_mostly

// Meets the SharedMutex requirements, so std::shared_lock and
// std::unique_lock work with it. A thread that holds the lock for reading
// may take it for reading again; a thread must not ask for it for writing
// while it reads.
class ReadMostlyLock {
 public:
  ReadMostlyLock();
  ReadMostlyLock(const ReadMostlyLock&) = delete;
  ReadMostlyLock& operator=(const ReadMostlyLock&) = delete;

  void lock_shared() {
    const unsigned slot = read_mostly::tls_slot;
    if (slot < read_mostly::kSlots) [[likely]] {
      std::atomic<std::uint32_t>& depth = slots_[slot].depth;
      const std::uint32_t before = depth.load(std::memory_order_relaxed);
      depth.store(before + 1, std::memory_order_relaxed);
      // Taken again by a thread that already reads: a writer waits for this
      // thread, so it cannot be writing.
      if (before != 0) return;
      read_mostly::LightFence();
      if (writing_.load(std::memory_order_acquire) != 0) [[unlikely]] {
        waitForWriter(depth);
      }
      return;
    }
    lockSharedWithoutSlot();
  }
  bool try_lock_shared();
  void unlock_shared() {
    const unsigned slot = read_mostly::tls_slot;
    if (slot < read_mostly::kSlots) [[likely]] {
      std::atomic<std::uint32_t>& depth = slots_[slot].depth;
      depth.store(depth.load(std::memory_order_relaxed) - 1,
                  std::memory_order_release);
      return;
    }
    --read_mostly::tls_shared_depth;
    shared_.unlock_shared();
  }

  void lock();
  bool try_lock();
  void unlock();

 private:
  // One cache line per slot: readers on different threads never write the
  // same line.
  struct alignas(64) Slot {
    std::atomic<std::uint32_t> depth{0};
  };

  void waitForWriter(std::atomic<std::uint32_t>& depth);
  void lockSharedWithoutSlot();
  // True when no slot holds a reader; waits for them when `wait`.
  bool slotsEmpty(bool wait) const;

  // On the heap, apart from the data the lock guards: keeps the owner small
  // and its fields away from the lines readers write.
  const std::unique_ptr<Slot[]> slots_;
  // Nonzero from the moment a writer wants the lock until it lets go.
  std::atomic<std::uint32_t> writing_{0};
  CountingSharedLock shared_;  // readers without a slot
  std::mutex writers_;
};

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_READ_MOSTLY_LOCK_H_
