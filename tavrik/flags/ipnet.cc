// The IP network value type, its definers and read-back.
#include "tavrik/flags/internal/ipnet.h"

#include <utility>

#include "tavrik/base/unicode.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/define.h"

namespace tavrik::flags {

using internal::ipNetValue;

// Blanks around the text are trimmed here because ParseCIDR accepts none. The target is assigned
// after the error check, so a rejected text leaves the previous network in place.
Error ipNetValue::Set(std::string_view text) {
  Result<flags::IPNet> net = ParseCIDR(unicode::TrimSpace(text));
  if (net.error) return net.error;
  *p_ = std::move(net.value);
  return Error();
}

flags::IPNet* FlagSet::IPNet(std::string_view name, flags::IPNet value,
                             std::string_view usage) {
  return internal::DefineOwned<ipNetValue>(*this, name, "", std::move(value),
                                           usage);
}

flags::IPNet* FlagSet::IPNetP(std::string_view name, std::string_view shorthand,
                              flags::IPNet value, std::string_view usage) {
  return internal::DefineOwned<ipNetValue>(*this, name, shorthand,
                                           std::move(value), usage);
}

void FlagSet::IPNetVar(flags::IPNet* p, std::string_view name,
                       flags::IPNet value, std::string_view usage) {
  internal::DefineOver<ipNetValue>(*this, p, name, "", std::move(value), usage);
}

void FlagSet::IPNetVarP(flags::IPNet* p, std::string_view name,
                        std::string_view shorthand, flags::IPNet value,
                        std::string_view usage) {
  internal::DefineOver<ipNetValue>(*this, p, name, shorthand, std::move(value),
                                   usage);
}

Result<flags::IPNet> FlagSet::GetIPNet(std::string_view name) const {
  return getFlagType<flags::IPNet>(
      name, "ipNet", [](std::string_view text) -> Result<flags::IPNet> {
        Result<flags::IPNet> net = ParseCIDR(unicode::TrimSpace(text));
        if (net.error) {
          // This message takes the place of ParseCIDR's own and carries the text as it came,
          // before trimming.
          return Error("invalid string being converted to IPNet: " +
                       std::string(text));
        }
        return net;
      });
}

}  // namespace tavrik::flags
