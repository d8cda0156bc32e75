#include "tavrik/config/internal/environment.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

extern char** environ;

namespace tavrik::config::internal {
namespace {

// Numbers of variable names, shared by every thread.
struct Names {
  static constexpr std::size_t kMost = std::size_t{1} << 20;
  std::mutex mu;
  std::unordered_map<std::string, std::uint32_t> ids;
};

Names& TheNames() {
  // Never destroyed: lookups may run in destructors at exit.
  static Names& names = *new Names();
  return names;
}

// True when `entry` is "name=...".
bool HoldsName(const char* entry, std::string_view name) {
  return std::strncmp(entry, name.data(), name.size()) == 0 &&
         entry[name.size()] == '=';
}

// Set when the calling thread's index has been destroyed; trivially
// destructible, so it can still be read then.
thread_local bool tls_destroyed = false;

struct IndexOfThread {
  Environment index;
  ~IndexOfThread() { tls_destroyed = true; }
};

}  // namespace

std::uint32_t InternVariable(std::string_view name) {
  Names& names = TheNames();
  std::lock_guard lock(names.mu);
  auto it = names.ids.find(std::string(name));
  if (it != names.ids.end()) return it->second;
  if (names.ids.size() >= Names::kMost) return VariableName::kNoId;
  const auto id = static_cast<std::uint32_t>(names.ids.size());
  names.ids.emplace(std::string(name), id);
  return id;
}

Environment* Environment::Current() {
  if (tls_destroyed) return nullptr;
  thread_local IndexOfThread holder;
  Environment& env = holder.index;
  if (!env.Unchanged()) env.Rebuild();
  return &env;
}

bool Environment::Unchanged() const {
  char** table = environ;
  if (table != table_) return false;
  if (table == nullptr) return true;
  // Each entry is read only after the one before it matched, so nothing
  // past the table's end is read (a table that shrank in place, as unsetenv
  // leaves it, still holds its old number of slots).
  const std::size_t end = entries_.size();
  for (std::size_t i = watched_; i < end; ++i) {
    if (table[i] != entries_[i]) return false;
  }
  return true;
}

void Environment::Rebuild() {
  char** table = environ;
  // Where the new table first differs from the old one.
  std::size_t same = 0;
  if (table != nullptr) {
    while (same + 1 < entries_.size() && table[same] == entries_[same] &&
           table[same] != nullptr) {
      ++same;
    }
  }
  if (table == table_ || same > 0) {
    if (table_ != nullptr || entries_.size() > 1) {
      changedFrom_ = std::min(changedFrom_, same);
    }
  } else {
    // A table made anew, not grown from the old one: nothing is known
    // about where it will change.
    changedFrom_ = ~std::size_t{0};
  }
  table_ = table;
  entries_.clear();
  by_name_.clear();
  for (char** entry = table_; entry != nullptr && *entry != nullptr; ++entry) {
    const char* eq = std::strchr(*entry, '=');
    if (eq != nullptr && eq != *entry) {
      // The first entry of a name wins, as for getenv.
      by_name_.emplace(
          std::string_view(*entry, static_cast<std::size_t>(eq - *entry)),
          static_cast<std::int32_t>(entries_.size()));
    }
    entries_.push_back(*entry);
  }
  const std::size_t count = entries_.size();
  entries_.push_back(nullptr);
  watched_ = std::min(changedFrom_, count > kTail ? count - kTail : 0);
  by_id_.assign(by_id_.size(), kUnknown);
}

std::int32_t Environment::Find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? kUnset : it->second;
}

std::string_view Environment::Value(std::string_view name, std::uint32_t id) {
  if (name.empty()) return {};
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::int32_t at = kUnknown;
    if (id < by_id_.size()) [[likely]] {
      at = by_id_[id];
      if (at == kUnset) return {};
    }
    if (at == kUnknown) {
      at = Find(name);
      if (id != VariableName::kNoId) {
        if (id >= by_id_.size()) by_id_.resize(id + 1, kUnknown);
        by_id_[id] = at;
      }
      if (at == kUnset) return {};
    }
    const char* entry = table_[at];
    if (entry != nullptr && HoldsName(entry, name)) {
      return std::string_view(entry + name.size() + 1);
    }
    // The entries moved in a way the check did not see: look again.
    Rebuild();
  }
  return {};
}

std::string ReadVariable(Environment* env, const VariableName& name) {
  if (env != nullptr) [[likely]] {
    return std::string(env->Value(name));
  }
  const char* value = std::getenv(name.text.c_str());
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace tavrik::config::internal
