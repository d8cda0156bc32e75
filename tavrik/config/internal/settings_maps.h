// Nested settings maps: searching them, making the maps along a path,
// lower-casing their keys and listing their leaves. Every map a registry
// holds has lower-case keys at every level.
#ifndef TAVRIK_CONFIG_INTERNAL_SETTINGS_MAPS_H_
#define TAVRIK_CONFIG_INTERNAL_SETTINGS_MAPS_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "tavrik/config/internal/keys.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::config::internal {

// The value stored under `path` in `source`, or nothing. Segments are matched
// exactly; an AnyMap met on the way is converted with ToStringMap and searched
// the same way; a plain value before the last segment gives nothing. No
// segments: the map itself.
convert::AnyValue searchMap(const convert::StringMap& source,
                            std::span<const std::string_view> path);
// searchMap without copying the value: a pointer into `source`, or into
// `holder`, which keeps a map converted from an AnyMap on the way; null for
// nothing found. `path` must not be empty.
const convert::AnyValue* searchMapIn(const convert::StringMap& source,
                                     std::span<const std::string_view> path,
                                     convert::AnyValue& holder);

// searchMap for maps whose keys may themselves contain ".": the joined,
// lower-cased prefixes of `path` are tried longest first, and a map found
// under a shorter prefix is searched for the rest the same way. With
// {"a.b": 1, "a": {"b": 2}} the path a, b gives 1.
convert::AnyValue searchMapWithPathPrefixes(
    const convert::StringMap& source, std::span<const std::string_view> path);
// searchMapWithPathPrefixes without copying the value: a pointer into
// `source` or into `holder` (see searchMapIn); null for nothing found.
// `path` must not be empty.
const convert::AnyValue* searchMapWithPathPrefixesIn(
    const convert::StringMap& source, std::span<const std::string_view> path,
    convert::AnyValue& holder);

// Walks `path` from `m`, creating an empty StringMap for every missing
// segment and replacing every value that is not a StringMap (AnyMaps too) by
// one; returns the innermost map.
convert::StringMap deepSearch(convert::StringMap m,
                              std::span<const std::string_view> path);

// A new map with every key lower-cased, recursively through StringMaps and
// AnyMaps (converted with ToStringMap); `m` is not modified.
convert::StringMap copyAndInsensitiviseMap(const convert::StringMap& m);

// A map value is replaced by its copyAndInsensitiviseMap (an AnyMap is first
// converted with ToStringMap); every other value is returned unchanged.
convert::AnyValue toCaseInsensitiveValue(const convert::AnyValue& value);

// Lower-cases every key of `m` in place, recursively; nested AnyMaps are
// converted to StringMaps on the way. Maps inside lists are left alone. When
// two keys differ only in case one value survives.
void insensitiviseMap(convert::StringMap& m);

// Adds the lower-cased dotted names of the leaves of `m` (values that are not
// maps, nothing included) to `keys`, below `prefix`. A non-empty prefix that
// is already a member hides its whole subtree.
void flattenAndMergeMap(std::unordered_set<std::string>& keys,
                        const convert::StringMap& m, std::string_view prefix);

// The number of leaves of `m` and the maps inside it, an AnyMap counting its
// entries without a look inside them: as many names as flattenAndMergeMap
// adds for a map of StringMaps, so that a set can be sized once instead of
// growing through every power of two.
std::size_t CountLeaves(const convert::StringMap& m);

// Adds each lower-cased key of `flat` unless one of its parent paths is
// already a member.
template <typename Range>
void mergeFlatMap(std::unordered_set<std::string>& keys, const Range& flat);

// True when a parent path of `key` (shortest first) is a member of `keys`.
bool HasParentIn(const std::unordered_set<std::string>& keys,
                 std::string_view key);

template <typename Range>
void mergeFlatMap(std::unordered_set<std::string>& keys, const Range& flat) {
  for (const auto& entry : flat) {
    const std::string& key = entry.first;
    if (HasParentIn(keys, key)) continue;
    keys.insert(NeedsFolding(key) ? FoldKey(key) : key);
  }
}

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_SETTINGS_MAPS_H_
