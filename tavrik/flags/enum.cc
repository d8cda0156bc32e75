// The enum value type and its definers.
#include "tavrik/flags/enum.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "tavrik/base/quote.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/define.h"
#include "tavrik/flags/internal/enum.h"

namespace tavrik::flags {
namespace {

using internal::enumValue;

// The comparison is exact, including case. Empty text passes only if the list contains an empty
// choice, and an empty list accepts nothing.
bool IsChoice(const std::vector<std::string>& choices, std::string_view text) {
  return std::find(choices.begin(), choices.end(), text) != choices.end();
}

// "a, b, c" (separated by `separator`).
std::string Joined(const std::vector<std::string>& choices,
                   std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) out += separator;
    out += choices[i];
  }
  return out;
}

// Stops a definition whose default is not one of the choices.
void CheckDefault(std::string_view name, std::string_view value,
                  const std::vector<std::string>& choices) {
  if (IsChoice(choices, value)) return;
  throw ProgrammingError("invalid default " + Quote(value) + " for flag " +
                         Quote(name) + ": must be one of " +
                         Joined(choices, ", "));
}

// The usage text followed by the list of choices.
std::string UsageWithChoices(std::string_view usage,
                             const std::vector<std::string>& choices) {
  std::string out(usage);
  // The space is added only after existing text. Empty usage with the choices "" and "debug" gives
  // "(one of |debug)".
  if (!out.empty()) out += ' ';
  out += "(one of ";
  out += Joined(choices, "|");
  out += ')';
  return out;
}

}  // namespace

// Stores the default in the caller's string at once. It is not checked here, so the definers must
// call CheckDefault beforehand.
enumValue::enumValue(std::string_view val, std::vector<std::string> choices,
                     std::string* p)
    : choices_(std::move(choices)), p_(p) {
  p_->assign(val);
}

// Without a caller's string the value holds the text itself and `p_` points into the same object,
// which must therefore not change its address.
enumValue::enumValue(std::string_view val, std::vector<std::string> choices)
    : choices_(std::move(choices)), owned_(val), p_(&owned_) {}

// The check comes before the assignment, so a rejected text leaves the current choice in place.
Error enumValue::Set(std::string_view text) {
  if (!IsChoice(choices_, text)) {
    return Error("must be one of " + Joined(choices_, ", "));
  }
  p_->assign(text);
  return Error();
}

const std::vector<std::string>* EnumChoices(const Flag& flag) {
  // The lookup goes by the concrete type of the value, so a flag of another kind gives null. The
  // returned pointer refers to the value's list; do not keep it beyond the life of that value.
  const auto* value = dynamic_cast<const enumValue*>(flag.Value.get());
  return value != nullptr ? &value->Choices() : nullptr;
}

std::string* FlagSet::Enum(std::string_view name, std::string_view value,
                           std::vector<std::string> choices,
                           std::string_view usage) {
  return EnumP(name, "", value, std::move(choices), usage);
}

std::string* FlagSet::EnumP(std::string_view name, std::string_view shorthand,
                            std::string_view value,
                            std::vector<std::string> choices,
                            std::string_view usage) {
  // Runs first, so a wrong default throws before anything is added to the set.
  CheckDefault(name, value, choices);
  // The usage text must be built before the next statement moves `choices` away.
  const std::string text = UsageWithChoices(usage, choices);
  auto v = internal::MakeValue<enumValue>(value, std::move(choices));
  // Read while `v` still owns the value; after the move into VarPF it is null.
  std::string* p = v->Target();
  VarPF(std::move(v), name, shorthand, text);
  return p;
}

void FlagSet::EnumVar(std::string* p, std::string_view name,
                      std::string_view value, std::vector<std::string> choices,
                      std::string_view usage) {
  EnumVarP(p, name, "", value, std::move(choices), usage);
}

void FlagSet::EnumVarP(std::string* p, std::string_view name,
                       std::string_view shorthand, std::string_view value,
                       std::vector<std::string> choices,
                       std::string_view usage) {
  // The constructor below writes the default through `p`, so checking first keeps the caller's
  // string unchanged when the definition is refused.
  CheckDefault(name, value, choices);
  const std::string text = UsageWithChoices(usage, choices);
  VarPF(internal::MakeValue<enumValue>(value, std::move(choices), p), name,
        shorthand, text);
}

}  // namespace tavrik::flags
