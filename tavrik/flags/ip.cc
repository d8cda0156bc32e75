// The IP address and mask value types, their definers and read-back.
#include "tavrik/flags/internal/ip.h"

#include <utility>

#include "tavrik/base/csv.h"
#include "tavrik/base/quote.h"
#include "tavrik/base/unicode.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/define.h"
#include "tavrik/flags/internal/lists.h"
#include "tavrik/flags/internal/string_slice.h"

namespace tavrik::flags {
namespace {

using internal::ipMaskValue;
using internal::ipSliceValue;
using internal::ipValue;
using internal::readAsCSV;

// Shared by ipSliceValue::Set, through ParseListItem, and by the read-back functions, so a bad
// address gives the same message on either path. The item is put in as received, untrimmed and
// without added quotes.
Error NotAnAddress(std::string_view item) {
  return Error("invalid string being converted to IP address: " +
               std::string(item));
}

// One list item: trimmed, then an address.
Result<flags::IP> ParseListItem(std::string_view item) {
  flags::IP ip = ParseIP(unicode::TrimSpace(item));
  if (ip.empty()) return NotAnAddress(item);
  return ip;
}

}  // namespace

Error ipValue::Set(std::string_view text) {
  // The address is parsed into a local and moved to *p_ only after the check, which is what keeps
  // the old address when the text is rejected.
  flags::IP ip = ParseIP(unicode::TrimSpace(text));
  if (ip.empty()) return Error("failed to parse IP: " + Quote(text));
  *p_ = std::move(ip);
  return Error();
}

Error ipSliceValue::Set(std::string_view text) {
  Result<std::vector<std::string>> items =
      readAsCSV(internal::WithoutQuotes(text));
  // Only line ends: no record, so no items.
  if (items.error && !(items.error == ErrNoRecord())) return items.error;
  // Collects the addresses apart from *p_, so a bad third item returns with neither the first two
  // stored nor changed_ set.
  List parsed;
  parsed.reserve(items.value.size());
  for (const std::string& item : items.value) {
    Result<flags::IP> ip = ParseListItem(item);
    if (ip.error) return ip.error;
    parsed.push_back(std::move(ip.value));
  }
  if (!changed_) {
    *p_ = std::move(parsed);
    changed_ = true;
  } else {
    p_->insert(p_->end(), std::make_move_iterator(parsed.begin()),
               std::make_move_iterator(parsed.end()));
  }
  return Error();
}

// ReadIPList takes this form apart again, so the brackets and the comma separator must change in
// both together. An empty list gives "[]".
std::string ipSliceValue::String() const {
  std::string out = "[";
  for (std::size_t i = 0; i < p_->size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendIPString(out, (*p_)[i]);
  }
  out.push_back(']');
  return out;
}

Error ipMaskValue::Set(std::string_view text) {
  // Unlike the address types, the text is passed on without trimming.
  IPMask mask = ParseIPv4Mask(text);
  if (mask.empty()) return Error("failed to parse IP mask: " + Quote(text));
  *p_ = std::move(mask);
  return Error();
}

namespace {

Result<flags::IP> ReadIP(std::string_view text) {
  // No trimming here, in contrast to ipValue::Set.
  flags::IP ip = ParseIP(text);
  if (ip.empty()) return NotAnAddress(text);
  return ip;
}

Result<std::vector<flags::IP>> ReadIPList(std::string_view text) {
  text = internal::TrimBrackets(text);
  std::vector<flags::IP> out;
  // Needed because SplitAtCommas turns an empty text into one empty item; "[]" has to give an
  // empty list instead.
  if (text.empty()) return out;
  for (std::string_view item : internal::SplitAtCommas(text)) {
    Result<flags::IP> ip = ParseListItem(item);
    // Addresses already read are discarded, so a failure never returns a partial list.
    if (ip.error) return {std::vector<flags::IP>(), ip.error};
    out.push_back(std::move(ip.value));
  }
  return out;
}

// Accepts what ParseIPv4Mask does, as ipMaskValue::Set does, but words its error differently.
Result<IPMask> ReadMask(std::string_view text) {
  IPMask mask = ParseIPv4Mask(text);
  if (mask.empty()) {
    return Error("unable to parse " + std::string(text) + " as IPMask");
  }
  return mask;
}

}  // namespace

using IPs = std::vector<flags::IP>;

IPs* FlagSet::IPSlice(std::string_view name, IPs value,
                      std::string_view usage) {
  return internal::DefineOwned<ipSliceValue>(*this, name, "", std::move(value),
                                             usage);
}

IPs* FlagSet::IPSliceP(std::string_view name, std::string_view shorthand,
                       IPs value, std::string_view usage) {
  return internal::DefineOwned<ipSliceValue>(*this, name, shorthand,
                                             std::move(value), usage);
}

// The ipSliceValue constructor taking a pointer stores `value` into *p, replacing what the
// caller's variable held.
void FlagSet::IPSliceVar(IPs* p, std::string_view name, IPs value,
                         std::string_view usage) {
  internal::DefineOver<ipSliceValue>(*this, p, name, "", std::move(value),
                                     usage);
}

void FlagSet::IPSliceVarP(IPs* p, std::string_view name,
                          std::string_view shorthand, IPs value,
                          std::string_view usage) {
  internal::DefineOver<ipSliceValue>(*this, p, name, shorthand,
                                     std::move(value), usage);
}

Result<IPs> FlagSet::GetIPSlice(std::string_view name) const {
  // The type name here must stay equal to what ipSliceValue::Type() returns.
  return getFlagType<IPs>(name, "ipSlice", ReadIPList);
}

// Within FlagSet's scope, plain IP names this method, so the parameter type has to be written
// flags::IP. The same holds for flags::IPMask below.
flags::IP* FlagSet::IP(std::string_view name, flags::IP value,
                       std::string_view usage) {
  return internal::DefineOwned<ipValue>(*this, name, "", std::move(value),
                                        usage);
}

flags::IP* FlagSet::IPP(std::string_view name, std::string_view shorthand,
                        flags::IP value, std::string_view usage) {
  return internal::DefineOwned<ipValue>(*this, name, shorthand,
                                        std::move(value), usage);
}

void FlagSet::IPVar(flags::IP* p, std::string_view name, flags::IP value,
                    std::string_view usage) {
  internal::DefineOver<ipValue>(*this, p, name, "", std::move(value), usage);
}

void FlagSet::IPVarP(flags::IP* p, std::string_view name,
                     std::string_view shorthand, flags::IP value,
                     std::string_view usage) {
  internal::DefineOver<ipValue>(*this, p, name, shorthand, std::move(value),
                                usage);
}

Result<flags::IP> FlagSet::GetIP(std::string_view name) const {
  return getFlagType<flags::IP>(name, "ip", ReadIP);
}

flags::IPMask* FlagSet::IPMask(std::string_view name, flags::IPMask value,
                               std::string_view usage) {
  return internal::DefineOwned<ipMaskValue>(*this, name, "", std::move(value),
                                            usage);
}

flags::IPMask* FlagSet::IPMaskP(std::string_view name,
                                std::string_view shorthand, flags::IPMask value,
                                std::string_view usage) {
  return internal::DefineOwned<ipMaskValue>(*this, name, shorthand,
                                            std::move(value), usage);
}

void FlagSet::IPMaskVar(flags::IPMask* p, std::string_view name,
                        flags::IPMask value, std::string_view usage) {
  internal::DefineOver<ipMaskValue>(*this, p, name, "", std::move(value),
                                    usage);
}

void FlagSet::IPMaskVarP(flags::IPMask* p, std::string_view name,
                         std::string_view shorthand, flags::IPMask value,
                         std::string_view usage) {
  internal::DefineOver<ipMaskValue>(*this, p, name, shorthand, std::move(value),
                                    usage);
}

Result<flags::IPMask> FlagSet::GetIPv4Mask(std::string_view name) const {
  // ReadMask must accept the hexadecimal form that ipMaskValue::String writes, such as "ffffff00".
  return getFlagType<flags::IPMask>(name, "ipMask", ReadMask);
}

}  // namespace tavrik::flags
