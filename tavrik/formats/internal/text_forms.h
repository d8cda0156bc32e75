// Text forms shared by the format writers: numbers, time points and the
// calendar arithmetic behind them.
#ifndef TAVRIK_FORMATS_INTERNAL_TEXT_FORMS_H_
#define TAVRIK_FORMATS_INTERNAL_TEXT_FORMS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "tavrik/base/export.h"
#include "tavrik/convert/time.h"

namespace tavrik::formats::internal {

// Shortest text that reads back as `value`: fixed notation for magnitudes in
// [1e-6, 1e21), otherwise exponent notation with at least one exponent digit
// ("1e+21", "1e-7"). Not for NaN or infinities.
TAVRIK_EXPORT std::string FormatFloatShortest(double value);

// Like FormatFloatShortest, but the text always reads back as a float
// (".0" is appended to integral values written in fixed notation).
TAVRIK_EXPORT std::string FormatFloatMarked(double value);

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
TAVRIK_EXPORT std::int64_t DaysFromCivil(std::int64_t year, unsigned month,
                                         unsigned day);
TAVRIK_EXPORT void CivilFromDays(std::int64_t days, std::int64_t& year,
                                 unsigned& month, unsigned& day);

// The UTC offset in seconds at which `time` is shown.
TAVRIK_EXPORT int OffsetSeconds(const convert::Time& time);

// RFC 3339 text with the fraction only when not zero, trailing zeros removed
// ("2006-01-02T15:04:05.5+01:00", "...Z" for a zero offset).
TAVRIK_EXPORT std::string FormatRfc3339(const convert::Time& time);

}  // namespace tavrik::formats::internal

#endif  // TAVRIK_FORMATS_INTERNAL_TEXT_FORMS_H_
