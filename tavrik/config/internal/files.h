// Path and map helpers of the registry's file handling.
#ifndef TAVRIK_CONFIG_INTERNAL_FILES_H_
#define TAVRIK_CONFIG_INTERNAL_FILES_H_

#include <string>
#include <string_view>

#include "tavrik/base/export.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::config::internal {

// `in` made absolute and cleaned. A leading "$HOME" is replaced by the
// variable HOME; then a leading "$NAME" (up to the first "/", or the whole
// path when there is none) by the variable NAME. A relative result is taken
// against the working directory; when that cannot be found the error is
// logged and the result is "".
TAVRIK_EXPORT std::string absPathify(std::string_view in);

// Merges `src` into `tgt`: keys are matched ignoring case; a key new to the
// target is stored under the source's key, two StringMaps (or two AnyMaps)
// are merged recursively, and any other value replaces the target's value
// only when both are of the same kind (otherwise the mismatch is logged at
// ERROR and the target keeps its value). Every entry stored into `tgt` is
// also stored into `itgt`, when given, under the same string key.
TAVRIK_EXPORT void mergeMaps(const convert::StringMap& src,
                             convert::StringMap& tgt,
                             const convert::AnyMap* itgt);

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_FILES_H_
