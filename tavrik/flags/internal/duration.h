// The duration flag value.
#ifndef TAVRIK_FLAGS_INTERNAL_DURATION_H_
#define TAVRIK_FLAGS_INTERNAL_DURATION_H_

#include <chrono>
#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/flags/flag.h"

namespace tavrik::flags::internal {

// A duration in nanoseconds writing through to a variable: the caller's, or
// one it owns itself. Set reads "300ms", "1.5h", "2h45m10.5s", "-1m" or "0"
// (units ns, us, µs, μs, ms, s, m, h) and stores 0 beside an error. String
// writes "1h30m0s", "1.5s", "100ms", "0s". Its type name is "duration".
class TAVRIK_EXPORT durationValue : public Value {
 public:
  using Duration = std::chrono::nanoseconds;

  // Stores `val` into *p and writes through to *p, which must outlive this.
  durationValue(Duration val, Duration* p) : p_(p) { *p_ = val; }
  // Owns its variable, initialised to `val`.
  explicit durationValue(Duration val) : owned_(val), p_(&owned_) {}
  durationValue(const durationValue&) = delete;
  durationValue& operator=(const durationValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "duration"; }

  // The variable the value writes to.
  Duration* Target() const { return p_; }

 private:
  Duration owned_{0};
  Duration* p_;
};

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_DURATION_H_
