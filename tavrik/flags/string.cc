// The string value type's definers.
#include "tavrik/flags/internal/string.h"

#include <memory>

#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/define.h"

namespace tavrik::flags {

using internal::stringValue;

// The returned pointer is the one StringP hands out, so the caller reads the variable through it
// after parsing.
std::string* FlagSet::String(std::string_view name, std::string_view value,
                             std::string_view usage) {
  return StringP(name, "", value, usage);
}

std::string* FlagSet::StringP(std::string_view name, std::string_view shorthand,
                              std::string_view value, std::string_view usage) {
  auto v = internal::MakeValue<stringValue>(value);
  // Asked for before VarPF takes v over, since v must not be used after the move.
  std::string* p = v->Target();
  VarPF(std::move(v), name, shorthand, usage);
  return p;
}

void FlagSet::StringVar(std::string* p, std::string_view name,
                        std::string_view value, std::string_view usage) {
  StringVarP(p, name, "", value, usage);
}

void FlagSet::StringVarP(std::string* p, std::string_view name,
                         std::string_view shorthand, std::string_view value,
                         std::string_view usage) {
  // Passing p makes the value write to the caller's string, which must therefore live as long as
  // the set may write to it.
  VarPF(internal::MakeValue<stringValue>(value, p), name, shorthand, usage);
}

// The text needs no parsing, so the converter just copies it and has no error of its own.
Result<std::string> FlagSet::GetString(std::string_view name) const {
  return getFlagType<std::string>(name, "string", [](std::string_view text) {
    return Result<std::string>(std::string(text));
  });
}

}  // namespace tavrik::flags
