// logCounter: a byte sink that counts the writes it receives. A line logger
// hands each line to its writer in one write, so the count is a line count.
#ifndef TAVRIK_LOGGING_INTERNAL_LOG_COUNTER_H_
#define TAVRIK_LOGGING_INTERNAL_LOG_COUNTER_H_

#include <atomic>
#include <cstdint>
#include <string_view>

#include "tavrik/base/export.h"
#include "tavrik/logging/writer.h"

namespace tavrik::logging::internal {

// Every operation is atomic, so lines logged from several threads are counted
// without loss.
class TAVRIK_EXPORT logCounter final : public Writer {
 public:
  // Adds 1 and reports the whole buffer as written, never an error.
  Result<std::size_t> Write(std::string_view data) override {
    incr();
    return data.size();
  }
  bool IgnoresContent() const override { return true; }

  std::uint64_t getCount() const {
    return counter_.load(std::memory_order_relaxed);
  }
  void incr() { counter_.fetch_add(1, std::memory_order_relaxed); }
  void resetCounter() { counter_.store(0, std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> counter_{0};
};

}  // namespace tavrik::logging::internal

#endif  // TAVRIK_LOGGING_INTERNAL_LOG_COUNTER_H_
