// Lower-casing map keys while reading, for the readers that can store keys
// the way a registry that ignores their case compares them.
#ifndef TAVRIK_FORMATS_INTERNAL_FOLD_KEY_H_
#define TAVRIK_FORMATS_INTERNAL_FOLD_KEY_H_

#include <string>

#include "tavrik/base/export.h"

namespace tavrik::formats::internal {

// Replaces `key` by its unicode::ToLower form; false, with `key` as it was,
// when that is the same text.
TAVRIK_EXPORT bool FoldKeyInPlace(std::string& key);

}  // namespace tavrik::formats::internal

#endif  // TAVRIK_FORMATS_INTERNAL_FOLD_KEY_H_
