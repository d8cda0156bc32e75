/*
 * Checks how date texts become time points: the instant, the nanoseconds and the kind of zone that
 * comes with them. The StringToDate tests first pin the process's zone with ScopedTimeZone, since
 * the parser consults the local zone, then run tables of cases through CheckDates or compare
 * formatted text. The last test hands its own layouts to parseDateWith and needs no pinned zone,
 * because its texts name none. The zone is process-wide state, so these tests must not run beside
 * others in threads of one process.
 */
#include "tavrik/convert/internal/date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "tavrik/convert/convert.h"
#include "tavrik/convert/format.h"

namespace tavrik::convert {
namespace {

// Sets the process's local zone for one test and restores it afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    // Copied into a string before setenv, which may overwrite or free what getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty when TZ was not set, so the destructor removes the variable instead of setting it to an
  // empty text.
  std::optional<std::string> old_;
};

constexpr std::int64_t k0930 = 1511170200;  // 2017-11-20 09:30:00 UTC
constexpr std::int64_t k0830 = 1511166600;  // the same wall time at +01:00
// k0930 less nine and a half hours, 34200 seconds.
constexpr std::int64_t kDay = 1511136000;   // 2017-11-20 00:00:00 UTC

// The three outcomes of parsing: no location at all, the process's local zone, or a zone built
// from the text.
enum class Zone { kUtc, kLocal, kFixed };

struct DateCase {
  const char* text;
  std::int64_t unix_seconds;
  std::int32_t nanos;
  Zone zone;
  const char* zone_name;  // for kFixed
  int offset;             // for kFixed
};

void CheckDates(const std::vector<DateCase>& cases) {
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto [t, err] = StringToDate(c.text);
    // An ASSERT leaves CheckDates, so the cases after a failed parse are not run; the traced text
    // tells which one it was.
    ASSERT_FALSE(err) << err.Message();
    EXPECT_EQ(t.unix_seconds(), c.unix_seconds);
    EXPECT_EQ(t.nanos(), c.nanos);
    const Location* loc = t.location().get();
    switch (c.zone) {
      case Zone::kUtc:
        EXPECT_EQ(loc, nullptr);
        break;
      case Zone::kLocal:
        // Compares addresses: the parser must hand out the shared local zone object, not an equal
        // copy.
        EXPECT_EQ(loc, LocalLocation().get());
        break;
      case Zone::kFixed:
        ASSERT_NE(loc, nullptr);
        EXPECT_FALSE(loc->is_local);
        EXPECT_EQ(loc->name, c.zone_name);
        EXPECT_EQ(loc->offset_seconds, c.offset);
        break;
    }
  }
}

TEST(StringToDateTest, EveryLayoutInUtc) {
  ScopedTimeZone tz("UTC");
  // Texts without a year get year 0, and those without a month and day get January 1, so the
  // expected values are worked out from these bases.
  const std::int64_t year0 =
      TimeFromUtcFields(0, 1, 1, 0, 0, 0, 0).unix_seconds();
  const std::int64_t nov20_year0 =
      TimeFromUtcFields(0, 11, 20, 9, 30, 0, 0).unix_seconds();
  // Under UTC the local zone knows no "CET", so it becomes a fixed zone at offset 0 and the wall
  // time stays at k0930. For "-00:30" the instant lies half an hour later, k0930 + 1800.
  CheckDates({
      {"2017-11-20T09:30:00+01:00", k0830, 0, Zone::kFixed, "", 3600},
      {"2017-11-20T09:30:00Z", k0930, 0, Zone::kUtc, "", 0},
      {"2017-11-20T09:30:00.123-00:30", k0930 + 1800, 123000000, Zone::kFixed,
       "", -1800},
      {"2017-11-20T09:30:00", k0930, 0, Zone::kUtc, "", 0},
      {"Mon, 20 Nov 2017 09:30:00 +0100", k0830, 0, Zone::kFixed, "", 3600},
      {"Mon, 20 Nov 2017 09:30:00 CET", k0930, 0, Zone::kFixed, "CET", 0},
      {"Mon, 20 Nov 2017 09:30:00 UTC", k0930, 0, Zone::kUtc, "", 0},
      {"20 Nov 17 09:30 +0100", k0830, 0, Zone::kFixed, "", 3600},
      {"20 Nov 17 09:30 CET", k0930, 0, Zone::kFixed, "CET", 0},
      {"Monday, 20-Nov-17 09:30:00 CET", k0930, 0, Zone::kFixed, "CET", 0},
      {"Mon Nov 20 09:30:00 2017", k0930, 0, Zone::kUtc, "", 0},
      {"Sun Nov  5 09:30:00 2017", k0930 - 15 * 86400, 0, Zone::kUtc, "", 0},
      {"Mon Nov 20 09:30:00 CET 2017", k0930, 0, Zone::kFixed, "CET", 0},
      {"Mon Nov 20 09:30:00 +0100 2017", k0830, 0, Zone::kFixed, "", 3600},
      {"2017-11-20 09:30:00.5 +0100 CET", k0830, 500000000, Zone::kFixed, "CET",
       3600},
      {"2017-11-20 09:30:00 +0000 UTC", k0930, 0, Zone::kUtc, "", 0},
      {"2017-11-20", kDay, 0, Zone::kUtc, "", 0},
      {"20 Nov 2017", kDay, 0, Zone::kUtc, "", 0},
      {"2017-11-20 09:30:00 +01:00", k0830, 0, Zone::kFixed, "", 3600},
      {"2017-11-20 09:30:00 +0100", k0830, 0, Zone::kFixed, "", 3600},
      {"2017-11-20 09:30:00Z", k0930, 0, Zone::kUtc, "", 0},
      {"2017-11-20 09:30:00", k0930, 0, Zone::kUtc, "", 0},
      {"2017-11-20 09:30:00.000000001", k0930, 1, Zone::kUtc, "", 0},
      {"9:30PM", year0 + 21 * 3600 + 1800, 0, Zone::kUtc, "", 0},
      {"12:05AM", year0 + 300, 0, Zone::kUtc, "", 0},
      {"12:05PM", year0 + 12 * 3600 + 300, 0, Zone::kUtc, "", 0},
      {"Nov 20 09:30:00", nov20_year0, 0, Zone::kUtc, "", 0},
      {"Nov 20 09:30:00.123", nov20_year0, 123000000, Zone::kUtc, "", 0},
      {"Nov 20 09:30:00.123456789", nov20_year0, 123456789, Zone::kUtc, "", 0},
      {"Nov 20 09:30:00.1234567891", nov20_year0, 123456789, Zone::kUtc, "", 0},
      // Local zone UTC: a zero offset is the local zone's own.
      {"2017-11-20T09:30:00+00:00", k0930, 0, Zone::kLocal, "", 0},
  });
}

TEST(StringToDateTest, SharedRules) {
  ScopedTimeZone tz("UTC");
  // Reads value without looking at the error, so a failed parse shows up as the text of a default
  // Time.
  auto date = [](const char* text) {
    return FormatTime(StringToDate(text).value);
  };
  // Two-digit years pivot at 69.
  EXPECT_EQ(date("20 Nov 68 09:30 CET"), "2068-11-20 09:30:00 +0000 CET");
  EXPECT_EQ(date("20 Nov 69 09:30 CET"), "1969-11-20 09:30:00 +0000 CET");
  EXPECT_EQ(date("20 Nov 00 09:30 CET"), "2000-11-20 09:30:00 +0000 CET");
  // The weekday must be a name but is not checked against the date.
  EXPECT_EQ(date("Fri, 20 Nov 2017 09:30:00 +0100"),
            "2017-11-20 09:30:00 +0100 +0100");
  // Leap days.
  EXPECT_EQ(date("2016-02-29"), "2016-02-29 00:00:00 +0000 UTC");
  // Year 0 divides by 400, which makes it a leap year in the Gregorian rule.
  EXPECT_EQ(date("0000-02-29"), "0000-02-29 00:00:00 +0000 UTC");

  // A text belongs here only if all the layouts refuse it. Some miss a layout by a single trait:
  // "+0100" after the T form lacks the colon, and "cet" is not in capitals.
  for (const char* bad : {"20/11/2017",
                          "",
                          "2017-02-29",
                          "2017-04-31",
                          "2017-13-01",
                          "2017-00-10",
                          "2017-11-00",
                          "2017-11-20T24:00:00",
                          "2017-11-20T09:60:00",
                          "2017-11-20T09:30:60",
                          "2017-11-20T09:30:00+0100",
                          "2017-11-20 ",
                          " 2017-11-20",
                          "2017-11-20  09:30:00",
                          "2017-1-20",
                          "17-11-20",
                          "Foo, 20 Nov 2017 09:30:00 CET",
                          "Mon, 20 Nov 2017 09:30:00 cet",
                          "Mon, 20 Nov 2017 09:30:00 CETX",
                          "13:30PM",
                          "0:30PM",
                          "9:30pm",
                          "Nov 20 09:30:00.",
                          "2017-11-20T09:30:00.Z",
                          "2017-11-20\xFF",
                          "Nov  20 09:30:00",
                          "2017-11-20T09:30:00+25:00"}) {
    SCOPED_TRACE(bad);
    auto [t, err] = StringToDate(bad);
    // Failure gives a default Time, and the message repeats the text byte for byte, the invalid
    // \xFF included.
    EXPECT_EQ(t, Time());
    EXPECT_EQ(err.Message(), std::string("unable to parse date: ") + bad);
  }
}

TEST(StringToDateTest, LocalZoneRules) {
  ScopedTimeZone tz("Europe/Berlin");
  // Berlin's summer offset, 7200 seconds, on a November wall time: "CEST" is honoured with its own
  // offset although CET is in force that day.
  const std::int64_t k0730 = k0930 - 7200;
  const std::int64_t jul20_0930 = 1500543000;  // 2017-07-20 09:30:00 UTC
  CheckDates({
      // The offset of the local zone at that instant gives the local zone.
      {"2017-11-20T09:30:00+01:00", k0830, 0, Zone::kLocal, "", 0},
      {"2017-07-20T09:30:00+02:00", jul20_0930 - 7200, 0, Zone::kLocal, "", 0},
      // In summer +01:00 is not the local offset.
      {"2017-07-20T09:30:00+01:00", jul20_0930 - 3600, 0, Zone::kFixed, "",
       3600},
      // The local abbreviations mean the local zone with their offsets.
      {"Mon, 20 Nov 2017 09:30:00 CET", k0830, 0, Zone::kLocal, "", 0},
      {"Thu, 20 Jul 2017 09:30:00 CEST", jul20_0930 - 7200, 0, Zone::kLocal, "",
       0},
      {"Mon, 20 Nov 2017 09:30:00 CEST", k0730, 0, Zone::kLocal, "", 0},
      // Other abbreviations are zones of that name at offset 0.
      {"Mon, 20 Nov 2017 09:30:00 EST", k0930, 0, Zone::kFixed, "EST", 0},
      // Offset and abbreviation together must both be the local zone's.
      {"2017-11-20 09:30:00.5 +0100 CET", k0830, 500000000, Zone::kLocal, "",
       0},
      {"2017-11-20 09:30:00 +0100 EET", k0830, 0, Zone::kFixed, "EET", 3600},
      {"2017-11-20 09:30:00", k0930, 0, Zone::kUtc, "", 0},
  });
  // Instant 0 shown in the local zone, one hour ahead of UTC in January 1970.
  EXPECT_EQ(FormatValue(ToTime(0)), "1970-01-01 01:00:00 +0100 CET");
  EXPECT_EQ(FormatValue(StringToDate("Thu, 20 Jul 2017 09:30:00 CEST").value),
            "2017-07-20 09:30:00 +0200 CEST");
}

TEST(ParseDateWithTest, TriesLayoutsInOrder) {
  const std::string_view layouts[] = {"02 Jan 2006", "2006-01-02",
                                      "Jan _2 15:04:05.000"};
  // "02 Jan 2006" reads 20 as the day, then meets "1" where it wants a space; the second layout
  // takes the text.
  EXPECT_EQ(internal::parseDateWith("2017-11-20", layouts).value.unix_seconds(),
            kDay);
  // The layout's own fraction requires exactly its digits.
  const std::string_view millis[] = {"Jan _2 15:04:05.000"};
  EXPECT_TRUE(internal::parseDateWith("Nov 20 09:30:00.123", millis).ok());
  // Two digits are too few for ".000"; with four, the last one is left over and fails the layout.
  EXPECT_FALSE(internal::parseDateWith("Nov 20 09:30:00.12", millis).ok());
  EXPECT_FALSE(internal::parseDateWith("Nov 20 09:30:00.1234", millis).ok());
  // An empty list of layouts goes straight to the error.
  auto [t, err] = internal::parseDateWith("x", {});
  EXPECT_EQ(t, Time());
  EXPECT_EQ(err.Message(), "unable to parse date: x");
  EXPECT_EQ(DateLayouts().size(), 22u);
}

}  // namespace
}  // namespace tavrik::convert
