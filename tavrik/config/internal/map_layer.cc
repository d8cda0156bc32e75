/*
 * Searches nested setting maps for a key and stores values in them. A search hands back a pointer
 * into the maps, or into the caller's holder when an AnyMap was converted on the way, so both must
 * stay unchanged while the result is used. The search with path prefixes runs the segment walk
 * afterwards only to tell a hidden key from an absent one.
 */
#include "tavrik/config/internal/map_layer.h"

#include "tavrik/config/internal/conversions.h"

namespace tavrik::config::internal {

using convert::AnyValue;
using convert::Kind;
using convert::StringMap;

namespace {

// The value under `key` in `m`, or null: one ordered search and a test for
// equality of the entry found.
const AnyValue* FindEntry(const StringMap& m, std::string_view key) {
  const auto& storage = m.storage();
  auto it = storage.lower_bound(MapKey{key});
  if (it == storage.end()) return nullptr;
  return KeyEqual(it->first, key) ? &it->second : nullptr;
}

}  // namespace

Search SearchDeep(const StringMap& m, const KeyPath& path, AnyValue& holder,
                  const AnyValue*& found) {
  found = nullptr;
  if (m.empty()) return Search::kAbsent;
  const StringMap* current = &m;
  // Cannot wrap: even an empty key has one segment.
  const std::size_t last = path.size() - 1;
  for (std::size_t i = 0;; ++i) {
    const AnyValue* value = FindEntry(*current, path[i]);
    if (value == nullptr || value->is_nothing()) return Search::kAbsent;
    if (i == last) {
      found = value;
      return Search::kFound;
    }
    if (value->kind() == Kind::kStringMap) {
      current = &value->as_string_map();
    } else if (value->kind() == Kind::kAnyMap) {
      // Converted in full before holder is replaced, since value may lie inside the map that
      // holder keeps from an earlier step.
      StringMap converted = ToStringMap(*value);
      holder = std::move(converted);
      current = &holder.as_string_map();
    } else {
      return Search::kHidden;
    }
  }
}

Search SearchWithPathPrefixes(const StringMap& m, const KeyPath& path,
                              AnyValue& holder, const AnyValue*& found) {
  found = nullptr;
  if (m.empty()) return Search::kAbsent;
  // Every joined prefix tried begins with the first segment, and so does
  // every parent path: most keys are ruled out by one search.
  auto it = m.storage().lower_bound(MapKey{path[0]});
  // Keys that begin with the segment sort together from this position on, so the first one
  // decides. For "server", landing on "service" ends the search, while "serverless" passes and is
  // left to the full search.
  if (it == m.storage().end() ||
      !std::string_view(it->first).starts_with(path[0])) {
    return Search::kAbsent;
  }
  const AnyValue* value =
      searchMapWithPathPrefixesIn(m, path.segments(), holder);
  if (value != nullptr && !value->is_nothing()) {
    found = value;
    return Search::kFound;
  }
  if (!path.nested()) return Search::kAbsent;
  AnyValue unused;
  const AnyValue* parent = nullptr;
  return SearchDeep(m, path, unused, parent) == Search::kHidden
             ? Search::kHidden
             : Search::kAbsent;
}

const AnyValue& StoreAt(const StringMap& target, std::string_view key,
                        AnyValue&& value, StringMap* parent) {
  const StringMap* map = &target;
  StringMap::Storage* storage = &target.storage();
  // Walked segment by segment, without splitting the key first.
  for (std::size_t end = FindDelim(key); end != key.size();
       end = FindDelim(key)) {
    const std::string_view segment = key.substr(0, end);
    auto it = storage->lower_bound(MapKey{segment});
    if (it == storage->end() || !KeyEqual(it->first, segment)) {
      // The position found is also where the new entry belongs, so it serves as the hint.
      it = storage->emplace_hint(it, std::string(segment), StringMap());
    } else if (it->second.kind() != Kind::kStringMap) {
      it->second = StringMap();
    }
    map = &it->second.as_string_map();
    storage = &map->storage();
    key.remove_prefix(end + 1);
  }
  if (parent != nullptr) *parent = *map;
  // Must outlive leaf, which views it when the segment needed folding.
  std::string buffer;
  const std::string_view leaf = FoldKeyInto(key, buffer);
  auto it = storage->lower_bound(MapKey{leaf});
  if (it != storage->end() && KeyEqual(it->first, leaf)) {
    it->second = std::move(value);
  } else {
    it = storage->emplace_hint(it, std::string(leaf), std::move(value));
  }
  return it->second;
}

}  // namespace tavrik::config::internal
