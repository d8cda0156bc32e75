// The duration value type and its definers.
#include "tavrik/flags/internal/duration.h"

#include "tavrik/base/strconv.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/define.h"

namespace tavrik::flags {

using internal::durationValue;

using std::chrono::nanoseconds;

// ParseDuration reports a plain number of nanoseconds, which is wrapped in the chrono type here.
// The assignment comes before the error is returned, so a rejected text also replaces the earlier
// value.
Error durationValue::Set(std::string_view text) {
  Result<std::int64_t> parsed = ParseDuration(text);
  *p_ = Duration(parsed.value);
  return parsed.error;
}

std::string durationValue::String() const {
  // The bare nanosecond count is passed on: a value of 2 ms arrives as 2000000.
  return FormatDuration(p_->count());
}

// Within FlagSet the name Duration means this method, so the signatures spell the value type as
// nanoseconds.
nanoseconds* FlagSet::Duration(std::string_view name, nanoseconds value,
                               std::string_view usage) {
  return internal::DefineOwned<durationValue>(*this, name, "", value, usage);
}

nanoseconds* FlagSet::DurationP(std::string_view name,
                                std::string_view shorthand, nanoseconds value,
                                std::string_view usage) {
  return internal::DefineOwned<durationValue>(*this, name, shorthand, value,
                                              usage);
}

// The caller owns the variable at `p` and must keep it alive while the flag is in use.
void FlagSet::DurationVar(nanoseconds* p, std::string_view name,
                          nanoseconds value, std::string_view usage) {
  internal::DefineOver<durationValue>(*this, p, name, "", value, usage);
}

void FlagSet::DurationVarP(nanoseconds* p, std::string_view name,
                           std::string_view shorthand, nanoseconds value,
                           std::string_view usage) {
  internal::DefineOver<durationValue>(*this, p, name, shorthand, value, usage);
}

Result<nanoseconds> FlagSet::GetDuration(std::string_view name) const {
  return getFlagType<nanoseconds>(name, "duration", [](std::string_view text) {
    Result<std::int64_t> parsed = ParseDuration(text);
    // Converts the number to nanoseconds and carries the error along, so a failed read still
    // reaches the caller as an error.
    return Result<nanoseconds>(nanoseconds(parsed.value), parsed.error);
  });
}

}  // namespace tavrik::flags
