// Lenient conversion of dynamic values to one wanted type: texts, booleans,
// integers, floats, time points, durations, lists of strings and three map
// shapes.
//
// Each conversion comes in two forms: ToXE returns the value and an error,
// ToX returns only the value (the zero value, an empty container, or the
// documented partial result on failure). Nothing throws, whatever the input.
// Containers returned "the same" share the caller's storage.
#ifndef TAVRIK_CONVERT_CONVERT_H_
#define TAVRIK_CONVERT_CONVERT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/convert/time.h"

namespace tavrik::convert {

// bool as is; nothing false; int (only that kind) true when not 0; the texts
// "1", "t", "T", "TRUE", "true", "True" / "0", "f", "F", "FALSE", "false",
// "False". Other texts give the reader's syntax error, other kinds
// "unable to cast %#v of type %T to bool".
[[nodiscard]] TAVRIK_EXPORT Result<bool> ToBoolE(const AnyValue& v);
TAVRIK_EXPORT bool ToBool(const AnyValue& v);

// Integers as they are (unsigned values above the signed maximum wrap to
// negative numbers), floats truncated toward zero, texts read with C-style
// base prefixes ("0x1F" is 31, "010" is 8, "-5"; "0b11" and "1_000" are
// errors), booleans 1 and 0, nothing 0.
// A float that is NaN or outside the signed 64-bit range is an error, as is
// any text that does not read completely.
[[nodiscard]] TAVRIK_EXPORT Result<std::int64_t> ToIntE(const AnyValue& v);
TAVRIK_EXPORT std::int64_t ToInt(const AnyValue& v);
// As ToIntE; only the message names int64.
[[nodiscard]] TAVRIK_EXPORT Result<std::int64_t> ToInt64E(const AnyValue& v);
TAVRIK_EXPORT std::int64_t ToInt64(const AnyValue& v);

// Floats, integers (nearest float64), decimal texts ("-2.5e3", inf,
// infinity, nan in any letter case; hexadecimal mantissas, digit separators
// and out-of-range texts are errors) and booleans. Nothing is an error here.
[[nodiscard]] TAVRIK_EXPORT Result<double> ToFloat64E(const AnyValue& v);
TAVRIK_EXPORT double ToFloat64(const AnyValue& v);

// Texts as they are, numbers in decimal (floats with the shortest round-trip
// digits and no exponent: "1.5", "3", "1000000000000000000000"), booleans,
// byte strings and tagged texts, durations and time points in their text
// form, records through their text form or error message; nothing gives "".
// Lists, maps and references are errors.
[[nodiscard]] TAVRIK_EXPORT Result<std::string> ToStringE(const AnyValue& v);
TAVRIK_EXPORT std::string ToString(const AnyValue& v);

// Time points as they are; texts through StringToDate; int, int64, int32,
// uint, uint64 and uint32 as seconds since 1970-01-01 00:00:00 UTC, shown in
// the local zone.
[[nodiscard]] TAVRIK_EXPORT Result<Time> ToTimeE(const AnyValue& v);
TAVRIK_EXPORT Time ToTime(const AnyValue& v);

// Durations as they are, integers as nanoseconds, floats truncated to
// nanoseconds (NaN or beyond the 64-bit range is an error), texts through the
// duration reader ("1.5h"; a text with no unit letter is read as nanoseconds:
// "5" is 5ns).
[[nodiscard]] TAVRIK_EXPORT Result<Duration> ToDurationE(const AnyValue& v);
TAVRIK_EXPORT Duration ToDuration(const AnyValue& v);

// Lists element by element through ToString, lists of strings as the same
// list, texts split at runs of white space, any other value as a one-element
// list of its ToStringE. Nothing is an error.
[[nodiscard]] TAVRIK_EXPORT Result<StringList> ToStringSliceE(
    const AnyValue& v);
TAVRIK_EXPORT StringList ToStringSlice(const AnyValue& v);

// A StringMap as the same map; an AnyMap as a new StringMap keyed by the
// ToString of each key (when two keys give the same text, the one that comes
// later in key order wins). Anything else is an error.
[[nodiscard]] TAVRIK_EXPORT Result<StringMap> ToStringMapE(const AnyValue& v);
TAVRIK_EXPORT StringMap ToStringMap(const AnyValue& v);

// A map of strings as the same map; StringMap, map from value to string and
// AnyMap as a new map with keys and values through ToString.
[[nodiscard]] TAVRIK_EXPORT Result<StringStringMap> ToStringMapStringE(
    const AnyValue& v);
TAVRIK_EXPORT StringStringMap ToStringMapString(const AnyValue& v);

// A map of string lists as the same map; the other map shapes converted
// entry by entry. For an AnyMap the first key or value that fails stops the
// conversion: the entries converted so far are returned with the error.
[[nodiscard]] TAVRIK_EXPORT Result<StringStringListMap> ToStringMapStringSliceE(
    const AnyValue& v);
TAVRIK_EXPORT StringStringListMap ToStringMapStringSlice(const AnyValue& v);

// Reads a date text in the first of these layouts that matches all of it:
// RFC 3339, ISO 8601 without zone, RFC 1123 (numeric zone, then named), RFC
// 822 (numeric, then named), RFC 850, asctime, Unix date, Ruby date, the
// default time text, "2006-01-02", "02 Jan 2006", "2006-01-02 15:04:05" with
// "-07:00", "-0700", "Z07:00" or no zone, "3:04PM", and the stamps "Jan _2
// 15:04:05" (with optional .000, .000000, .000000000). Fails with
// "unable to parse date: <text>".
[[nodiscard]] TAVRIK_EXPORT Result<Time> StringToDate(std::string_view s);

// The layouts StringToDate tries, in order.
TAVRIK_EXPORT std::span<const std::string_view> DateLayouts();

}  // namespace tavrik::convert

#endif  // TAVRIK_CONVERT_CONVERT_H_
