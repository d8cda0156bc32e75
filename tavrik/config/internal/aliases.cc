#include "tavrik/config/internal/aliases.h"

#include "tavrik/logging/default_notepad.h"

namespace tavrik::config::internal {

void LogAliasHop(const AliasHop& hop) {
  logging::DEBUG().Println("Alias", hop.first, "to", hop.second);
}

std::string Aliases::Resolve(std::string_view key,
                             std::vector<AliasHop>* hops) const {
  std::string current(key);
  // RegisterAlias refuses cycles; the bound only guards against a loop ever
  // being introduced.
  for (std::size_t n = 0; n <= map_.size(); ++n) {
    auto it = map_.find(current);
    if (it == map_.end()) break;
    AliasHop hop(current, it->second);
    if (hops != nullptr) {
      hops->push_back(hop);
    } else {
      LogAliasHop(hop);
    }
    current = it->second;
  }
  return current;
}

}  // namespace tavrik::config::internal
