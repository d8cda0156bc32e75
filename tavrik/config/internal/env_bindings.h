// Environment bindings: variables bound to keys (BindEnv), and the names
// automatic environment reads (AutomaticEnv, SetEnvPrefix,
// SetEnvKeyReplacer). A variable that is set and not empty answers after
// changed flags; nothing exists below a bound key, nor below a key whose
// automatic variable is set.
#ifndef TAVRIK_CONFIG_INTERNAL_ENV_BINDINGS_H_
#define TAVRIK_CONFIG_INTERNAL_ENV_BINDINGS_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tavrik/config/internal/keys.h"
#include "tavrik/config/util.h"

namespace tavrik::config::internal {

class EnvBindings {
 public:
  using Map = std::map<std::string, std::string, std::less<>>;

  const Map& map() const { return bound_; }
  void Bind(std::string key, std::string variable) {
    bound_.insert_or_assign(std::move(key), std::move(variable));
  }

  bool automatic() const { return automatic_; }
  void SetAutomatic() { automatic_ = true; }
  const std::string& prefix() const { return prefix_; }
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  const std::optional<Replacer>& replacer() const { return replacer_; }
  void SetReplacer(std::optional<Replacer> r) { replacer_ = std::move(r); }

  // The automatic name of a key: upper-cased, after the upper-cased prefix
  // and "_" when a prefix is set ("license.header" gives LICENSE.HEADER).
  std::string mergeWithEnvPrefix(std::string_view key) const;
  // The name getEnv reads for `name`: the replacer applied, when one is set.
  std::string VariableFor(std::string_view name) const;
  // The variable bound to the lower-case key, or null.
  const std::string* Bound(std::string_view key) const;
  // True when a parent path of the nested key is bound.
  bool HidesBelow(const KeyPath& path) const;

 private:
  Map bound_;
  std::string prefix_;
  bool automatic_ = false;
  std::optional<Replacer> replacer_;
};

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_ENV_BINDINGS_H_
