// Time points with a location, and durations in nanoseconds.
#ifndef TAVRIK_CONVERT_TIME_H_
#define TAVRIK_CONVERT_TIME_H_

#include <cstdint>
#include <memory>
#include <string>

namespace tavrik::convert {

// A time zone: UTC, the process's local zone, or a named zone with a fixed
// offset east of UTC.
struct Location {
  std::string name;
  int offset_seconds = 0;
  bool is_local = false;
};

// An instant (seconds and nanoseconds since 1970-01-01 00:00:00 UTC) with the
// location it is shown in. A default-constructed Time is the zero time point:
// January 1 of year 1, 00:00:00 UTC.
class Time {
 public:
  Time() = default;
  Time(std::int64_t unix_seconds, std::int32_t nanos,
       std::shared_ptr<const Location> location)
      : unix_seconds_(unix_seconds),
        nanos_(nanos),
        location_(std::move(location)) {}

  std::int64_t unix_seconds() const { return unix_seconds_; }
  std::int32_t nanos() const { return nanos_; }
  // Null means UTC.
  const std::shared_ptr<const Location>& location() const { return location_; }

  // Same instant (locations are not compared).
  friend bool operator==(const Time& a, const Time& b) {
    return a.unix_seconds_ == b.unix_seconds_ && a.nanos_ == b.nanos_;
  }
  friend auto operator<=>(const Time& a, const Time& b) {
    if (a.unix_seconds_ != b.unix_seconds_) return a.unix_seconds_ <=> b.unix_seconds_;
    return a.nanos_ <=> b.nanos_;
  }

  // Seconds from 1970 to January 1 of year 1.
  static constexpr std::int64_t kZeroUnixSeconds = -62135596800;

 private:
  std::int64_t unix_seconds_ = kZeroUnixSeconds;
  std::int32_t nanos_ = 0;
  std::shared_ptr<const Location> location_;
};

}  // namespace tavrik::convert

#endif  // TAVRIK_CONVERT_TIME_H_
