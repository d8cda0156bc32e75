/*
 * Derives variable names from keys and looks up the ones bound by hand; it deals in names only and
 * reads no variable's value.
 */
#include "tavrik/config/internal/env_bindings.h"

#include "tavrik/base/unicode.h"

namespace tavrik::config::internal {

std::string EnvBindings::mergeWithEnvPrefix(std::string_view key) const {
  if (prefix_.empty()) return unicode::ToUpper(key);
  std::string name = prefix_;
  name.push_back('_');
  name.append(key);
  return unicode::ToUpper(name);
}

std::string EnvBindings::VariableFor(std::string_view name) const {
  return replacer_.has_value() ? replacer_->Replace(name) : std::string(name);
}

const std::string* EnvBindings::Bound(std::string_view key) const {
  if (bound_.empty()) return nullptr;
  auto it = bound_.find(MapKey{key});
  return it == bound_.end() ? nullptr : &it->second;
}

bool EnvBindings::HidesBelow(const KeyPath& path) const {
  if (bound_.empty()) return false;
  // Stops short of the full path, so a bound key does not hide itself: for "a.b.c" only "a" and
  // "a.b" are tried.
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (bound_.find(MapKey{path.Prefix(i)}) != bound_.end()) return true;
  }
  return false;
}

}  // namespace tavrik::config::internal
