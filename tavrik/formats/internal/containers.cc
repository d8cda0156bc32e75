/*
 * Turns the map and list kinds of an AnyValue into plain vectors, so that writers need not handle
 * each kind. Maps with string keys are taken in their own order, while maps with AnyValue keys
 * first have each key turned into text and are then sorted.
 */
#include "tavrik/formats/internal/containers.h"

#include <algorithm>

namespace tavrik::formats::internal {

using convert::AnyValue;
using convert::Kind;

// Relies on the map kinds being declared next to each other in Kind. A new one must lie inside
// this range and get a case in StringKeyedEntries, whose default yields no entries.
bool IsMap(const AnyValue& value) {
  return value.kind() >= Kind::kStringMap && value.kind() <= Kind::kAnyValueListMap;
}

bool IsList(const AnyValue& value) {
  return value.kind() == Kind::kList || value.kind() == Kind::kStringList;
}

namespace {

bool KeyText(const AnyValue& key, bool allow_int_keys, std::string& out) {
  if (key.is_text()) {
    out = key.as_text();
    return true;
  }
  if (allow_int_keys && key.is_signed()) {
    out = std::to_string(key.as_int());
    return true;
  }
  if (allow_int_keys && key.is_unsigned()) {
    out = std::to_string(key.as_uint());
    return true;
  }
  return false;
}

// Does not sort: the promised key order rests on how these maps iterate.
template <typename Map>
void StringEntries(const Map& map, Entries& out) {
  for (const auto& [k, v] : map) out.emplace_back(k, AnyValue(v));
}

template <typename Map>
bool AnyEntries(const Map& map, bool allow_int_keys, Entries& out,
                std::string& bad_key) {
  for (const auto& [k, v] : map) {
    std::string text;
    // Entries gathered before the bad key stay in `out`, so it is of no use after a failure.
    if (!KeyText(k, allow_int_keys, text)) {
      bad_key = k.is_nothing() ? "nothing" : "a key that is not a text";
      return false;
    }
    out.emplace_back(std::move(text), AnyValue(v));
  }
  // Order is by text, so 10 comes before 9. Integer 1 and text "1" both become "1"; both are kept,
  // in map order.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

}  // namespace

bool StringKeyedEntries(const AnyValue& map, bool allow_int_keys, Entries& out,
                        std::string& bad_key) {
  out.clear();
  switch (map.kind()) {
    case Kind::kStringMap: StringEntries(map.as_string_map(), out); return true;
    case Kind::kStringStringMap: StringEntries(map.as_string_string_map(), out); return true;
    case Kind::kStringStringListMap: StringEntries(map.as_string_string_list_map(), out); return true;
    case Kind::kStringValueListMap: StringEntries(map.as_string_value_list_map(), out); return true;
    case Kind::kAnyMap: return AnyEntries(map.as_any_map(), allow_int_keys, out, bad_key);
    case Kind::kAnyStringMap: return AnyEntries(map.as_any_string_map(), allow_int_keys, out, bad_key);
    case Kind::kAnyStringListMap: return AnyEntries(map.as_any_string_list_map(), allow_int_keys, out, bad_key);
    case Kind::kAnyValueListMap: return AnyEntries(map.as_any_value_list_map(), allow_int_keys, out, bad_key);
    default: return true;
  }
}

std::vector<AnyValue> ListItems(const AnyValue& list) {
  std::vector<AnyValue> items;
  if (list.kind() == Kind::kList) {
    items.assign(list.as_list().begin(), list.as_list().end());
  } else if (list.kind() == Kind::kStringList) {
    for (const std::string& s : list.as_string_list()) items.emplace_back(s);
  }
  return items;
}

// The result may point into `value` and must not outlive it. The hop limit ends reference cycles,
// giving nothing.
const AnyValue& Deref(const AnyValue& value) {
  static const AnyValue kNothing;
  const AnyValue* v = &value;
  for (int hops = 0; v->kind() == Kind::kReference; ++hops) {
    if (!v->as_reference().target || hops > 64) return kNothing;
    v = v->as_reference().target.get();
  }
  return *v;
}

}  // namespace tavrik::formats::internal
