// The lock of a registry: one mutex for lookups and changes alike, which the
// thread that made the registry takes for next to nothing until a second
// thread uses the registry.
//
// Every lookup may fill the registry's lookup cache, so lookups write too and
// a reader-writer lock buys nothing. Most programs use their registry from
// one thread: that thread (the owner) enters by storing to its own counter
// and reading a flag, with no atomic read-modify-write and, where the kernel
// offers membarrier(2), no hardware fence. The first other thread that takes
// the lock ends this for good: it raises the flag, makes every running
// thread execute a full barrier, and waits for the owner to leave; from then
// on every thread, the owner included, takes a recursive mutex.
#ifndef TAVRIK_CONFIG_INTERNAL_REGISTRY_LOCK_H_
#define TAVRIK_CONFIG_INTERNAL_REGISTRY_LOCK_H_

#include <atomic>
#include <cstdint>
#include <mutex>

namespace tavrik::config::internal {

namespace registry_lock {

inline std::atomic<std::uint64_t> g_next_thread{0};
inline std::atomic<bool> g_asymmetric{false};
inline constinit thread_local std::uint64_t tls_thread = 0;

// A number for the calling thread, never reused within the process.
inline std::uint64_t ThisThread() {
  if (tls_thread == 0) [[unlikely]] {
    tls_thread = g_next_thread.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  return tls_thread;
}

// True once membarrier(2) is known to work: the owner then needs only a
// compiler barrier between its store and its load.
inline bool Asymmetric() {
  return g_asymmetric.load(std::memory_order_relaxed);
}

// Makes every running thread of the process execute a full barrier (only
// this one when membarrier(2) is not available; owners then use full
// fences themselves).
void HeavyFence();

}  // namespace registry_lock

// Meets the Lockable requirements (std::unique_lock, std::lock_guard). The
// same thread may take it again while it holds it.
class RegistryLock {
 public:
  RegistryLock();
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

  void lock() {
    if (owner_ == registry_lock::ThisThread()) [[likely]] {
      const std::uint32_t depth = depth_.load(std::memory_order_relaxed);
      depth_.store(depth + 1, std::memory_order_relaxed);
      // Taken again while the owner holds it: nobody else can hold it.
      if (depth != 0) return;
      if (registry_lock::Asymmetric()) [[likely]] {
        std::atomic_signal_fence(std::memory_order_seq_cst);
      } else {
        std::atomic_thread_fence(std::memory_order_seq_cst);
      }
      if (!shared_.load(std::memory_order_relaxed)) [[likely]]
        return;
      // Another thread uses the registry now: step back to the mutex.
      depth_.store(0, std::memory_order_release);
    }
    lockShared();
  }

  void unlock() {
    if (owner_ == registry_lock::ThisThread()) [[likely]] {
      const std::uint32_t depth = depth_.load(std::memory_order_relaxed);
      if (depth != 0) [[likely]] {
        depth_.store(depth - 1, std::memory_order_release);
        return;
      }
    }
    mutex_.unlock();
  }

 private:
  // The path of every thread once a second one has used the lock.
  void lockShared();

  const std::uint64_t owner_;
  // How deep the owner holds the lock without the mutex; only the owner
  // writes it.
  std::atomic<std::uint32_t> depth_{0};
  // Set by the first other thread, before it waits for the owner to leave;
  // `sharing_done_` once it has. Never cleared.
  std::atomic<bool> shared_{false};
  std::atomic<bool> sharing_done_{false};
  std::recursive_mutex mutex_;
  std::mutex sharing_;
};

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_REGISTRY_LOCK_H_
