// Time points with a location, and durations in nanoseconds.
#ifndef TAVRIK_CONVERT_TIME_H_
#define TAVRIK_CONVERT_TIME_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tavrik/base/export.h"

namespace tavrik::convert {

// A time zone: UTC, the process's local zone, or a named zone with a fixed
// offset east of UTC.
struct TAVRIK_EXPORT Location {
  std::string name;
  int offset_seconds = 0;
  bool is_local = false;
};

// An instant (seconds and nanoseconds since 1970-01-01 00:00:00 UTC) with the
// location it is shown in. A default-constructed Time is the zero time point:
// January 1 of year 1, 00:00:00 UTC.
class TAVRIK_EXPORT Time {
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
    if (a.unix_seconds_ != b.unix_seconds_)
      return a.unix_seconds_ <=> b.unix_seconds_;
    return a.nanos_ <=> b.nanos_;
  }

  // Seconds from 1970 to January 1 of year 1.
  static constexpr std::int64_t kZeroUnixSeconds = -62135596800;

 private:
  std::int64_t unix_seconds_ = kZeroUnixSeconds;
  std::int32_t nanos_ = 0;
  std::shared_ptr<const Location> location_;
};

// The process's local zone: one shared instance named "Local"; its offset and
// abbreviation at an instant come from the C library (TZ, /etc/localtime).
TAVRIK_EXPORT const std::shared_ptr<const Location>& LocalLocation();

// A fixed zone with the given abbreviation (possibly empty) and offset east
// of UTC in seconds.
TAVRIK_EXPORT std::shared_ptr<const Location> FixedZone(std::string name,
                                                        int offset_seconds);

// The zone in effect at an instant of a location (null means UTC).
struct TAVRIK_EXPORT ZoneInfo {
  std::string abbreviation;  // "UTC", "CET", or "" for an unnamed fixed zone
  int offset_seconds = 0;
};
TAVRIK_EXPORT ZoneInfo ZoneAt(const Location* location,
                              std::int64_t unix_seconds);

// The calendar fields of a time point in its own location.
struct TAVRIK_EXPORT CivilTime {
  std::int64_t year = 1;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::int32_t nanos = 0;
  int weekday = 1;  // 0 = Sunday
  ZoneInfo zone;
};
TAVRIK_EXPORT CivilTime CivilOf(const Time& t);

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
TAVRIK_EXPORT std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
// Days in a month (1-12) of a year, leap years included.
TAVRIK_EXPORT int DaysIn(int month, std::int64_t year);

// The time point for calendar fields read as UTC.
TAVRIK_EXPORT Time TimeFromUtcFields(std::int64_t year, int month, int day,
                                     int hour, int minute, int second,
                                     std::int32_t nanos);

// The default text form of a time point: "2017-11-20 09:30:00.5 +0100 CET"
// (fraction without trailing zeros, omitted when zero; an unnamed zone shows
// its offset in place of the abbreviation).
TAVRIK_EXPORT std::string FormatTime(const Time& t);
TAVRIK_EXPORT void AppendTime(std::string& out, const Time& t);

// The time point as a source-like literal:
// "time.Date(2017, time.November, 20, 9, 30, 0, 0, time.UTC)".
TAVRIK_EXPORT std::string TimeGoSyntax(const Time& t);

// English month and weekday names (index 0 = January / Sunday).
TAVRIK_EXPORT std::string_view LongMonthName(int index);
TAVRIK_EXPORT std::string_view LongDayName(int index);

}  // namespace tavrik::convert

#endif  // TAVRIK_CONVERT_TIME_H_
