// Parses arbitrary argument lists (the input split at NUL bytes) against a
// set with a flag of every value type, then sets every argument on every
// flag. After each step every flag's text form must read back (GetX) to
// exactly what its variable holds; besides crashes and sanitizer reports,
// that catches writers and readers that disagree.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/flags/flag_set.h"

namespace {

using namespace tavrik::flags;

// A failed check traps, which ends the process at once, so the fuzzer keeps the input that led
// there.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Values compare with ==, so for the list flags the number and the order of the items count too.
template <typename T>
void CheckSame(const tavrik::Result<T>& back, const T& want) {
  Check(!back.error && back.value == want);
}

// NaN never equals itself, so a wanted NaN accepts any NaN. Other values compare byte by byte,
// because == would let -0.0 read back as 0.0.
template <typename F>
void CheckSameFloat(const tavrik::Result<F>& back, F want) {
  Check(!back.error);
  if (std::isnan(want)) {
    Check(std::isnan(back.value));
  } else {
    Check(std::memcmp(&back.value, &want, sizeof want) == 0);
  }
}

// The 4-byte form of an IPv4 network held with 16-byte address and mask,
// which is how its text form reads back.
IPNet Canonical(IPNet net) {
  IP v4 = To4(net.IP);
  // Address and mask shrink together: dropping 12 of the 16 mask bytes leaves the 4 that belong to
  // the IPv4 address. A network without an IPv4 form, or with a mask of another length, stays as
  // it is.
  if (!v4.empty() && net.Mask.size() == 16) {
    net.IP = v4;
    net.Mask.erase(net.Mask.begin(), net.Mask.begin() + 12);
  }
  return net;
}

// The flag set is given the addresses of these members, so the object must stay in place for as
// long as flags are set.
struct Vars {
  std::int64_t i = 0, i64 = 0, count = 0;
  std::int8_t i8 = 0;
  std::int16_t i16 = 0;
  std::int32_t i32 = 0;
  std::uint64_t u = 0, u64 = 0;
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  float f32 = 0;
  double f64 = 0;
  std::chrono::nanoseconds d{};
  std::vector<std::string> ss, sa;
  std::vector<std::int64_t> is;
  std::vector<std::uint64_t> us;
  std::vector<bool> bs;
  std::vector<IP> ips;
  IP ip;
  IPMask mask;
  IPNet net;
  bool b = false;
  std::string s;

  // The integer defaults run from 1 to 10 without a repeat, so a getter that reads the wrong
  // integer flag already fails the read-back before one is set. Names here must match those in
  // CheckReadBack.
  explicit Vars(FlagSet& set) {
    set.IntVarP(&i, "int", "i", 1, "");
    set.Int8VarP(&i8, "int8", "j", 2, "");
    set.Int16Var(&i16, "int16", 3, "");
    set.Int32Var(&i32, "int32", 4, "");
    set.Int64Var(&i64, "int64", 5, "");
    set.UintVarP(&u, "uint", "u", 6, "");
    set.Uint8Var(&u8, "uint8", 7, "");
    set.Uint16Var(&u16, "uint16", 8, "");
    set.Uint32Var(&u32, "uint32", 9, "");
    set.Uint64Var(&u64, "uint64", 10, "");
    set.Float32VarP(&f32, "float32", "f", 0.5f, "");
    set.Float64VarP(&f64, "float64", "g", 0.25, "");
    set.CountVarP(&count, "count", "c", "");
    set.DurationVarP(&d, "duration", "d", std::chrono::seconds(1), "");
    set.StringSliceVarP(&ss, "stringSlice", "s", {"a", "b"}, "");
    set.StringArrayVarP(&sa, "stringArray", "a", {}, "");
    set.IntSliceVar(&is, "intSlice", {1}, "");
    set.UintSliceVar(&us, "uintSlice", {}, "");
    set.BoolSliceVar(&bs, "boolSlice", {true}, "");
    set.IPSliceVar(&ips, "ipSlice", {}, "");
    set.IPVarP(&ip, "ip", "p", {}, "");
    set.IPMaskVar(&mask, "ipMask", {}, "");
    set.IPNetVarP(&net, "ipNet", "n", {}, "");
    set.BoolVarP(&b, "bool", "b", false, "");
    set.StringVarP(&s, "string", "t", "", "");
  }

  void CheckReadBack(const FlagSet& set) const {
    CheckSame(set.GetInt("int"), i);
    CheckSame(set.GetInt8("int8"), i8);
    CheckSame(set.GetInt16("int16"), i16);
    CheckSame(set.GetInt32("int32"), i32);
    CheckSame(set.GetInt64("int64"), i64);
    CheckSame(set.GetUint("uint"), u);
    CheckSame(set.GetUint8("uint8"), u8);
    CheckSame(set.GetUint16("uint16"), u16);
    CheckSame(set.GetUint32("uint32"), u32);
    CheckSame(set.GetUint64("uint64"), u64);
    CheckSameFloat(set.GetFloat32("float32"), f32);
    CheckSameFloat(set.GetFloat64("float64"), f64);
    CheckSame(set.GetCount("count"), count);
    CheckSame(set.GetDuration("duration"), d);
    // One empty item is written as "[]", which reads back as no items.
    const std::vector<std::string> one_empty = {""};
    // Only the single empty item is excused; {"", ""} must still read back as two items.
    CheckSame(set.GetStringSlice("stringSlice"),
              ss == one_empty ? std::vector<std::string>() : ss);
    CheckSame(set.GetStringArray("stringArray"),
              sa == one_empty ? std::vector<std::string>() : sa);
    CheckSame(set.GetIntSlice("intSlice"), is);
    CheckSame(set.GetUintSlice("uintSlice"), us);
    CheckSame(set.GetBoolSlice("boolSlice"), bs);
    CheckSame(set.GetIPSlice("ipSlice"), ips);
    // "<nil>" does not read back; anything else must.
    if (ip.empty()) {
      Check(static_cast<bool>(set.GetIP("ip").error));
    } else {
      CheckSame(set.GetIP("ip"), ip);
    }
    if (mask.empty()) {
      Check(static_cast<bool>(set.GetIPv4Mask("ipMask").error));
    } else {
      CheckSame(set.GetIPv4Mask("ipMask"), mask);
    }
    if (net.IP.empty()) {
      Check(static_cast<bool>(set.GetIPNet("ipNet").error));
    } else {
      auto back = set.GetIPNet("ipNet");
      // Both sides are reduced, since the variable may hold the 16-byte form while its text reads
      // back as the 4-byte one.
      Check(!back.error && Canonical(back.value) == Canonical(net));
    }
    CheckSame(set.GetBool("bool"), b);
    CheckSame(set.GetString("string"), s);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<std::string> args;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  // The cap bounds the work below: 16 arguments on the 25 flags registered above make 400 Set
  // calls. Input after the sixteenth argument is ignored. A NUL at the very end adds no empty
  // argument, so "a\0" gives only "a".
  while (!rest.empty() && args.size() < 16) {
    const std::size_t nul = rest.find('\0');
    args.emplace_back(rest.substr(0, nul));
    if (nul == std::string_view::npos) break;
    rest.remove_prefix(nul + 1);
  }

  std::ostringstream out;
  FlagSet set("fuzz", HandleByReturn);
  set.SetOutput(&out);
  set.Usage = [] {};
  Vars vars(set);
  (void)set.Parse(args);
  // The result of Parse is dropped because bad arguments are expected. Even when it stops halfway,
  // text and variables must agree.
  vars.CheckReadBack(set);

  std::vector<std::string> names;
  // Names are copied out first, so no flag is set while VisitAll is still walking the set.
  set.VisitAll([&](Flag& flag) { names.push_back(flag.Name); });
  for (const std::string& arg : args) {
    // Many of these calls fail, as when "abc" goes to an integer flag. A refused text must also
    // leave the flag's text and its variable in agreement, which is checked once per argument,
    // after all flags have had it.
    for (const std::string& name : names) (void)set.Set(name, arg);
    vars.CheckReadBack(set);
  }
  // The width runs from 0 to 119, so an input of 250 bytes asks for 10; narrow and zero widths
  // must still give some text.
  Check(!set.FlagUsagesWrapped(static_cast<int>(size % 120)).empty());
  return 0;
}
