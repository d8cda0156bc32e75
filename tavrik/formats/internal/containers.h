// Uniform access to the many map and list kinds of AnyValue, for writers.
#ifndef TAVRIK_FORMATS_INTERNAL_CONTAINERS_H_
#define TAVRIK_FORMATS_INTERNAL_CONTAINERS_H_

#include <string>
#include <utility>
#include <vector>

#include "tavrik/base/export.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::formats::internal {

using Entries = std::vector<std::pair<std::string, convert::AnyValue>>;

// True for every map kind.
TAVRIK_EXPORT bool IsMap(const convert::AnyValue& value);
// True for the list kinds.
TAVRIK_EXPORT bool IsList(const convert::AnyValue& value);

// The entries of a map kind with string keys, sorted by key. A key of an
// AnyValue-keyed map must be a text (or, with `allow_int_keys`, an integer,
// written in decimal); otherwise returns false and names the key in `bad_key`.
TAVRIK_EXPORT bool StringKeyedEntries(const convert::AnyValue& map,
                                      bool allow_int_keys, Entries& out,
                                      std::string& bad_key);

// The elements of a list kind.
TAVRIK_EXPORT std::vector<convert::AnyValue> ListItems(
    const convert::AnyValue& list);

// Follows references to their target (nothing for a null reference).
TAVRIK_EXPORT const convert::AnyValue& Deref(const convert::AnyValue& value);

}  // namespace tavrik::formats::internal

#endif  // TAVRIK_FORMATS_INTERNAL_CONTAINERS_H_
