// Sizes in bytes as texts give them: "1KB", " 5 mb ", "10b".
#ifndef TAVRIK_CONFIG_INTERNAL_SIZES_H_
#define TAVRIK_CONFIG_INTERNAL_SIZES_H_

#include <cstdint>
#include <string_view>

#include "tavrik/base/result.h"

namespace tavrik::config::internal {

// "1KB", " 5 mb ", "10b": a byte count with an optional k/m/g multiplier
// before a final "b" or "B". Numbers read as ToInt reads them (base prefixes
// included); unreadable or negative numbers and overflowing products give 0.
std::uint64_t parseSizeInBytes(std::string_view size);

// parseSizeInBytes, failing where it gives 0 for a number that does not
// read, is negative or does not fit in 64 bits.
Result<std::uint64_t> ParseSizeStrictly(std::string_view size);

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_SIZES_H_
