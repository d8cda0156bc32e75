/*
 * Converts IP addresses, masks and networks between text and byte vectors. Two byte-level readers,
 * one for dotted decimal and one for IPv6, do the parsing; ParseIP and ParseCIDR try them in that
 * order, but ParseIP widens IPv4 results to 16 bytes while ParseCIDR keeps 4. Formatting folds the
 * 16-byte form of an IPv4 address back to dotted text, so both widths print alike. No state is
 * kept between calls, and a failed parse gives an empty vector or, for networks, an Error.
 */
#include "tavrik/flags/net.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "tavrik/base/ascii.h"
#include "tavrik/base/error.h"

namespace tavrik::flags {
namespace {

constexpr std::uint8_t kV4InV6Prefix[12] = {0, 0, 0, 0, 0,    0,
                                            0, 0, 0, 0, 0xff, 0xff};
constexpr char kHexDigits[] = "0123456789abcdef";

using ascii::HexValue;
using ascii::IsDigit;

// Four decimal numbers 0 to 255 separated by dots, without leading zeros.
bool ParseIPv4Bytes(std::string_view s, std::uint8_t* out) {
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (s.empty() || s[0] != '.') return false;
      s.remove_prefix(1);
    }
    std::size_t n = 0;
    int value = 0;
    // Up to four digits are taken so that a fourth one is seen and refused below; the value stays
    // at 9999 or less and cannot overflow.
    while (n < s.size() && IsDigit(s[n]) && n < 4) {
      value = value * 10 + (s[n] - '0');
      ++n;
    }
    if (n == 0 || n > 3 || value > 255) return false;
    if (n > 1 && s[0] == '0') return false;
    // Bytes are written as parts are read, so after a failure the output may be partly filled and
    // must not be used.
    out[part] = static_cast<std::uint8_t>(value);
    s.remove_prefix(n);
  }
  return s.empty();
}

// RFC 4291 text: up to eight groups of 1 to 4 hexadecimal digits, one "::"
// for one or more zero groups, optionally an IPv4 address as the last 32
// bits.
bool ParseIPv6Bytes(std::string_view s, std::uint8_t* out) {
  std::array<std::uint8_t, 16> ip{};
  int ellipsis = -1;  // byte offset of the "::", if any
  int i = 0;
  if (s.size() >= 2 && s[0] == ':' && s[1] == ':') {
    ellipsis = 0;
    s.remove_prefix(2);
  }
  while (!s.empty() && i < 16) {
    // The next group runs to the next colon.
    const std::size_t end = std::min(s.find(':'), s.size());
    const std::string_view group = s.substr(0, end);
    if (group.find('.') != std::string_view::npos) {
      // An IPv4 address ends the text and fills the last four bytes.
      if (end != s.size() || i > 12) return false;
      // Without a "::" the six groups before the IPv4 part must all be present, which is 12 bytes.
      if (ellipsis < 0 && i != 12) return false;
      if (!ParseIPv4Bytes(group, ip.data() + i)) return false;
      i += 4;
      s = {};
      break;
    }
    // An empty group here means a stray colon, as in ":1" or ":::".
    if (group.empty() || group.size() > 4) return false;
    int value = 0;
    for (char c : group) {
      const int d = HexValue(c);
      if (d < 0) return false;
      value = value * 16 + d;
    }
    ip[i] = static_cast<std::uint8_t>(value >> 8);
    ip[i + 1] = static_cast<std::uint8_t>(value);
    i += 2;
    s.remove_prefix(end);
    if (s.empty()) break;
    // A colon, or a "::" when none was seen yet; a trailing single colon
    // is an error.
    s.remove_prefix(1);
    if (!s.empty() && s[0] == ':') {
      if (ellipsis >= 0) return false;
      ellipsis = i;
      s.remove_prefix(1);
      if (s.empty()) break;
    } else if (s.empty()) {
      return false;
    }
  }
  // Sixteen bytes are filled but text is left, as with a ninth group.
  if (!s.empty()) return false;
  if (i < 16) {
    if (ellipsis < 0) return false;
    const int n = 16 - i;
    // Moves the groups read after the "::" to the end and zeroes the gap. For "1::2", i is 4 and
    // the offset 2, so n is 12: bytes 2 and 3 move to 14 and 15, and bytes 2 to 13 become zero.
    // The ranges can overlap, hence the backward copy.
    std::copy_backward(ip.begin() + ellipsis, ip.begin() + i, ip.end());
    std::fill(ip.begin() + ellipsis, ip.begin() + ellipsis + n, 0);
  } else if (ellipsis >= 0) {
    return false;  // "::" must stand for at least one group
  }
  std::copy(ip.begin(), ip.end(), out);
  return true;
}

bool IsV4InV6(const IP& ip) {
  return ip.size() == 16 &&
         std::equal(ip.begin(), ip.begin() + 12, std::begin(kV4InV6Prefix));
}

void AppendDecimal(std::string& out, unsigned v) { out += std::to_string(v); }

void AppendDotted(std::string& out, const std::uint8_t* b) {
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out.push_back('.');
    AppendDecimal(out, b[i]);
  }
}

void AppendHexBytes(std::string& out, const std::vector<std::uint8_t>& b) {
  for (std::uint8_t c : b) {
    out.push_back(kHexDigits[c >> 4]);
    out.push_back(kHexDigits[c & 0xf]);
  }
}

// Leading ones of a contiguous mask, or -1.
int SimpleMaskLength(const IPMask& mask) {
  int ones = 0;
  bool zeros = false;
  for (std::uint8_t b : mask) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool set = (b >> bit) & 1;
      // A one after a zero breaks the prefix, as in ff00ff00. An all-zero mask is contiguous and
      // gives 0.
      if (set && zeros) return -1;
      if (set) {
        ++ones;
      } else {
        zeros = true;
      }
    }
  }
  return ones;
}

}  // namespace

IP IPv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  IP ip(16, 0);
  ip[10] = ip[11] = 0xff;
  ip[12] = a;
  ip[13] = b;
  ip[14] = c;
  ip[15] = d;
  return ip;
}

IP ParseIP(std::string_view s) {
  std::uint8_t b[16];
  if (ParseIPv4Bytes(s, b)) return IPv4(b[0], b[1], b[2], b[3]);
  if (s.find(':') != std::string_view::npos && ParseIPv6Bytes(s, b)) {
    return IP(b, b + 16);
  }
  return {};
}

IP To4(const IP& ip) {
  if (ip.size() == 4) return ip;
  if (IsV4InV6(ip)) return IP(ip.begin() + 12, ip.end());
  return {};
}

void AppendIPString(std::string& out, const IP& ip) {
  if (ip.empty()) {
    out += "<nil>";
    return;
  }
  if (ip.size() == 4) {
    AppendDotted(out, ip.data());
    return;
  }
  if (ip.size() != 16) {
    out.push_back('?');
    AppendHexBytes(out, ip);
    return;
  }
  if (IsV4InV6(ip)) {
    AppendDotted(out, ip.data() + 12);
    return;
  }
  // The longest run of two or more zero groups (the first of equal ones)
  // becomes "::".
  int best_start = -1, best_len = 0;
  for (int g = 0; g < 8;) {
    if (ip[2 * g] != 0 || ip[2 * g + 1] != 0) {
      ++g;
      continue;
    }
    int end = g;
    while (end < 8 && ip[2 * end] == 0 && ip[2 * end + 1] == 0) ++end;
    // The strict comparison keeps the first of equally long runs.
    if (end - g >= 2 && end - g > best_len) {
      best_start = g;
      best_len = end - g;
    }
    g = end;
  }
  for (int g = 0; g < 8; ++g) {
    if (g == best_start) {
      out += "::";
      g += best_len - 1;
      continue;
    }
    // No colon follows the "::", which already ends in one. Without a run the sum is -1 + 0, which
    // matches no group.
    if (g > 0 && g != best_start + best_len) out.push_back(':');
    const unsigned v = (unsigned{ip[2 * g]} << 8) | ip[2 * g + 1];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned d = (v >> shift) & 0xf;
      // Leading zeros are skipped, but the last digit is written regardless, so a zero group
      // prints as "0".
      if (d != 0 || started || shift == 0) {
        out.push_back(kHexDigits[d]);
        started = true;
      }
    }
  }
}

std::string IPString(const IP& ip) {
  std::string out;
  AppendIPString(out, ip);
  return out;
}

IPMask ParseIPv4Mask(std::string_view s) {
  const IP ip = ParseIP(s);
  // ParseIP gives 16 bytes here, so the last four exist. They are taken from IPv6 texts as well:
  // "ffff::ff00:0" gives ff000000.
  if (!ip.empty()) return IPMask(ip.end() - 4, ip.end());
  if (s.size() != 8) return {};
  IPMask mask;
  for (std::size_t i = 0; i < 8; i += 2) {
    const int hi = HexValue(s[i]);
    const int lo = HexValue(s[i + 1]);
    if (hi < 0 || lo < 0) return {};
    mask.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return mask;
}

std::string IPMaskString(const IPMask& mask) {
  if (mask.empty()) return "<nil>";
  std::string out;
  AppendHexBytes(out, mask);
  return out;
}

IPMask CIDRMask(int ones, int bits) {
  IPMask mask(static_cast<std::size_t>(bits / 8), 0);
  for (std::size_t i = 0; i < mask.size() && ones > 0; ++i, ones -= 8) {
    // For 13 ones the first byte is 0xff and 5 remain: 0xff << 3 is 0x7f8, cut to 0xf8.
    mask[i] = ones >= 8 ? 0xff : static_cast<std::uint8_t>(0xff << (8 - ones));
  }
  return mask;
}

Result<IPNet> ParseCIDR(std::string_view s) {
  auto fail = [&] {
    return Result<IPNet>(IPNet{},
                         Error("invalid CIDR address: " + std::string(s)));
  };
  const std::size_t slash = s.find('/');
  if (slash == std::string_view::npos) return fail();
  const std::string_view addr = s.substr(0, slash);
  const std::string_view prefix = s.substr(slash + 1);
  std::uint8_t b[16];
  int len;
  if (ParseIPv4Bytes(addr, b)) {
    len = 4;
  } else if (ParseIPv6Bytes(addr, b)) {
    len = 16;
  } else {
    return fail();
  }
  // At most three digits keep the number below 1000, so it cannot overflow before the range check.
  if (prefix.empty() || prefix.size() > 3) return fail();
  int ones = 0;
  for (char c : prefix) {
    if (!IsDigit(c)) return fail();
    ones = ones * 10 + (c - '0');
  }
  if (ones > 8 * len) return fail();
  IPNet net;
  net.Mask = CIDRMask(ones, 8 * len);
  net.IP.assign(b, b + len);
  for (int i = 0; i < len; ++i) net.IP[i] &= net.Mask[i];
  return net;
}

std::string IPNetString(const IPNet& net) {
  IP ip = net.IP;
  if (IP v4 = To4(ip); !v4.empty()) ip = std::move(v4);
  IPMask mask = net.Mask;
  if (ip.size() != 4 && ip.size() != 16) return "<nil>";
  // The address was shortened to its last four bytes, so the mask must be as well. A /120 on the
  // 16-byte form then prints as /24.
  if (mask.size() == 16 && ip.size() == 4) {
    mask.erase(mask.begin(), mask.begin() + 12);
  }
  if (mask.size() != ip.size()) return "<nil>";
  std::string out = IPString(ip);
  out.push_back('/');
  const int ones = SimpleMaskLength(mask);
  if (ones < 0) {
    AppendHexBytes(out, mask);
  } else {
    AppendDecimal(out, static_cast<unsigned>(ones));
  }
  return out;
}

}  // namespace tavrik::flags
