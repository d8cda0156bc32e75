// Flag bindings (BindFlagValue, BindQuillet): keys read from flags. A bound
// flag that the user changed answers right after the overrides; one that
// was not changed answers last, with its default; nothing exists below a
// bound key. Flags are read at the moment of each lookup.
#ifndef TAVRIK_CONFIG_INTERNAL_FLAG_BINDINGS_H_
#define TAVRIK_CONFIG_INTERNAL_FLAG_BINDINGS_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "tavrik/config/flags.h"
#include "tavrik/config/internal/keys.h"
#include "tavrik/convert/any_value.h"

namespace tavrik::config::internal {

// The first record of `text` read as comma-separated values (fields may be
// double-quoted, "" standing for one quote inside them). An empty text or a
// malformed record gives an empty list.
std::vector<std::string> readAsCSV(std::string_view text);
// The value a bound flag gives now, by its type name: an integer for the
// int types, a boolean for "bool", a list for "stringSlice" (its text read as
// comma-separated values), its text otherwise.
convert::AnyValue ValueOfFlag(const FlagValue& flag);

class FlagBindings {
 public:
  using Map = std::map<std::string, std::shared_ptr<FlagValue>, std::less<>>;

  const Map& map() const { return map_; }
  void Bind(std::string key, std::shared_ptr<FlagValue> flag) {
    map_.insert_or_assign(std::move(key), std::move(flag));
  }

  // The flag bound to the lower-case key, or null.
  const FlagValue* Find(std::string_view key) const;
  // True when a parent path of the nested key is bound.
  bool HidesBelow(const KeyPath& path) const;

 private:
  Map map_;
};

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_FLAG_BINDINGS_H_
