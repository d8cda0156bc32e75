// Shared steps of the definer families: making a value that owns its
// variable, defining the flag and handing the variable back.
#ifndef TAVRIK_FLAGS_INTERNAL_DEFINE_H_
#define TAVRIK_FLAGS_INTERNAL_DEFINE_H_

#include <memory>
#include <string_view>
#include <utility>

#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/arena.h"

namespace tavrik::flags::internal {

// A new value of type V, in the flag arena beside the records.
template <typename V, typename... Args>
std::shared_ptr<V> MakeValue(Args&&... args) {
  return std::allocate_shared<V>(ArenaAllocator<V>(),
                                 std::forward<Args>(args)...);
}

// Defines a flag over a new V that owns its variable, initialised to
// `value`, and returns that variable. V has a constructor from the default
// alone and a Target() that gives its variable.
template <typename V, typename T>
auto DefineOwned(FlagSet& set, std::string_view name,
                 std::string_view shorthand, T&& value,
                 std::string_view usage) {
  auto v = MakeValue<V>(std::forward<T>(value));
  auto* p = v->Target();
  set.VarPF(std::move(v), name, shorthand, usage);
  return p;
}

// Defines a flag over a new V that writes through to the caller's `p`,
// after storing `value` into it.
template <typename V, typename P, typename T>
Flag* DefineOver(FlagSet& set, P* p, std::string_view name,
                 std::string_view shorthand, T&& value,
                 std::string_view usage) {
  return set.VarPF(MakeValue<V>(std::forward<T>(value), p), name, shorthand,
                   usage);
}

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_DEFINE_H_
