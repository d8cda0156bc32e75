// Aliases: other names of keys (RegisterAlias). An alias stands for its key
// in every operation, and nothing exists below an alias name.
#ifndef TAVRIK_CONFIG_INTERNAL_ALIASES_H_
#define TAVRIK_CONFIG_INTERNAL_ALIASES_H_

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrik/config/internal/keys.h"

namespace tavrik::config::internal {

// One step of an alias chain: the name and what it stands for.
using AliasHop = std::pair<std::string, std::string>;

// Logs the "Alias <from> to <to>" line that every hop of a resolution logs.
void LogAliasHop(const AliasHop& hop);

class Aliases {
 public:
  using Map = std::map<std::string, std::string, std::less<>>;

  bool empty() const { return map_.empty(); }
  bool contains(std::string_view alias) const {
    return map_.find(MapKey{alias}) != map_.end();
  }
  const Map& map() const { return map_; }
  void Add(std::string alias, std::string key) {
    map_.insert_or_assign(std::move(alias), std::move(key));
  }

  // realKey: the key at the end of the alias chain starting at `key`. Each
  // hop is logged, or appended to `hops` when it is given (for a lookup that
  // logs them again every time it is used).
  std::string Resolve(std::string_view key,
                      std::vector<AliasHop>* hops = nullptr) const;

  // True when the nested key lies below an alias name. The aliases, seen as
  // a map, hold only texts, so only the first segment can hide a key.
  bool Hides(const KeyPath& path) const {
    return path.nested() && !map_.empty() && contains(path[0]);
  }

 private:
  Map map_;
};

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_ALIASES_H_
