// Feeds arbitrary bytes to the date, duration, integer and float readers,
// the conversions and the printf formatter. Besides crashes and sanitizer
// reports, it checks that every text a reader accepts survives a round trip
// through the matching writer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrik/base/strconv.h"
#include "tavrik/convert/convert.h"
#include "tavrik/convert/format.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrik;
  using namespace tavrik::convert;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto [date, date_err] = StringToDate(text);
  if (!date_err) {
    // An accepted text formats without trouble; a rejected one leaves the zero time.
    Check(!FormatTime(date).empty());
  } else {
    Check(date == Time());
  }

  auto [nanos, dur_err] = ParseDuration(text);
  if (!dur_err) {
    auto [back, back_err] = ParseDuration(FormatDuration(nanos));
    Check(!back_err && back == nanos);
  } else {
    Check(nanos == 0);
  }

  for (int bits : {0, 8, 32, 64}) {
    auto [n, int_err] = ParseInt(text, 0, bits);
    if (!int_err) {
      auto [back, back_err] = ParseInt(std::to_string(n), 10, bits);
      Check(!back_err && back == n);
    }
    auto [u, uint_err] = ParseUint(text, 0, bits);
    if (!uint_err) Check(ParseUint(std::to_string(u), 10, bits).value == u);
  }

  // The C-style prefixed reader the conversions use: what it accepts reads
  // back from its decimal text, and ToIntE agrees with it.
  auto [p, prefixed_err] = ParsePrefixedInt(text, 64);
  if (!prefixed_err) {
    auto [back, back_err] = ParsePrefixedInt(std::to_string(p), 64);
    Check(!back_err && back == p);
  }
  AnyValue value{std::string(text)};
  {
    auto [n, err] = ToIntE(value);
    Check(!err == !prefixed_err && n == (prefixed_err ? 0 : p));
  }

  auto [f, float_err] = ParseFloat(text, 64);
  if (!float_err && std::isfinite(f)) {
    Check(ParseFloat(FormatFloat(f, 'g', -1, 64), 64).value == f);
    Check(ParseFloat(ToString(AnyValue(f)), 64).value == f);
  }
  // The decimal reader behind ToFloat64E accepts a subset of ParseFloat's
  // texts, with the same values.
  auto [d, decimal_err] = ParseDecimalFloat(text, 64);
  if (!decimal_err) {
    Check(!float_err);
    Check(std::isnan(d) ? std::isnan(f) : d == f);
    auto [conv, conv_err] = ToFloat64E(value);
    Check(!conv_err && (std::isnan(d) ? std::isnan(conv) : conv == d));
  }

  (void)ToBool(value);
  (void)ToFloat64(value);
  (void)ToDuration(value);
  (void)ToStringSlice(value);
  (void)ToTime(value);

  // The input as a format, over arguments of several kinds.
  const AnyValue args[] = {AnyValue(42), AnyValue("s"), AnyValue(-1.5), AnyValue::Uint8(7),
                           AnyValue(ValueList{1, "x"}), AnyValue(), AnyValue(Duration{1500})};
  (void)Sprintf(text, args);
  return 0;
}
