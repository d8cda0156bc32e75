// Reading a date against a list of layouts, the step under StringToDate.
#ifndef TAVRIK_CONVERT_INTERNAL_DATE_H_
#define TAVRIK_CONVERT_INTERNAL_DATE_H_

#include <span>
#include <string_view>

#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/convert/time.h"

namespace tavrik::convert::internal {

// Tries each layout (written in the reference-time notation:
// "2006-01-02T15:04:05Z07:00") in order and returns the first result that
// reads the whole text, or the zero time point and
// "unable to parse date: <text>".
[[nodiscard]] TAVRIK_EXPORT Result<Time> parseDateWith(
    std::string_view s, std::span<const std::string_view> layouts);

}  // namespace tavrik::convert::internal

#endif  // TAVRIK_CONVERT_INTERNAL_DATE_H_
