/*
 * Turns instants counted in seconds from 1970 into calendar fields and back, and writes them as
 * text or as a source-like literal. CivilOf does the main step: it asks ZoneAt for the offset at
 * that instant, shifts by it and passes the day number to CivilFromDays; AppendTime and
 * TimeGoSyntax format its result. TimeFromUtcFields goes the other way through DaysFromCivil, with
 * no zone involved.
 */
#include "tavrik/convert/time.h"

#include <fmt/format.h>

#include <ctime>

#include "tavrik/base/quote.h"

namespace tavrik::convert {
namespace {

constexpr std::string_view kLongMonths[] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view kLongDays[] = {"Sunday",    "Monday",   "Tuesday",
                                          "Wednesday", "Thursday", "Friday",
                                          "Saturday"};

// Integer division rounds toward zero, which would put the second before 1970 into day 0. Stepping
// down when the signs differ gives -1 / 86400 = -1, and exact quotients stay as they are.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

struct Date {
  std::int64_t year;
  int month;
  int day;
};

// Counts from March 1 of year 0, so that a leap day comes last in its year, in eras of 400 years
// or 146097 days. Day 0 becomes 719468: era 4, year 369, day 306, month index 10, so January 1.
// January and February belong to the next calendar year: 1600 + 369 + 1 = 1970.
Date CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe =
      (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

}  // namespace

const std::shared_ptr<const Location>& LocalLocation() {
  // The pointer is never deleted, so the reference stays valid while static objects are destroyed
  // at exit.
  static const auto* const kLocal = new std::shared_ptr<const Location>(
      std::make_shared<const Location>(Location{"Local", 0, true}));
  return *kLocal;
}

std::shared_ptr<const Location> FixedZone(std::string name,
                                          int offset_seconds) {
  return std::make_shared<const Location>(
      Location{std::move(name), offset_seconds, false});
}

ZoneInfo ZoneAt(const Location* location, std::int64_t unix_seconds) {
  if (location == nullptr) return {"UTC", 0};
  if (!location->is_local) return {location->name, location->offset_seconds};
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  if (static_cast<std::int64_t>(t) != unix_seconds ||
      localtime_r(&t, &tm) == nullptr) {
    return {"UTC", 0};  // beyond what the C library can describe
  }
  return {tm.tm_zone != nullptr ? tm.tm_zone : "",
          static_cast<int>(tm.tm_gmtoff)};
}

// The inverse of CivilFromDays. The day is simply added, so January 32 counts as February 1. For
// 2017-11-20, era 5, year 17 and day 264 give 730485 + 6473 - 719468 = 17490.
std::int64_t DaysFromCivil(std::int64_t y, int month, int day) {
  const std::int64_t m = month;
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int DaysIn(int month, std::int64_t year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  if (month == 2) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

Time TimeFromUtcFields(std::int64_t year, int month, int day, int hour,
                       int minute, int second, std::int32_t nanos) {
  std::int64_t secs = DaysFromCivil(year, month, day) * 86400 + hour * 3600 +
                      minute * 60 + second;
  return Time(secs, nanos, nullptr);
}

CivilTime CivilOf(const Time& t) {
  CivilTime c;
  c.zone = ZoneAt(t.location().get(), t.unix_seconds());
  std::int64_t days = FloorDiv(t.unix_seconds(), 86400);
  // The offset can carry into a neighboring day: 23:30 UTC at +3600 gives 88200, so days gains 1
  // and 1800 seconds remain. The carry must reach days before secs is reduced.
  std::int64_t secs = t.unix_seconds() - days * 86400 + c.zone.offset_seconds;
  days += FloorDiv(secs, 86400);
  secs -= FloorDiv(secs, 86400) * 86400;
  Date d = CivilFromDays(days);
  c.year = d.year;
  c.month = d.month;
  c.day = d.day;
  c.hour = static_cast<int>(secs / 3600);
  c.minute = static_cast<int>(secs / 60 % 60);
  c.second = static_cast<int>(secs % 60);
  c.nanos = t.nanos();
  // Day 0 was a Thursday, hence the 4; day -1 gives 3, Wednesday.
  c.weekday = static_cast<int>(days - FloorDiv(days + 4, 7) * 7 + 4);
  return c;
}

void AppendTime(std::string& out, const Time& t) {
  CivilTime c = CivilOf(t);
  if (c.year < 0) {
    // The sign stays outside the padding, which would count it as a digit: year -5 prints as
    // -0005.
    fmt::format_to(std::back_inserter(out), "-{:04}", -c.year);
  } else {
    fmt::format_to(std::back_inserter(out), "{:04}", c.year);
  }
  fmt::format_to(std::back_inserter(out), "-{:02}-{:02} {:02}:{:02}:{:02}",
                 c.month, c.day, c.hour, c.minute, c.second);
  if (c.nanos != 0) {
    // Nine digits keep leading zeros, so 5000000 ends as 005. Nonzero nanos leave a digit that
    // stops the trimming.
    std::string frac = fmt::format("{:09}", c.nanos);
    while (frac.back() == '0') frac.pop_back();
    out.push_back('.');
    out += frac;
  }
  int offset = c.zone.offset_seconds;
  char sign = offset < 0 ? '-' : '+';
  // Splitting the magnitude keeps the minutes positive: -16200 gives 270, printed as -0430.
  int minutes = (offset < 0 ? -offset : offset) / 60;
  fmt::format_to(std::back_inserter(out), " {}{:02}{:02} ", sign, minutes / 60,
                 minutes % 60);
  if (!c.zone.abbreviation.empty()) {
    out += c.zone.abbreviation;
  } else {
    fmt::format_to(std::back_inserter(out), "{}{:02}{:02}", sign, minutes / 60,
                   minutes % 60);
  }
}

std::string FormatTime(const Time& t) {
  std::string out;
  AppendTime(out, t);
  return out;
}

std::string TimeGoSyntax(const Time& t) {
  CivilTime c = CivilOf(t);
  std::string out = fmt::format("time.Date({}, time.{}, {}, {}, {}, {}, {}, ",
                                c.year, kLongMonths[c.month - 1], c.day, c.hour,
                                c.minute, c.second, c.nanos);
  const Location* loc = t.location().get();
  if (loc == nullptr) {
    out += "time.UTC";
  } else if (loc->is_local) {
    out += "time.Local";
  } else {
    out += "time.Location(";
    AppendQuoted(out, loc->name);
    out += ")";
  }
  out += ")";
  return out;
}

std::string_view LongMonthName(int index) { return kLongMonths[index]; }
std::string_view LongDayName(int index) { return kLongDays[index]; }

}  // namespace tavrik::convert
