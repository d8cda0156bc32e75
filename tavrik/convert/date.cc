// Date texts: layouts in the reference-time notation (Mon Jan 2 15:04:05 MST
// 2006) read into time points.
#include "tavrik/convert/internal/date.h"

#include <array>
#include <cstdint>
#include <optional>

#include "tavrik/base/ascii.h"
#include "tavrik/convert/convert.h"

namespace tavrik::convert {
namespace {

// Tried from first to last, and the first layout that takes the whole text wins. The 22 has to
// equal the number of entries: a spare element would be an empty layout, and that accepts the
// empty text as the first day of year 0.
constexpr std::array<std::string_view, 22> kDateLayouts = {
    "2006-01-02T15:04:05Z07:00",                // RFC 3339
    "2006-01-02T15:04:05",                      // ISO 8601 without zone
    "Mon, 02 Jan 2006 15:04:05 -0700",          // RFC 1123 with numeric zone
    "Mon, 02 Jan 2006 15:04:05 MST",            // RFC 1123
    "02 Jan 06 15:04 -0700",                    // RFC 822 with numeric zone
    "02 Jan 06 15:04 MST",                      // RFC 822
    "Monday, 02-Jan-06 15:04:05 MST",           // RFC 850
    "Mon Jan _2 15:04:05 2006",                 // asctime
    "Mon Jan _2 15:04:05 MST 2006",             // Unix date
    "Mon Jan 02 15:04:05 -0700 2006",           // numeric zone before the year
    "2006-01-02 15:04:05.999999999 -0700 MST",  // default time text
    "2006-01-02",
    "02 Jan 2006",
    "2006-01-02 15:04:05 -07:00",
    "2006-01-02 15:04:05 -0700",
    "2006-01-02 15:04:05Z07:00",
    "2006-01-02 15:04:05",
    "3:04PM",                     // kitchen clock
    "Jan _2 15:04:05",            // stamp
    "Jan _2 15:04:05.000",        // with milliseconds
    "Jan _2 15:04:05.000000",     // with microseconds
    "Jan _2 15:04:05.000000000",  // with nanoseconds
};

constexpr std::string_view kShortMonths[] = {"Jan", "Feb", "Mar", "Apr",
                                             "May", "Jun", "Jul", "Aug",
                                             "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view kShortDays[] = {"Sun", "Mon", "Tue", "Wed",
                                           "Thu", "Fri", "Sat"};

// What a piece of layout asks the value to hold. kLiteral covers one layout byte that the value
// has to repeat exactly.
enum class Field {
  kLiteral,
  kLongWeekday,     // Monday
  kWeekday,         // Mon
  kMonth,           // Jan
  kZeroMonth,       // 01
  kZeroDay,         // 02
  kUnderDay,        // _2
  kLongYear,        // 2006
  kYear,            // 06
  kHour,            // 15
  kHour12,          // 3
  kZeroMinute,      // 04
  kZeroSecond,      // 05
  kPM,              // PM
  kNumTZ,           // -0700
  kNumColonTZ,      // -07:00
  kISO8601ColonTZ,  // Z07:00
  kTZ,              // MST
  kFracFixed,       // .000 (exactly n digits)
  kFracOptional,    // .999 (optional, any number of digits)
};

struct Chunk {
  Field field;
  std::size_t length;  // bytes of the layout taken by the chunk
  int digits = 0;      // for fractions
};

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The layout chunk at the start of `layout`.
Chunk NextChunk(std::string_view layout) {
  struct Named {
    std::string_view text;
    Field field;
  };
  // Searched in order, so "Monday" has to stand before "Mon": otherwise the short name would match
  // first and leave "day" to be compared as literal text.
  static constexpr Named kNamed[] = {
      {"Monday", Field::kLongWeekday},
      {"Mon", Field::kWeekday},
      {"MST", Field::kTZ},
      {"Jan", Field::kMonth},
      {"2006", Field::kLongYear},
      {"06", Field::kYear},
      {"01", Field::kZeroMonth},
      {"02", Field::kZeroDay},
      {"_2", Field::kUnderDay},
      {"15", Field::kHour},
      {"3", Field::kHour12},
      {"04", Field::kZeroMinute},
      {"05", Field::kZeroSecond},
      {"PM", Field::kPM},
      {"-07:00", Field::kNumColonTZ},
      {"-0700", Field::kNumTZ},
      {"Z07:00", Field::kISO8601ColonTZ},
  };
  for (const Named& n : kNamed) {
    if (StartsWith(layout, n.text)) return {n.field, n.text.size()};
  }
  // ".000" gives j = 4 and digits = 3. A run followed by another digit, such as ".0001", is no
  // fraction and falls through to a literal point.
  if (layout.size() >= 2 && layout[0] == '.' &&
      (layout[1] == '0' || layout[1] == '9')) {
    char c = layout[1];
    std::size_t j = 1;
    while (j < layout.size() && layout[j] == c) ++j;
    if (j == layout.size() || !(layout[j] >= '0' && layout[j] <= '9')) {
      return {c == '0' ? Field::kFracFixed : Field::kFracOptional, j,
              static_cast<int>(j - 1)};
    }
  }
  return {Field::kLiteral, 1};
}

bool DigitAt(std::string_view s, std::size_t i) {
  return i < s.size() && ascii::IsDigit(s[i]);
}

// Reads exactly `n` digits.
bool FixedNumber(std::string_view& s, std::size_t n, int& out) {
  // A failure leaves s where it was, though out may hold part of the number; the callers here give
  // up on the layout or offset at that point.
  if (s.size() < n) return false;
  out = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!DigitAt(s, i)) return false;
    out = out * 10 + (s[i] - '0');
  }
  s.remove_prefix(n);
  return true;
}

// Reads one or two digits.
bool ShortNumber(std::string_view& s, int& out) {
  if (!DigitAt(s, 0)) return false;
  out = s[0] - '0';
  std::size_t n = 1;
  if (DigitAt(s, 1)) {
    out = out * 10 + (s[1] - '0');
    n = 2;
  }
  s.remove_prefix(n);
  return true;
}

// Finds one of `names` at the start of `s`, ignoring ASCII letter case.
int Lookup(std::string_view& s, const std::string_view* names, int count) {
  // A hit is cut from s and its index returned; a miss returns -1 with s unchanged. Names longer
  // than what remains are skipped, which keeps s[j] in range.
  for (int i = 0; i < count; ++i) {
    std::string_view name = names[i];
    if (s.size() < name.size()) continue;
    bool match = true;
    for (std::size_t j = 0; j < name.size() && match; ++j) {
      char a = s[j], b = name[j];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
      match = a == b;
    }
    if (match) {
      s.remove_prefix(name.size());
      return i;
    }
  }
  return -1;
}

// The nanoseconds of a fraction ".ddd..." of `n` bytes, the point included;
// digits beyond the ninth are read but dropped.
bool Nanoseconds(std::string_view s, std::size_t n, std::int32_t& out) {
  if (n < 2 || s[0] != '.') return false;
  std::int32_t ns = 0;
  std::size_t i = 1;
  for (; i < n; ++i) {
    if (!DigitAt(s, i)) return false;
    // Nine digits at most reach ns, so its largest value, 999999999, fits in 32 bits.
    if (i <= 9) ns = ns * 10 + (s[i] - '0');
  }
  // Scales a short fraction up to nine digits: for ".5" n is 2, ns is 5, and the eight rounds for
  // k = 2 to 9 make 500000000.
  for (std::size_t k = n; k <= 9; ++k) ns *= 10;
  out = ns;
  return true;
}

// Length of a zone abbreviation at the start of `s`, or 0: three upper-case
// letters, four ending in T (or WITA), five ending in T, and ChST, MeST.
std::size_t ZoneAbbreviationLength(std::string_view s) {
  if (s.size() < 3) return 0;
  if (StartsWith(s, "ChST") || StartsWith(s, "MeST")) return 4;
  // Counting stops at 6, enough to tell that a run is too long, so six or more capitals give 0.
  // "CETX" counts 4 but does not end in T and gives 0 too.
  std::size_t upper = 0;
  while (upper < 6 && upper < s.size() && s[upper] >= 'A' && s[upper] <= 'Z')
    ++upper;
  switch (upper) {
    case 3:
      return 3;
    case 4:
      return (s[3] == 'T' || StartsWith(s, "WITA")) ? 4 : 0;
    case 5:
      return s[4] == 'T' ? 5 : 0;
    default:
      return 0;
  }
}

// A numeric zone offset: sign, hours and minutes, with or without a colon.
bool NumericOffset(std::string_view& s, bool colon, int& offset) {
  const std::size_t need = colon ? 6 : 5;
  if (s.size() < need) return false;
  char sign = s[0];
  if (sign != '+' && sign != '-') return false;
  // hh and mm are separate views, so reading digits from them leaves s whole until the full offset
  // has been checked.
  std::string_view hh = s.substr(1, 2);
  std::string_view mm = colon ? s.substr(4, 2) : s.substr(3, 2);
  if (colon && s[3] != ':') return false;
  int h = 0, m = 0;
  if (!FixedNumber(hh, 2, h) || !FixedNumber(mm, 2, m)) return false;
  if (h > 24 || m > 59) return false;
  // Seconds east of UTC: "-00:30" gives (0 * 60 + 30) * 60 = 1800, then -1800.
  offset = (h * 60 + m) * 60;
  if (sign == '-') offset = -offset;
  s.remove_prefix(need);
  return true;
}

// Walks layout and value side by side, each chunk cutting its bytes from both, and gives up at the
// first mismatch. Day range, AM/PM and zone are settled after the loop because layouts place those
// fields in different orders.
std::optional<Time> ParseWithLayout(std::string_view layout,
                                    std::string_view value) {
  std::int64_t year = 0;
  // -1 marks a month or day the layout lacks, which later becomes 1; a day written "00" stays 0
  // and is refused.
  int month = -1, day = -1, hour = 0, minute = 0, second = 0;
  std::int32_t nsec = 0;
  bool pm_set = false, am_set = false, utc = false;
  // Kept apart from 0, so that "+00:00" still counts as a given offset.
  std::optional<int> zone_offset;
  std::string_view zone_name;

  while (!layout.empty()) {
    Chunk chunk = NextChunk(layout);
    if (chunk.field == Field::kLiteral) {
      if (value.empty() || value[0] != layout[0]) return std::nullopt;
      value.remove_prefix(1);
      layout.remove_prefix(1);
      continue;
    }
    layout.remove_prefix(chunk.length);
    int n = 0;
    switch (chunk.field) {
      case Field::kLiteral:
        break;
      case Field::kLongYear:
        if (!FixedNumber(value, 4, n)) return std::nullopt;
        year = n;
        break;
      case Field::kYear:
        if (!FixedNumber(value, 2, n)) return std::nullopt;
        // 69 to 99 land in 1969 to 1999, 00 to 68 in 2000 to 2068.
        year = n >= 69 ? 1900 + n : 2000 + n;
        break;
      case Field::kMonth:
        month = Lookup(value, kShortMonths, 12) + 1;
        if (month == 0) return std::nullopt;
        break;
      case Field::kZeroMonth:
        if (!FixedNumber(value, 2, month) || month < 1 || month > 12)
          return std::nullopt;
        break;
      case Field::kWeekday:
        if (Lookup(value, kShortDays, 7) < 0) return std::nullopt;
        break;
      case Field::kLongWeekday: {
        std::string_view names[7];
        for (int i = 0; i < 7; ++i) names[i] = LongDayName(i);
        if (Lookup(value, names, 7) < 0) return std::nullopt;
        break;
      }
      case Field::kZeroDay:
        // The range check waits until month and year are known, since "02 Jan 2006" gives the day
        // first.
        if (!FixedNumber(value, 2, day)) return std::nullopt;
        break;
      case Field::kUnderDay:
        // A space stands in for the leading zero of a one-digit day.
        if (!value.empty() && value[0] == ' ') {
          value.remove_prefix(1);
          // Exactly one digit after the space: in "Nov  20" the day reads as 2 and the left-over
          // "0" fails against the layout's next space.
          if (!FixedNumber(value, 1, day)) return std::nullopt;
        } else if (!ShortNumber(value, day)) {
          return std::nullopt;
        }
        break;
      case Field::kHour:
        if (!ShortNumber(value, hour) || hour > 23) return std::nullopt;
        break;
      case Field::kHour12:
        if (!ShortNumber(value, hour) || hour < 1 || hour > 12)
          return std::nullopt;
        break;
      case Field::kZeroMinute:
        if (!FixedNumber(value, 2, minute) || minute > 59) return std::nullopt;
        break;
      case Field::kZeroSecond: {
        if (!FixedNumber(value, 2, second) || second > 59) return std::nullopt;
        // A fraction right after the seconds is read even when the layout
        // shows none, unless the layout's own fraction comes next.
        if (value.size() >= 2 && value[0] == '.' && DigitAt(value, 1)) {
          Chunk next = NextChunk(layout);
          // Leaves the fraction in place for the layout's own chunk; a fixed one would fail if it
          // were already taken.
          if (next.field == Field::kFracFixed ||
              next.field == Field::kFracOptional)
            break;
          std::size_t len = 2;
          while (DigitAt(value, len)) ++len;
          if (!Nanoseconds(value, len, nsec)) return std::nullopt;
          value.remove_prefix(len);
        }
        break;
      }
      case Field::kPM:
        if (value.size() < 2) return std::nullopt;
        if (StartsWith(value, "PM")) {
          pm_set = true;
        } else if (StartsWith(value, "AM")) {
          am_set = true;
        } else {
          return std::nullopt;
        }
        value.remove_prefix(2);
        break;
      case Field::kISO8601ColonTZ:
        // A "Z" means UTC; anything else has to be an offset with a colon, read by the shared code
        // below.
        if (!value.empty() && value[0] == 'Z') {
          value.remove_prefix(1);
          utc = true;
          break;
        }
        [[fallthrough]];
      case Field::kNumColonTZ:
      case Field::kNumTZ: {
        int offset = 0;
        if (!NumericOffset(value, chunk.field != Field::kNumTZ, offset))
          return std::nullopt;
        zone_offset = offset;
        break;
      }
      case Field::kTZ: {
        if (StartsWith(value, "UTC")) {
          value.remove_prefix(3);
          utc = true;
          break;
        }
        std::size_t len = ZoneAbbreviationLength(value);
        if (len == 0) return std::nullopt;
        zone_name = value.substr(0, len);
        value.remove_prefix(len);
        break;
      }
      case Field::kFracFixed: {
        std::size_t len = static_cast<std::size_t>(chunk.digits) + 1;
        if (value.size() < len || !Nanoseconds(value, len, nsec))
          return std::nullopt;
        value.remove_prefix(len);
        break;
      }
      case Field::kFracOptional: {
        if (value.size() < 2 || value[0] != '.' || !DigitAt(value, 1)) break;
        std::size_t len = 2;
        while (DigitAt(value, len)) ++len;
        if (!Nanoseconds(value, len, nsec)) return std::nullopt;
        value.remove_prefix(len);
        break;
      }
    }
  }
  // Text left over fails the layout, so "2017-11-20 " with its trailing space does not pass as a
  // date.
  if (!value.empty()) return std::nullopt;
  // "12:05PM" keeps 12, "9:30PM" becomes 21, "12:05AM" becomes 0.
  if (pm_set && hour < 12) hour += 12;
  if (am_set && hour == 12) hour = 0;
  if (month < 0) month = 1;
  if (day < 0) day = 1;
  if (day < 1 || day > DaysIn(month, year)) return std::nullopt;

  // The wall-clock fields are first taken as UTC; the zone code below shifts the result.
  Time t = TimeFromUtcFields(year, month, day, hour, minute, second, nsec);
  if (utc) return t;
  const std::shared_ptr<const Location>& local = LocalLocation();
  if (zone_offset) {
    // A wall time ahead of UTC is an earlier instant: 09:30 at +01:00 is 1511170200 - 3600 =
    // 1511166600, or 08:30 UTC.
    std::int64_t secs = t.unix_seconds() - *zone_offset;
    ZoneInfo info = ZoneAt(local.get(), secs);
    // The local zone is asked at that very instant, so daylight time counts: +01:00 in Berlin is
    // local in November but a fixed zone in July.
    if (info.offset_seconds == *zone_offset &&
        (zone_name.empty() || info.abbreviation == zone_name)) {
      return Time(secs, nsec, local);
    }
    return Time(secs, nsec, FixedZone(std::string(zone_name), *zone_offset));
  }
  if (!zone_name.empty()) {
    // The local zone's own abbreviation (standard or daylight time, probed
    // at the instant and half a year either side) means the local zone.
    constexpr std::int64_t kHalfYear = 182 * 86400;
    for (std::int64_t probe : {t.unix_seconds(), t.unix_seconds() - kHalfYear,
                               t.unix_seconds() + kHalfYear}) {
      ZoneInfo info = ZoneAt(local.get(), probe);
      if (info.abbreviation == zone_name) {
        // Uses the offset of the probe that matched, not the one in force at the date: "CEST" on a
        // November day in Berlin is shifted by 7200 seconds.
        return Time(t.unix_seconds() - info.offset_seconds, nsec, local);
      }
    }
    // An abbreviation unknown to the local zone says nothing about its offset, so the wall time is
    // kept at offset 0 under that name.
    return Time(t.unix_seconds(), nsec, FixedZone(std::string(zone_name), 0));
  }
  // No zone in the text means UTC, not the local zone.
  return t;
}

}  // namespace

std::span<const std::string_view> DateLayouts() { return kDateLayouts; }

namespace internal {

// Returns on the first layout that fits. When none does, or the list is empty, the result is a
// default Time with an error that quotes the text.
Result<Time> parseDateWith(std::string_view s,
                           std::span<const std::string_view> layouts) {
  for (std::string_view layout : layouts) {
    if (std::optional<Time> t = ParseWithLayout(layout, s)) return *t;
  }
  return {Time(), Error("unable to parse date: " + std::string(s))};
}

}  // namespace internal

// The outcome can depend on the process's local zone, which decides whether an offset or
// abbreviation yields that zone or a fixed one.
Result<Time> StringToDate(std::string_view s) {
  return internal::parseDateWith(s, kDateLayouts);
}

}  // namespace tavrik::convert
