// IP addresses, IPv4 masks and IP networks as byte sequences, with their text
// forms: dotted decimal and RFC 4291 IPv6 text in, RFC 5952 text out.
#ifndef TAVRIK_FLAGS_NET_H_
#define TAVRIK_FLAGS_NET_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/export.h"
#include "tavrik/base/result.h"

namespace tavrik::flags {

// An IP address: 16 bytes (IPv4 addresses as ::ffff:a.b.c.d, as parsing
// gives them) or 4 bytes for an IPv4 address; empty means no address.
using IP = std::vector<std::uint8_t>;
// A network mask, usually 4 or 16 bytes; empty means no mask.
using IPMask = std::vector<std::uint8_t>;

// A network: its address and its mask.
struct TAVRIK_EXPORT IPNet {
  flags::IP IP;
  IPMask Mask;

  friend bool operator==(const IPNet&, const IPNet&) = default;
};

// The 16-byte form of the IPv4 address a.b.c.d.
TAVRIK_EXPORT flags::IP IPv4(std::uint8_t a, std::uint8_t b, std::uint8_t c,
                             std::uint8_t d);

// Parses dotted decimal ("10.0.0.1"; four numbers 0 to 255 without leading
// zeros) or IPv6 text ("fe80::1", "::ffff:10.0.0.1"; no zone) into the
// 16-byte form; empty when the text is neither.
TAVRIK_EXPORT flags::IP ParseIP(std::string_view s);

// The 4-byte form of an IPv4 address (given in either form), else empty.
TAVRIK_EXPORT flags::IP To4(const flags::IP& ip);

// "<nil>" for no address, dotted decimal for IPv4 addresses (also in the
// 16-byte form), RFC 5952 text for other 16-byte addresses ("2001:db8::1"),
// and "?" followed by the bytes in hexadecimal for any other length.
TAVRIK_EXPORT std::string IPString(const flags::IP& ip);
TAVRIK_EXPORT void AppendIPString(std::string& out, const flags::IP& ip);

// A 4-byte mask from an address text (its last four bytes: "255.255.255.0")
// or from exactly eight hexadecimal digits ("ffffff00"); empty otherwise.
// The bits are not checked for being a contiguous prefix.
TAVRIK_EXPORT IPMask ParseIPv4Mask(std::string_view s);

// The mask's bytes as lower-case hexadecimal ("ffffff00"); "<nil>" when
// empty.
TAVRIK_EXPORT std::string IPMaskString(const IPMask& mask);

// A mask of `bits` / 8 bytes whose first `ones` bits are set.
TAVRIK_EXPORT IPMask CIDRMask(int ones, int bits);

// Parses "address/prefix-length" (0 to 32 for IPv4, 0 to 128 for IPv6) into
// the network with the bits beyond the prefix cleared: 4-byte address and
// mask for IPv4, 16-byte ones for IPv6. Fails with "invalid CIDR address: "
// and the text.
[[nodiscard]] TAVRIK_EXPORT Result<IPNet> ParseCIDR(std::string_view s);

// "address/length" when the mask is a contiguous prefix, else
// "address/hexmask"; "<nil>" for an empty network or one whose address and
// mask do not fit together.
TAVRIK_EXPORT std::string IPNetString(const IPNet& net);

}  // namespace tavrik::flags

#endif  // TAVRIK_FLAGS_NET_H_
