/*
 * Turns doubles and time points into text and converts between calendar dates and day counts.
 * FormatFloatMarked builds on FormatFloatShortest, and FormatRfc3339 shifts the instant by its
 * location's offset before CivilFromDays splits it into a date. Nothing here keeps state between
 * calls.
 */
#include "tavrik/formats/internal/text_forms.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/core.h>

namespace tavrik::formats::internal {

std::string FormatFloatShortest(double value) {
  char buf[64];
  double magnitude = std::fabs(value);
  bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
  // 64 bytes hold every result, because fixed notation is limited to magnitudes below 1e21 and the
  // digits are the shortest that read back.
  auto [end, ec] = std::to_chars(
      buf, buf + sizeof buf, value,
      exponent ? std::chars_format::scientific : std::chars_format::fixed);
  (void)ec;
  std::string text(buf, end);
  if (exponent) {
    // "1e-07" -> "1e-7": drop leading zeros of the exponent.
    std::size_t e = text.find('e');
    if (e != std::string::npos && e + 2 < text.size()) {
      std::size_t digits = e + 2;
      std::size_t first = digits;
      while (first + 1 < text.size() && text[first] == '0') ++first;
      text.erase(digits, first - digits);
    }
  }
  return text;
}

std::string FormatFloatMarked(double value) {
  std::string text = FormatFloatShortest(value);
  // 3.0 comes out as "3" and becomes "3.0"; "1e+21" already has an exponent and stays.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years run from March here, so January and February count to the year before and a leap day
  // falls at its end. 1970-01-01 gives year 1969, era 4, yoe 369, doy 306 and doe 135080, hence
  // 584388 + 135080 - 719468 = 0.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month,
                   unsigned& day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  year = yoe + era * 400 + (month <= 2);
}

int OffsetSeconds(const convert::Time& time) {
  return time.location() ? time.location()->offset_seconds : 0;
}

std::string FormatRfc3339(const convert::Time& time) {
  const int offset = OffsetSeconds(time);
  std::int64_t local = time.unix_seconds() + offset;
  // Rounds toward minus infinity so that secs stays in 0..86399: local -1 gives day -1 and second
  // 86399, 1969-12-31T23:59:59.
  std::int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  std::int64_t secs = local - days * 86400;
  std::int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year,
                                month, day, secs / 3600, secs / 60 % 60,
                                secs % 60);
  if (time.nanos() != 0) {
    // Padding to nine digits keeps the leading zeros that place the digits: 5000000 gives "005".
    std::string frac = fmt::format("{:09}", time.nanos());
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    out += '.';
    out += frac;
  }
  if (offset == 0) {
    out += 'Z';
  } else {
    int abs = std::abs(offset);
    out += fmt::format("{}{:02}:{:02}", offset < 0 ? '-' : '+', abs / 3600,
                       abs / 60 % 60);
  }
  return out;
}

}  // namespace tavrik::formats::internal
