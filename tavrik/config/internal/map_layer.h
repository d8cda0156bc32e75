// The sources whose settings are nested maps: overrides, the configuration
// file, the key/value store and defaults. A value found answers; a plain
// value at a parent path of the key hides the key in this source and in
// every lower one.
#ifndef TAVRIK_CONFIG_INTERNAL_MAP_LAYER_H_
#define TAVRIK_CONFIG_INTERNAL_MAP_LAYER_H_

#include "tavrik/config/internal/keys.h"
#include "tavrik/config/internal/settings_maps.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::config::internal {

enum class Search { kAbsent, kFound, kHidden };

// searchMap of the key in `m` and, when that finds nothing,
// isPathShadowedInDeepMap, in one walk down the segments: kFound with
// `found` set, kHidden when a parent path holds a plain value, else
// kAbsent. A stored nothing counts as absent and hides nothing. `holder`
// keeps a map converted from an AnyMap met on the way, which `found` may
// lie inside.
Search SearchDeep(const convert::StringMap& m, const KeyPath& path,
                  convert::AnyValue& holder, const convert::AnyValue*& found);

// The same for the configuration map, whose keys may contain the delimiter:
// searchMapWithPathPrefixes, then isPathShadowedInDeepMap.
Search SearchWithPathPrefixes(const convert::StringMap& m, const KeyPath& path,
                              convert::AnyValue& holder,
                              const convert::AnyValue*& found);

// How Set and SetDefault store: every segment but the last is walked from
// `target`, a missing one or one that holds anything but a StringMap
// becoming a new empty StringMap, and the value is stored under the
// lower-cased last segment, replacing what was there. The stored value;
// `parent`, when given, is set to the map it is stored in.
const convert::AnyValue& StoreAt(const convert::StringMap& target,
                                 std::string_view key,
                                 convert::AnyValue&& value,
                                 convert::StringMap* parent = nullptr);

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_MAP_LAYER_H_
