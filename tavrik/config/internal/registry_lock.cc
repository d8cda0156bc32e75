#include "tavrik/config/internal/registry_lock.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace tavrik::config::internal {
namespace registry_lock {
namespace {

// Registers the process for expedited barriers once, before the first lock
// exists, so that an owner never uses the light fence before a barrier
// could reach it.
void Decide() {
  static const bool registered = [] {
    const bool ok =
        syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0,
                0) == 0;
    g_asymmetric.store(ok, std::memory_order_relaxed);
    return ok;
  }();
  (void)registered;
}

// Waits a little longer each round: the owner holds the lock briefly, but
// not for as short as a spin when it assembles a large AllSettings.
void Backoff(unsigned round) {
  if (round < 64) return;
  if (round < 256) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::microseconds(50));
}

}  // namespace

void HeavyFence() {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (Asymmetric()) {
    // Cannot fail once registered.
    (void)syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
  }
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

}  // namespace registry_lock

RegistryLock::RegistryLock() : owner_(registry_lock::ThisThread()) {
  registry_lock::Decide();
}

void RegistryLock::lockShared() {
  if (!sharing_done_.load(std::memory_order_acquire)) {
    std::lock_guard lock(sharing_);
    if (!sharing_done_.load(std::memory_order_relaxed)) {
      shared_.store(true, std::memory_order_relaxed);
      // After the barrier the owner either sees the flag (and steps back)
      // or has made its counter visible (and is waited for).
      registry_lock::HeavyFence();
      for (unsigned round = 0; depth_.load(std::memory_order_acquire) != 0;
           ++round) {
        registry_lock::Backoff(round);
      }
      sharing_done_.store(true, std::memory_order_release);
    }
  }
  mutex_.lock();
}

}  // namespace tavrik::config::internal
