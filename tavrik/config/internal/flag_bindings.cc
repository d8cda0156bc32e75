/*
 * Finds the flag bound to a key and converts a flag's current text to the kind of value its type
 * name calls for, keeping no result between calls.
 */
#include "tavrik/config/internal/flag_bindings.h"

#include "tavrik/base/csv.h"
#include "tavrik/config/internal/conversions.h"

namespace tavrik::config::internal {

using convert::AnyValue;

std::vector<std::string> readAsCSV(std::string_view text) {
  auto [fields, err] = ReadCSVRecord(text);
  if (err) return {};
  // A structured binding is not moved implicitly on return; without std::move the list would be
  // copied.
  return std::move(fields);
}

AnyValue ValueOfFlag(const FlagValue& flag) {
  const std::string type = flag.ValueType();
  if (type == "int" || type == "int8" || type == "int16" || type == "int32" ||
      type == "int64") {
    return AnyValue::Int(ToInt(AnyValue(flag.ValueString())));
  }
  if (type == "bool") return AnyValue(ToBool(AnyValue(flag.ValueString())));
  if (type == "stringSlice") {
    const std::string text = flag.ValueString();
    std::string_view inner = text;
    // Outer brackets go first: [a,"b,c"] becomes a,"b,c", which reads as two items, a and b,c.
    if (inner.starts_with('[')) inner.remove_prefix(1);
    if (inner.ends_with(']')) inner.remove_suffix(1);
    return AnyValue(convert::StringList(readAsCSV(inner)));
  }
  return AnyValue(flag.ValueString());
}

const FlagValue* FlagBindings::Find(std::string_view key) const {
  if (map_.empty()) return nullptr;
  auto it = map_.find(MapKey{key});
  return it == map_.end() ? nullptr : it->second.get();
}

bool FlagBindings::HidesBelow(const KeyPath& path) const {
  if (map_.empty()) return false;
  // A flag bound to the key itself does not count, only one on a shorter path.
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (map_.find(MapKey{path.Prefix(i)}) != map_.end()) return true;
  }
  return false;
}

}  // namespace tavrik::config::internal
