// The boolean value type and its definers.
#include "tavrik/flags/internal/bool.h"

#include <memory>

#include "tavrik/base/strconv.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/define.h"

namespace tavrik::flags {

using internal::boolValue;

// The target is assigned before the error is returned, so a rejected text also overwrites the
// earlier value, with whatever ParseBool left in its result.
Error boolValue::Set(std::string_view text) {
  Result<bool> parsed = tavrik::ParseBool(text);
  *p_ = parsed.value;
  return parsed.error;
}

bool* FlagSet::Bool(std::string_view name, bool value, std::string_view usage) {
  return BoolP(name, "", value, usage);
}

bool* FlagSet::BoolP(std::string_view name, std::string_view shorthand,
                     bool value, std::string_view usage) {
  auto v = internal::MakeValue<boolValue>(value);
  // The address must be fetched before `v` is moved into the set, because `v` is empty afterwards.
  bool* p = v->Target();
  Flag* flag = VarPF(std::move(v), name, shorthand, usage);
  // Lets the flag stand alone: `--verbose` is then handled like `--verbose=true`.
  flag->NoOptDefVal = "true";
  return p;
}

void FlagSet::BoolVar(bool* p, std::string_view name, bool value,
                      std::string_view usage) {
  BoolVarP(p, name, "", value, usage);
}

void FlagSet::BoolVarP(bool* p, std::string_view name,
                       std::string_view shorthand, bool value,
                       std::string_view usage) {
  // Here the value works on the caller's variable, which therefore has to outlive the flag.
  Flag* flag =
      VarPF(internal::MakeValue<boolValue>(value, p), name, shorthand, usage);
  flag->NoOptDefVal = "true";
}

Result<bool> FlagSet::GetBool(std::string_view name) const {
  return getFlagType<bool>(name, "bool", tavrik::ParseBool);
}

}  // namespace tavrik::flags
