// Address, mask and network texts, and the "ip", "ipSlice", "ipMask" and
// "ipNet" values built on them.
#include "tavrik/flags/net.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrik/base/quote.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/ip.h"
#include "tavrik/flags/internal/ipnet.h"

namespace tavrik::flags {
namespace {

// Accepted texts are formatted and parsed again, which must give the same bytes even where the
// spelling changed.
TEST(ParseIPTest, TextsAndTheirRFC5952Form) {
  struct Case {
    const char* in;
    const char* out;  // IPString of the result; null: rejected
  };
  const Case kCases[] = {
      {"10.0.0.1", "10.0.0.1"},
      {"0.0.0.0", "0.0.0.0"},
      {"255.255.255.255", "255.255.255.255"},
      {"::", "::"},
      {"::1", "::1"},
      {"1::", "1::"},
      {"2001:0DB8::0001", "2001:db8::1"},
      {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},  // first of equal runs
      {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1"},        // the longest run
      {"1:0:1:0:1:0:1:0", "1:0:1:0:1:0:1:0"},         // no run of two
      {"fe80::1:2", "fe80::1:2"},
      {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
      {"::ffff:10.0.0.1", "10.0.0.1"},
      {"::FFFF:a00:1", "10.0.0.1"},
      {"::1.2.3.4", "::102:304"},
      {"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:102:304"},
      {"", nullptr},
      {"1.2.3", nullptr},
      {"1.2.3.4.5", nullptr},
      {"256.1.1.1", nullptr},
      {"01.2.3.4", nullptr},
      {"1.2.3.-4", nullptr},
      {"1..2.3", nullptr},
      {" 1.2.3.4", nullptr},
      {"1:2:3:4:5:6:7:8:9", nullptr},
      {"1:2:3:4:5:6:7", nullptr},
      {"1:2:3:4:5:6:7::8", nullptr},  // "::" must stand for a group
      {"1::2::3", nullptr},
      {":1", nullptr},
      {"1:", nullptr},
      {":::", nullptr},
      {"12345::", nullptr},
      {"g::", nullptr},
      {"1.2.3.4::", nullptr},
      {"::1.2.3", nullptr},
      {"1:2:3:4:5:6:7:1.2.3.4", nullptr},
      {"fe80::1%eth0", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    const flags::IP ip = ParseIP(c.in);
    if (c.out == nullptr) {
      EXPECT_TRUE(ip.empty()) << IPString(ip);
      continue;
    }
    // This holds for dotted texts too, since ParseIP stores IPv4 addresses in the 16-byte form.
    ASSERT_EQ(ip.size(), 16u);
    EXPECT_EQ(IPString(ip), c.out);
    EXPECT_EQ(ParseIP(IPString(ip)), ip);
  }
  EXPECT_EQ(IPString({}), "<nil>");
  // Addresses built by hand reach the formatting branches for lengths other than 16.
  EXPECT_EQ(IPString({192, 168, 0, 1}), "192.168.0.1");
  EXPECT_EQ(IPString({1, 2, 3}), "?010203");
  EXPECT_EQ(To4(ParseIP("10.0.0.1")), (flags::IP{10, 0, 0, 1}));
  EXPECT_TRUE(To4(ParseIP("::1")).empty());
}

TEST(ParseIPv4MaskTest, AddressesAndHexadecimal) {
  struct Case {
    const char* in;
    const char* out;  // null: rejected
  };
  // Dotted and hexadecimal spellings give the same four bytes. "ffffff0" and "ffffff000" miss the
  // length of eight by one; "+fffff00" has eight characters, but a sign is not a digit.
  const Case kCases[] = {
      {"255.255.255.0", "ffffff00"},
      {"ffffff00", "ffffff00"},
      {"FFFF0000", "ffff0000"},
      {"0.255.0.255", "00ff00ff"},  // not checked for being a prefix
      {"ffff::ff00:0", "ff000000"},
      {"ffffff0", nullptr},
      {"ffffff000", nullptr},
      {"fffffg00", nullptr},
      {"+fffff00", nullptr},
      {"", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    const IPMask mask = ParseIPv4Mask(c.in);
    if (c.out == nullptr) {
      EXPECT_TRUE(mask.empty());
    } else {
      EXPECT_EQ(mask.size(), 4u);
      EXPECT_EQ(IPMaskString(mask), c.out);
    }
  }
  EXPECT_EQ(IPMaskString({}), "<nil>");
}

// Checks the width of the parsed network as well as its text, because the text alone does not tell
// a 4-byte network from a 16-byte one.
TEST(ParseCIDRTest, NetworksAndErrors) {
  struct Case {
    const char* in;
    const char* out;  // IPNetString; null: rejected
    std::size_t bytes;
  };
  const Case kCases[] = {
      {"192.168.1.77/24", "192.168.1.0/24", 4},
      {"10.1.2.3/8", "10.0.0.0/8", 4},
      {"10.1.2.3/0", "0.0.0.0/0", 4},
      {"10.1.2.3/32", "10.1.2.3/32", 4},
      {"10.1.2.3/13", "10.0.0.0/13", 4},
      {"2001:db8::1/32", "2001:db8::/32", 16},
      {"2001:db8::1/128", "2001:db8::1/128", 16},
      {"::ffff:1.2.3.4/120", "1.2.3.0/24", 16},
      {"192.168.1.77", nullptr, 0},
      {"1.2.3.4/33", nullptr, 0},
      {"::1/129", nullptr, 0},
      {"1.2.3.4/", nullptr, 0},
      {"1.2.3.4/-1", nullptr, 0},
      {"1.2.3.4/+8", nullptr, 0},
      {"1.2.3.4/8/8", nullptr, 0},
      {"1.2.3/8", nullptr, 0},
      {"/8", nullptr, 0},
      {" 1.2.3.4/8", nullptr, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    auto [net, err] = ParseCIDR(c.in);
    if (c.out == nullptr) {
      EXPECT_EQ(err.Message(), std::string("invalid CIDR address: ") + c.in);
      // A failure hands back an empty network, not the part parsed so far.
      EXPECT_EQ(net, IPNet{});
      continue;
    }
    ASSERT_FALSE(err) << err.Message();
    EXPECT_EQ(net.IP.size(), c.bytes);
    EXPECT_EQ(net.Mask.size(), c.bytes);
    EXPECT_EQ(IPNetString(net), c.out);
  }
  EXPECT_EQ(IPNetString(IPNet{}), "<nil>");
  // The mask has ones after zeros, so no prefix length describes it and its bytes are printed
  // instead.
  EXPECT_EQ(IPNetString(IPNet{{10, 0, 0, 0}, {0xff, 0, 0xff, 0}}),
            "10.0.0.0/ff00ff00");
  // The address has 16 bytes and the mask 4; they fit once the address is shortened to its IPv4
  // form.
  EXPECT_EQ(IPNetString(IPNet{ParseIP("10.0.0.0"), CIDRMask(8, 32)}),
            "10.0.0.0/8");
  // Address and mask that do not fit together.
  EXPECT_EQ(IPNetString(IPNet{ParseIP("::1"), CIDRMask(8, 32)}), "<nil>");
  EXPECT_EQ(IPNetString(IPNet{{10, 0, 0, 0}, {0xff}}), "<nil>");
  // Thirteen ones fill one byte and leave five for the next: 11111000 is 0xf8.
  EXPECT_EQ(CIDRMask(13, 32), (IPMask{0xff, 0xf8, 0, 0}));
}

// Follows one flag through a good, a bad and another good text, checking the variable, the text
// form and the read-back.
TEST(IPValueTest, SetKeepsTheOldAddressOnFailure) {
  FlagSet set("test", HandleByReturn);
  flags::IP addr;
  set.IPVarP(&addr, "addr", "a", IPv4(127, 0, 0, 1), "");
  EXPECT_EQ(set.Lookup("addr")->DefValue, "127.0.0.1");
  // The blanks around the address are accepted by the flag, although ParseIP refuses them.
  ASSERT_FALSE(set.Parse({"--addr", " 10.0.0.1 "}));
  EXPECT_EQ(addr, IPv4(10, 0, 0, 1));
  // The flag has a shorthand, so the message names both forms; flags without one appear as just
  // "--ips".
  EXPECT_EQ(set.Set("addr", "10.0.0.256").Message(),
            "invalid argument \"10.0.0.256\" for \"-a, --addr\" flag: failed "
            "to parse IP: \"10.0.0.256\"");
  EXPECT_EQ(addr, IPv4(10, 0, 0, 1));
  // The same flag may change from an IPv4 to an IPv6 address, as both are held in 16 bytes.
  ASSERT_FALSE(set.Set("addr", "::1"));
  EXPECT_EQ(set.Lookup("addr")->Value->String(), "::1");
  EXPECT_EQ(set.GetIP("addr").value, ParseIP("::1"));
}

TEST(IPSliceValueTest, SetAndText) {
  FlagSet set("test", HandleByReturn);
  std::vector<flags::IP>* ips = set.IPSlice("ips", {IPv4(1, 1, 1, 1)}, "");
  EXPECT_EQ(set.Lookup("ips")->DefValue, "[1.1.1.1]");
  ASSERT_FALSE(set.Parse({"--ips", "10.0.0.1, ::1", "--ips='fe80::2'"}));
  EXPECT_EQ(*ips, (std::vector<flags::IP>{IPv4(10, 0, 0, 1), ParseIP("::1"),
                                          ParseIP("fe80::2")}));
  EXPECT_EQ(set.Lookup("ips")->Value->String(), "[10.0.0.1,::1,fe80::2]");
  EXPECT_EQ(set.GetIPSlice("ips").value, *ips);
  // The message names the item as read, blanks included.
  EXPECT_EQ(set.Set("ips", "10.0.0.2, nope").Message(),
            "invalid argument \"10.0.0.2, nope\" for \"--ips\" flag: invalid "
            "string being converted to IP address:  nope");
  EXPECT_EQ(ips->size(), 3u);
}

TEST(IPMaskValueTest, SetAndReadBack) {
  FlagSet set("test", HandleByReturn);
  flags::IPMask* mask = set.IPMask("mask", {}, "");
  EXPECT_EQ(set.Lookup("mask")->DefValue, "<nil>");
  // An empty mask writes "<nil>", which is no mask text, so reading an unset flag fails instead of
  // giving an empty mask.
  auto [none, none_err] = set.GetIPv4Mask("mask");
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none_err.Message(), "unable to parse <nil> as IPMask");

  // Either spelling ends up as the same hexadecimal text, which the getter can parse again.
  for (const char* text : {"255.255.255.0", "ffffff00"}) {
    ASSERT_FALSE(set.Set("mask", text)) << text;
    EXPECT_EQ(set.Lookup("mask")->Value->String(), "ffffff00");
    EXPECT_EQ(set.GetIPv4Mask("mask").value, (flags::IPMask{255, 255, 255, 0}));
  }
  EXPECT_EQ(set.Set("mask", "ffffff0").Message(),
            "invalid argument \"ffffff0\" for \"--mask\" flag: failed to parse "
            "IP mask: \"ffffff0\"");
  // The rejected text is one digit short, and the mask from the last loop round is still there.
  EXPECT_EQ(*mask, (flags::IPMask{255, 255, 255, 0}));
}

// Defines an ip flag beside the network so that the getter can be tried on a flag of another type.
TEST(IPNetValueTest, SetAndReadBack) {
  FlagSet set("test", HandleByReturn);
  flags::IPNet net;
  set.IPNetVar(&net, "net", {}, "");
  flags::IP ip;
  set.IPVar(&ip, "ip", {}, "");
  EXPECT_EQ(set.Lookup("net")->DefValue, "<nil>");
  // Both defaults are empty and write "<nil>", which neither getter can parse, so reading before
  // the flag is set is an error.
  EXPECT_EQ(set.GetIPNet("net").error.Message(),
            "invalid string being converted to IPNet: <nil>");
  EXPECT_EQ(set.GetIP("ip").error.Message(),
            "invalid string being converted to IP address: <nil>");

  // The leading blank and the trailing tab are both trimmed before parsing.
  ASSERT_FALSE(set.Parse({"--net", " 192.168.1.77/24\t"}));
  // The stored address is the network's, with the host byte 77 cleared, and has 4 bytes where an
  // ip flag would hold 16.
  EXPECT_EQ(net.IP, (flags::IP{192, 168, 1, 0}));
  EXPECT_EQ(net.Mask, (flags::IPMask{255, 255, 255, 0}));
  EXPECT_EQ(set.Lookup("net")->Value->String(), "192.168.1.0/24");
  EXPECT_EQ(set.GetIPNet("net").value, net);
  // Without a slash the text is an address, not a network. The reason given is ParseCIDR's own,
  // unlike the read-back, which words its error differently.
  EXPECT_EQ(set.Set("net", "192.168.1.77").Message(),
            "invalid argument \"192.168.1.77\" for \"--net\" flag: invalid "
            "CIDR address: 192.168.1.77");
  EXPECT_EQ(net.IP, (flags::IP{192, 168, 1, 0}));
  // The ip flag still holds "<nil>", which would not parse either, but the type mismatch is what
  // gets reported.
  EXPECT_EQ(set.GetIPNet("ip").error.Message(),
            "trying to get ipNet value of flag of type ip");
}

}  // namespace
}  // namespace tavrik::flags
