// Reads arbitrary bytes as an IP address, an IPv4 mask and a CIDR network,
// directly and through the "ip", "ipMask" and "ipNet" flag values. Whatever
// is accepted must print as text that reads back to the same bytes; whatever
// is rejected must leave a value as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrik/flags/internal/ip.h"
#include "tavrik/flags/internal/ipnet.h"
#include "tavrik/flags/net.h"

namespace {

using namespace tavrik::flags;
using tavrik::flags::internal::ipMaskValue;
using tavrik::flags::internal::ipNetValue;
using tavrik::flags::internal::ipValue;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckAddress(std::string_view text) {
  const IP ip = ParseIP(text);
  if (ip.empty()) return;
  Check(ip.size() == 16);
  const std::string printed = IPString(ip);
  Check(ParseIP(printed) == ip);
  const IP v4 = To4(ip);
  Check(v4.empty() || (v4.size() == 4 && IPString(v4) == printed));
}

void CheckMask(std::string_view text) {
  const IPMask mask = ParseIPv4Mask(text);
  if (mask.empty()) return;
  Check(mask.size() == 4);
  Check(ParseIPv4Mask(IPMaskString(mask)) == mask);
}

void CheckNetwork(std::string_view text) {
  auto [net, err] = ParseCIDR(text);
  if (err) {
    Check(net == IPNet{});
    Check(err.Message() == "invalid CIDR address: " + std::string(text));
    return;
  }
  Check(net.IP.size() == net.Mask.size());
  Check(net.IP.size() == 4 || net.IP.size() == 16);
  for (std::size_t i = 0; i < net.IP.size(); ++i) {
    Check((net.IP[i] & ~net.Mask[i]) == 0);
  }
  // A 16-byte network around an IPv4-mapped address prints as the IPv4
  // network, so compare the printed forms; IPv4 networks read back exactly.
  const std::string printed = IPNetString(net);
  Check(printed != "<nil>");
  auto [back, back_err] = ParseCIDR(printed);
  Check(!back_err && IPNetString(back) == printed);
  if (net.IP.size() == 4) Check(back == net);
}

// Setting a flag value: on success its text sets a fresh value to the same
// text form; on failure the value keeps what it held.
template <typename V, typename T>
void CheckValue(std::string_view text, T initial) {
  V value(initial);
  const std::string before = value.String();
  if (value.Set(text)) {
    Check(*value.Target() == initial && value.String() == before);
    return;
  }
  V copy(T{});
  Check(!copy.Set(value.String()));
  Check(copy.String() == value.String());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckAddress(text);
  CheckMask(text);
  CheckNetwork(text);
  CheckValue<ipValue>(text, IPv4(192, 168, 0, 1));
  CheckValue<ipMaskValue>(text, IPMask{0xff, 0xff, 0, 0});
  CheckValue<ipNetValue>(text, IPNet{IP{10, 0, 0, 0}, IPMask{0xff, 0, 0, 0}});
  return 0;
}
