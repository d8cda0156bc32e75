// The counter value type and its definers.
#include "tavrik/flags/internal/count.h"

#include <limits>

#include "tavrik/base/strconv.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/define.h"

namespace tavrik::flags {

using internal::countValue;

// The text "+1" means one more, not the value 1. It is also the text used when the flag occurs
// without a value, so `-vvv` counts from 0 to 3. At the largest 64-bit value the count stays put,
// since signed overflow would be undefined.
Error countValue::Set(std::string_view text) {
  if (text == "+1") {
    if (*p_ < std::numeric_limits<std::int64_t>::max()) ++*p_;
    return Error();
  }
  // Any other text sets the count outright: "5" followed by "+1" gives 6.
  Result<std::int64_t> parsed = ParsePrefixedInt(text, 64);
  *p_ = parsed.value;
  return parsed.error;
}

std::int64_t* FlagSet::Count(std::string_view name, std::string_view usage) {
  return CountP(name, "", usage);
}

std::int64_t* FlagSet::CountP(std::string_view name, std::string_view shorthand,
                              std::string_view usage) {
  auto v = internal::MakeValue<countValue>(0);
  // Taken before the move below, which leaves `v` empty.
  std::int64_t* p = v->Target();
  VarPF(std::move(v), name, shorthand, usage)->NoOptDefVal = "+1";
  return p;
}

void FlagSet::CountVar(std::int64_t* p, std::string_view name,
                       std::string_view usage) {
  CountVarP(p, name, "", usage);
}

void FlagSet::CountVarP(std::int64_t* p, std::string_view name,
                        std::string_view shorthand, std::string_view usage) {
  internal::DefineOver<countValue>(*this, p, name, shorthand, 0, usage)
      ->NoOptDefVal = "+1";
}

Result<std::int64_t> FlagSet::GetCount(std::string_view name) const {
  // Reads plain decimal, whereas Set goes through ParsePrefixedInt.
  return getFlagType<std::int64_t>(name, "count", [](std::string_view text) {
    return ParseInt(text, 10, 64);
  });
}

}  // namespace tavrik::flags
