#include "tavrik/config/internal/settings_maps.h"

#include <utility>
#include <vector>

#include "tavrik/config/internal/conversions.h"

namespace tavrik::config::internal {

using convert::AnyMap;
using convert::AnyValue;
using convert::Kind;
using convert::StringMap;

AnyValue searchMap(const StringMap& source,
                   std::span<const std::string_view> path) {
  if (path.empty()) return source;
  AnyValue holder;
  const AnyValue* found = searchMapIn(source, path, holder);
  return found == nullptr ? AnyValue() : *found;
}

const AnyValue* searchMapIn(const StringMap& source,
                            std::span<const std::string_view> path,
                            AnyValue& holder) {
  const StringMap* current = &source;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const AnyValue* next = current->Find(MapKey{path[i]});
    if (next == nullptr) return nullptr;
    if (i + 1 == path.size()) return next;
    if (next->kind() == Kind::kStringMap) {
      current = &next->as_string_map();
    } else if (next->kind() == Kind::kAnyMap) {
      // Converted before `holder` lets go of the map it may hold now.
      StringMap converted = internal::ToStringMap(*next);
      holder = std::move(converted);
      current = &holder.as_string_map();
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

namespace {

// The segments joined with ".", as a view when they lie one after another in
// one text (as the segments of a KeyPath do).
std::string_view JoinedView(std::span<const std::string_view> path,
                            std::string& buffer) {
  bool contiguous = true;
  for (std::size_t i = 1; i < path.size() && contiguous; ++i) {
    const char* end = path[i - 1].data() + path[i - 1].size();
    contiguous = path[i].data() == end + 1 && *end == '.';
  }
  if (contiguous) {
    const char* begin = path.front().data();
    const char* end = path.back().data() + path.back().size();
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
  }
  buffer = JoinPath(path);
  return buffer;
}

}  // namespace

AnyValue searchMapWithPathPrefixes(const StringMap& source,
                                   std::span<const std::string_view> path) {
  if (path.empty()) return source;
  AnyValue holder;
  const AnyValue* found = searchMapWithPathPrefixesIn(source, path, holder);
  return found == nullptr ? AnyValue() : *found;
}

namespace {

// searchMapWithPathPrefixesIn, told once whether the segments lie one after
// another in one text and whether their prefixes need folding.
const AnyValue* SearchPrefixes(const StringMap& source,
                               std::span<const std::string_view> path,
                               bool contiguous, bool fold, AnyValue& holder) {
  std::string joined;
  std::string folded;
  for (std::size_t i = path.size(); i > 0; --i) {
    std::string_view prefix;
    if (contiguous) {
      const char* begin = path.front().data();
      const char* end = path[i - 1].data() + path[i - 1].size();
      prefix = std::string_view(begin, static_cast<std::size_t>(end - begin));
    } else {
      joined = JoinPath(path.first(i));
      prefix = joined;
    }
    if (fold) {
      folded = FoldKey(prefix);
      prefix = folded;
    }
    const AnyValue* value = source.Find(MapKey{prefix});
    if (value == nullptr) continue;
    if (i == path.size()) return value;
    if (value->kind() == Kind::kStringMap) {
      const AnyValue* found = SearchPrefixes(
          value->as_string_map(), path.subspan(i), contiguous, fold, holder);
      if (found != nullptr && !found->is_nothing()) return found;
    } else if (value->kind() == Kind::kAnyMap) {
      // The converted map lives only for this search: its value is copied.
      AnyValue found = searchMapWithPathPrefixes(internal::ToStringMap(*value),
                                                 path.subspan(i));
      if (!found.is_nothing()) {
        holder = std::move(found);
        return &holder;
      }
    }
  }
  return nullptr;
}

}  // namespace

const AnyValue* searchMapWithPathPrefixesIn(
    const StringMap& source, std::span<const std::string_view> path,
    AnyValue& holder) {
  if (path.empty()) return nullptr;
  // JoinedView fills the buffer only when the segments do not lie one after
  // another.
  std::string buffer;
  std::string_view whole = JoinedView(path, buffer);
  bool contiguous = buffer.empty();
  return SearchPrefixes(source, path, contiguous, NeedsFolding(whole), holder);
}

StringMap deepSearch(StringMap m, std::span<const std::string_view> path) {
  for (std::string_view segment : path) {
    AnyValue* value = m.Find(segment);
    if (value != nullptr && value->kind() == Kind::kStringMap) {
      m = value->as_string_map();
      continue;
    }
    StringMap fresh;
    m.Set(std::string(segment), fresh);
    m = fresh;
  }
  return m;
}

// The walks below keep their own stack instead of recursing, so that a map
// nested however deep (a key of many segments given to Set) cannot exhaust
// the thread's stack.

StringMap copyAndInsensitiviseMap(const StringMap& m) {
  StringMap root;
  // Pairs of a map to copy and the new map that receives its entries.
  std::vector<std::pair<StringMap, StringMap>> pending = {{m, root}};
  while (!pending.empty()) {
    auto [from, to] = std::move(pending.back());
    pending.pop_back();
    for (const auto& [key, value] : from) {
      if (value.kind() == Kind::kStringMap || value.kind() == Kind::kAnyMap) {
        StringMap copy;
        to.Set(FoldKey(key), copy);
        pending.emplace_back(value.kind() == Kind::kStringMap
                                 ? value.as_string_map()
                                 : internal::ToStringMap(value),
                             copy);
      } else {
        to.Set(FoldKey(key), value);
      }
    }
  }
  return root;
}

AnyValue toCaseInsensitiveValue(const AnyValue& value) {
  switch (value.kind()) {
    case Kind::kStringMap:
      return copyAndInsensitiviseMap(value.as_string_map());
    case Kind::kAnyMap:
      return copyAndInsensitiviseMap(internal::ToStringMap(value));
    default:
      return value;
  }
}

void insensitiviseMap(StringMap& m) {
  std::vector<StringMap> pending = {m};
  // Keys that need folding are collected first: re-inserting while iterating
  // could visit a moved entry twice.
  std::vector<std::string> renamed;
  while (!pending.empty()) {
    StringMap current = std::move(pending.back());
    pending.pop_back();
    StringMap::Storage& entries = current.storage();
    renamed.clear();
    for (auto& [key, value] : entries) {
      if (value.kind() == Kind::kStringMap) {
        pending.push_back(value.as_string_map());
      } else if (value.kind() == Kind::kAnyMap) {
        StringMap converted = internal::ToStringMap(value);
        value = converted;
        pending.push_back(std::move(converted));
      }
      if (NeedsFolding(key) && FoldKey(key) != key) renamed.push_back(key);
    }
    for (const std::string& key : renamed) {
      auto node = entries.extract(key);
      node.key() = FoldKey(key);
      entries.insert_or_assign(std::move(node.key()), std::move(node.mapped()));
    }
  }
}

namespace {

// flattenAndMergeMap of `m`, whose entries' full names are built in `name`:
// it holds the map's prefix (with its delimiter) and is restored at the end.
void FlattenInto(std::unordered_set<std::string>& keys, const StringMap& m,
                 std::string& name) {
  struct Level {
    const StringMap::Storage* map;
    StringMap::const_iterator next;
    std::size_t base;  // the length of the map's prefix in `name`
  };
  // String-keyed copies of AnyMaps, alive while their level is walked.
  std::vector<StringMap> converted;
  std::vector<Level> stack = {{&m.storage(), m.storage().begin(), name.size()}};
  const std::size_t base = name.size();
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.map->end()) {
      stack.pop_back();
      continue;
    }
    const auto& [key, value] = *level.next++;
    name.resize(level.base);
    name.append(key);
    const bool is_map =
        value.kind() == Kind::kStringMap || value.kind() == Kind::kAnyMap;
    if (!is_map) {
      keys.insert(NeedsFolding(name) ? FoldKey(name) : name);
      continue;
    }
    // A name already in the set hides the whole subtree.
    if (!name.empty() && keys.contains(name)) continue;
    if (!name.empty()) name.append(kKeyDelim);
    const StringMap::Storage* inner;
    if (value.kind() == Kind::kStringMap) {
      inner = &value.as_string_map().storage();
    } else {
      converted.push_back(internal::ToStringMap(value));
      inner = &converted.back().storage();
    }
    stack.push_back(Level{inner, inner->begin(), name.size()});
  }
  name.resize(base);
}

}  // namespace

void flattenAndMergeMap(std::unordered_set<std::string>& keys,
                        const StringMap& m, std::string_view prefix) {
  std::string name(prefix);
  if (!name.empty()) {
    if (keys.contains(name)) return;
    name.append(kKeyDelim);
  }
  FlattenInto(keys, m, name);
}

std::size_t CountLeaves(const StringMap& m) {
  std::size_t count = 0;
  std::vector<const StringMap::Storage*> pending = {&m.storage()};
  while (!pending.empty()) {
    const StringMap::Storage* map = pending.back();
    pending.pop_back();
    for (const auto& entry : *map) {
      const AnyValue& value = entry.second;
      if (value.kind() == Kind::kStringMap) {
        pending.push_back(&value.as_string_map().storage());
      } else if (value.kind() == Kind::kAnyMap) {
        count += value.as_any_map().size();
      } else {
        ++count;
      }
    }
  }
  return count;
}

bool HasParentIn(const std::unordered_set<std::string>& keys,
                 std::string_view key) {
  KeyPath path(key);
  std::string parent;
  for (std::size_t i = 1; i < path.size(); ++i) {
    parent.assign(path.Prefix(i));
    if (keys.contains(parent)) return true;
  }
  return false;
}

}  // namespace tavrik::config::internal
