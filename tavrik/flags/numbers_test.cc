// The integer, float, counter and duration values: accepted texts, what the
// variable holds after a rejected text, the text form and the read-back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tavrik/base/quote.h"
#include "tavrik/flags/internal/count.h"
#include "tavrik/flags/internal/duration.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/float.h"
#include "tavrik/flags/internal/int.h"

namespace tavrik::flags {
namespace {

using namespace std::chrono_literals;

// Defines a flag of every scalar type, named after its type name, with a
// non-zero default.
void DefineScalars(FlagSet& set) {
  // Each name equals the type name, so one string in a SetCase picks the flag and also documents
  // its type. The default 5 differs from what a rejected text leaves behind: "abc" on "int" must
  // read back as "0", so a value that simply kept its default would show up as "5".
  set.Int("int", 5, "");
  set.Int8("int8", 5, "");
  set.Int16("int16", 5, "");
  set.Int32("int32", 5, "");
  set.Int64("int64", 5, "");
  set.Uint("uint", 5, "");
  set.Uint8("uint8", 5, "");
  set.Uint16("uint16", 5, "");
  set.Uint32("uint32", 5, "");
  set.Uint64("uint64", 5, "");
  set.Float32("float32", 5, "");
  set.Float64("float64", 5, "");
  // Count takes no default argument and starts at 0, unlike its neighbours.
  set.Count("count", "");
  set.Duration("duration", 5s, "");
}

// One row holds a text, the state it must leave and the inner error. want applies to rejected
// texts too, because a failed Set still changes the value. err leaves out the wrapper that the set
// puts around it; RunSetCases adds that part.
struct SetCase {
  std::string flag;  // the flag's name, which is its type name
  std::string text;
  std::string want;  // the value's text form afterwards
  std::string err;   // the value's own error; empty: accepted
};

// Sets each case's text on a fresh set and checks the error (wrapped by the
// set), the bookkeeping and what the value then holds.
void RunSetCases(const std::vector<SetCase>& cases) {
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.flag + " " + Quote(c.text));
    // A new set for each row keeps rows independent: Changed starts out false and the value starts
    // at its default, whatever the row before did.
    FlagSet set("test", HandleByReturn);
    DefineScalars(set);
    Error err = set.Set(c.flag, c.text);
    if (c.err.empty()) {
      EXPECT_FALSE(err) << err.Message();
    } else {
      // For {"int", "abc"} the whole message is: invalid argument "abc" for "--int" flag:
      // strconv.ParseInt: parsing "abc": invalid syntax. These flags have no shorthand, so the
      // name part is just "--int".
      EXPECT_EQ(err.Message(), "invalid argument " + Quote(c.text) + " for " +
                                   Quote("--" + c.flag) + " flag: " + c.err);
    }
    // The mark follows acceptance, not modification: a rejected text rewrites the value but must
    // leave the flag unmarked.
    EXPECT_EQ(set.Changed(c.flag), !err);
    // Checked after errors as well. Setting int8 to "300" fails, yet the value then reads "127".
    EXPECT_EQ(set.Lookup(c.flag)->Value->String(), c.want);
  }
}

// Covers the rule for bases and the two kinds of failure. 0x or 0X means hexadecimal and a leading
// 0 means octal, so "010" is 8 while "08" is a syntax error, 8 being no octal digit. A syntax
// error stores 0; a range error stores the bound that was crossed.
TEST(IntegerValueTest, SetAndText) {
  const char* const kSyntax = ": invalid syntax";
  const char* const kRange = ": value out of range";
  // The message quotes the text as given, not a cleaned-up number, so the same literal appears in
  // the input column and in the error.
  auto int_err = [&](const char* text, const char* why) {
    return "strconv.ParseInt: parsing " + Quote(text) + why;
  };
  // The unsigned parser has its own name in the message and takes no sign at all. That makes "-1"
  // a syntax error that stores 0, not a range error that stores a bound, and "+7" fails although
  // the signed types accept it.
  auto uint_err = [&](const char* text, const char* why) {
    return "strconv.ParseUint: parsing " + Quote(text) + why;
  };
  // Each width is probed at or just past its edge. "int" has the 64-bit range here, so
  // 9223372036854775808 is one too many. "0377" is 3*64 + 7*8 + 7 = 255, the largest uint8, and
  // "256" is the first text that fails there and leaves 255.
  const std::vector<SetCase> kCases = {
      {"int", "0x10", "16", ""},
      {"int", "0X1f", "31", ""},
      {"int", "010", "8", ""},
      {"int", "-0x10", "-16", ""},
      {"int", "+7", "7", ""},
      {"int", "-0", "0", ""},
      {"int", "9223372036854775807", "9223372036854775807", ""},
      {"int", "9223372036854775808", "9223372036854775807",
       int_err("9223372036854775808", kRange)},
      {"int", "abc", "0", int_err("abc", kSyntax)},
      {"int", "08", "0", int_err("08", kSyntax)},
      {"int", "0x", "0", int_err("0x", kSyntax)},
      {"int", "", "0", int_err("", kSyntax)},
      {"int", " 1", "0", int_err(" 1", kSyntax)},
      {"int", "0b1", "0", int_err("0b1", kSyntax)},
      {"int", "1_000", "0", int_err("1_000", kSyntax)},
      {"int8", "-128", "-128", ""},
      {"int8", "300", "127", int_err("300", kRange)},
      {"int8", "-129", "-128", int_err("-129", kRange)},
      {"int8", "abc", "0", int_err("abc", kSyntax)},
      {"int16", "-0x8000", "-32768", ""},
      {"int16", "32768", "32767", int_err("32768", kRange)},
      {"int32", "2147483648", "2147483647", int_err("2147483648", kRange)},
      {"int64", "-9223372036854775809", "-9223372036854775808",
       int_err("-9223372036854775809", kRange)},
      {"uint", "0xff", "255", ""},
      {"uint", "-1", "0", uint_err("-1", kSyntax)},
      {"uint", "+7", "0", uint_err("+7", kSyntax)},
      {"uint", "18446744073709551616", "18446744073709551615",
       uint_err("18446744073709551616", kRange)},
      {"uint8", "0377", "255", ""},
      {"uint8", "256", "255", uint_err("256", kRange)},
      {"uint16", "65536", "65535", uint_err("65536", kRange)},
      {"uint32", "4294967296", "4294967295", uint_err("4294967296", kRange)},
      {"uint64", "18446744073709551615", "18446744073709551615", ""},
  };
  RunSetCases(kCases);
}

// The flag and the program's variable are the same storage, whether the caller supplies the
// variable or receives a pointer to it.
TEST(IntegerValueTest, WritesThroughToTheVariable) {
  FlagSet set("test", HandleByReturn);
  std::int8_t small = 99;
  // Defining the flag writes the default at once, so the 99 is gone before any parsing. A caller
  // cannot use the variable's old content as the default.
  set.Int8VarP(&small, "small", "s", 3, "");
  EXPECT_EQ(small, 3);
  EXPECT_EQ(set.Lookup("small")->DefValue, "3");
  // The pointer is fetched once and read again after Parse, so it must keep naming the storage
  // that Set writes.
  std::uint16_t* port = set.Uint16P("port", "p", 80, "");
  EXPECT_EQ(*port, 80);
  // -s needs a value, so it takes the next argument even though that starts with a dash: -0x7f is
  // -127. The other form is inline, and 0x1F90 is 4096 + 3840 + 144 = 8080. An Error converts to
  // true when there is one, hence ASSERT_FALSE for success.
  ASSERT_FALSE(set.Parse({"-s", "-0x7f", "--port=0x1F90"}));
  EXPECT_EQ(small, -127);
  EXPECT_EQ(*port, 8080);
  EXPECT_TRUE(set.Parse({"-s300"}));
  EXPECT_EQ(small, 127);  // the bound is stored beside the error
}

// The text form switches to an exponent below 1e-4 and from 1e6 upwards: 0.0001 and 100000 stay
// plain, 0.00001 becomes 1e-05 and 1000000 becomes 1e+06.
TEST(FloatValueTest, SetAndText) {
  auto err = [](const char* text, bool range) {
    return "strconv.ParseFloat: parsing " + Quote(text) +
           (range ? ": value out of range" : ": invalid syntax");
  };
  // Overflow stores a signed infinity with the error, where the integers store a bound.
  // Spelled-out infinities are accepted without error and "-0" keeps its sign, but a signed nan,
  // hexadecimal floats and underscores are syntax errors that store 0. For float32, 16777217 is
  // 2^24 + 1, which the type cannot hold, so it rounds to 16777216 without an error.
  const std::vector<SetCase> kCases = {
      {"float64", "1e3", "1000", ""},
      {"float64", "0.1", "0.1", ""},
      {"float64", "-.5", "-0.5", ""},
      {"float64", "0.0001", "0.0001", ""},
      {"float64", "0.00001", "1e-05", ""},
      {"float64", "100000", "100000", ""},
      {"float64", "1000000", "1e+06", ""},
      {"float64", "1234567", "1.234567e+06", ""},
      {"float64", "0", "0", ""},
      {"float64", "-0", "-0", ""},
      {"float64", "INF", "+Inf", ""},
      {"float64", "-infinity", "-Inf", ""},
      {"float64", "nan", "NaN", ""},
      {"float64", "1e400", "+Inf", err("1e400", true)},
      {"float64", "-1e400", "-Inf", err("-1e400", true)},
      {"float64", "abc", "0", err("abc", false)},
      {"float64", "0x1p3", "0", err("0x1p3", false)},
      {"float64", "1_0", "0", err("1_0", false)},
      {"float64", "-nan", "0", err("-nan", false)},
      {"float64", "", "0", err("", false)},
      {"float32", "0.1", "0.1", ""},
      {"float32", "16777217", "1.6777216e+07", ""},
      {"float32", "3.4e38", "3.4e+38", ""},
      {"float32", "1e39", "+Inf", err("1e39", true)},
  };
  RunSetCases(kCases);

  FlagSet set("test", HandleByReturn);
  float f = 0;
  set.Float32Var(&f, "f", 0.1f, "");
  // The text is made at float precision. Formatting the same value as a double would give
  // 0.10000000149011612 and spoil the default shown to users.
  EXPECT_EQ(set.Lookup("f")->DefValue, "0.1");
  ASSERT_FALSE(set.Set("f", "2.5"));
  // 2.5 is exact in binary, so comparing with EXPECT_EQ is sound.
  EXPECT_EQ(f, 2.5f);
}

// A bare occurrence adds one, while an explicit number replaces the count. "-vv --verbose=0x10 -v"
// therefore goes 2, then 16, then 17.
TEST(CountValueTest, ThroughTheParser) {
  struct Case {
    std::vector<std::string> args;
    std::int64_t want;
    std::vector<std::string> positional;
  };
  const Case kCases[] = {
      {{}, 0, {}},
      {{"-vvv"}, 3, {}},
      {{"-v", "-v"}, 2, {}},
      {{"--verbose=5", "-v"}, 6, {}},
      {{"-v=0"}, 0, {}},
      {{"-vv", "--verbose=0x10", "-v"}, 17, {}},
      {{"--verbose", "3"}, 1, {"3"}},  // the next argument is not its value
      {{"-vqv"}, 2, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    FlagSet set("test", HandleByReturn);
    // The 42 shows that defining the flag resets the variable to 0; otherwise counts would start
    // from whatever the caller left there.
    std::int64_t verbose = 42;
    set.CountVarP(&verbose, "verbose", "v", "");
    set.BoolP("quiet", "q", false, "");
    EXPECT_EQ(verbose, 0);
    ASSERT_FALSE(set.Parse(c.args));
    EXPECT_EQ(verbose, c.want);
    EXPECT_EQ(set.Args(), c.positional);
    // The getter works from the value's text form, so this also checks that the text agrees with
    // the variable.
    EXPECT_EQ(set.GetCount("verbose").value, c.want);
  }

  FlagSet set("test", HandleByReturn);
  std::int64_t* n = set.Count("n", "");
  const Flag* flag = set.Lookup("n");
  EXPECT_EQ(flag->DefValue, "0");
  // This is what lets -v stand without a value: the parser hands "+1" to Set, which takes it as a
  // request to add one.
  EXPECT_EQ(flag->NoOptDefVal, "+1");
  EXPECT_EQ(flag->Value->Type(), "count");
  EXPECT_EQ(set.Set("n", "x").Message(),
            "invalid argument \"x\" for \"--n\" flag: strconv.ParseInt: "
            "parsing \"x\": invalid syntax");
  EXPECT_EQ(*n, 0);
  // Counting stops at the largest value instead of wrapping around.
  ASSERT_FALSE(set.Set("n", "9223372036854775807"));
  // At the maximum, "+1" is still accepted without an error and leaves the count where it is. A
  // plain signed addition would overflow, which is undefined behaviour.
  ASSERT_FALSE(set.Set("n", "+1"));
  EXPECT_EQ(*n, std::numeric_limits<std::int64_t>::max());
}

// The text form is normalised, not echoed: 90s becomes 1m30s, and once hours appear the minutes
// and seconds are written too, so -2h becomes -2h0m0s. Rejected texts leave 0s.
TEST(DurationValueTest, SetAndText) {
  // "0" passes without a unit, but "10" does not. A unit runs on to the end of the text here, so
  // the space in "1h " becomes part of an unknown unit. 9999999999h is about 3.6e22 nanoseconds,
  // beyond 64 bits (about 9.2e18), and is rejected as invalid instead of being held at a bound.
  const std::vector<SetCase> kCases = {
      {"duration", "90s", "1m30s", ""},
      {"duration", "1500ms", "1.5s", ""},
      {"duration", "0", "0s", ""},
      {"duration", "-2h", "-2h0m0s", ""},
      {"duration", "+1h30m", "1h30m0s", ""},
      {"duration", "2h45m10.5s", "2h45m10.5s", ""},
      {"duration", "1.5us", "1.5\xC2\xB5s", ""},
      {"duration", "10", "0s", "time: missing unit in duration \"10\""},
      {"duration", "1d", "0s", "time: unknown unit \"d\" in duration \"1d\""},
      {"duration", "", "0s", "time: invalid duration \"\""},
      {"duration", "1h ", "0s",
       "time: unknown unit \"h \" in duration \"1h \""},
      {"duration", "9999999999h", "0s",
       "time: invalid duration \"9999999999h\""},
  };
  RunSetCases(kCases);

  FlagSet set("test", HandleByReturn);
  std::chrono::nanoseconds timeout{};
  set.DurationVarP(&timeout, "timeout", "t", 1min, "");
  EXPECT_EQ(timeout, 1min);
  EXPECT_EQ(set.Lookup("timeout")->DefValue, "1m0s");
  ASSERT_FALSE(set.Parse({"-t", "250ms"}));
  EXPECT_EQ(timeout, 250ms);
  EXPECT_EQ(set.GetDuration("timeout").value, 250ms);
}

// Getters parse the value's String() after matching its Type(), so this checks that each text form
// is one its own getter can read.
TEST(ScalarReadBackTest, EveryTypeReadsItsTextBack) {
  FlagSet set("test", HandleByReturn);
  DefineScalars(set);
  // Hexadecimal and octal input: the text form is decimal, so read-back works.
  const std::map<std::string, std::string> kTexts = {
      {"int", "-0x10"},   {"int8", "0x7f"},
      {"int16", "-010"},  {"int32", "0x7fffffff"},
      {"int64", "-9"},    {"uint", "0xff"},
      {"uint8", "0377"},  {"uint16", "65535"},
      {"uint32", "0x10"}, {"uint64", "18446744073709551615"},
      {"float32", "0.1"}, {"float64", "1e-7"},
      {"count", "0x10"},  {"duration", "1h1s"},
  };
  for (const auto& [name, text] : kTexts) {
    ASSERT_FALSE(set.Set(name, text)) << name;
  }
  // GetInt reads decimal alone. It succeeds because "-0x10" was turned into "-16" on output, not
  // because it understands the original text.
  EXPECT_EQ(set.GetInt("int").value, -16);
  EXPECT_EQ(set.GetInt8("int8").value, 127);
  EXPECT_EQ(set.GetInt16("int16").value, -8);
  EXPECT_EQ(set.GetInt32("int32").value, 2147483647);
  EXPECT_EQ(set.GetInt64("int64").value, -9);
  EXPECT_EQ(set.GetUint("uint").value, 255u);
  EXPECT_EQ(set.GetUint8("uint8").value, 255);
  EXPECT_EQ(set.GetUint16("uint16").value, 65535);
  EXPECT_EQ(set.GetUint32("uint32").value, 16u);
  EXPECT_EQ(set.GetUint64("uint64").value,
            std::numeric_limits<std::uint64_t>::max());
  // Exact equality is intended: the printed "0.1" has to round back to the very same float.
  EXPECT_EQ(set.GetFloat32("float32").value, 0.1f);
  EXPECT_EQ(set.GetFloat64("float64").value, 1e-7);
  EXPECT_EQ(set.GetCount("count").value, 16);
  EXPECT_EQ(set.GetDuration("duration").value, 1h + 1s);

  // Each read-back insists on its own type name, and gives zero on error.
  struct Case {
    // Returning just the Error lets getters with different result types share one table.
    std::function<Error(FlagSet&)> get;
    std::string message;
  };
  // Type names must match exactly, even where the ranges agree: GetInt refuses an int64 flag. An
  // undefined name gives a different message from a wrong type.
  const Case kCases[] = {
      {[](FlagSet& s) { return s.GetInt("int64").error; },
       "trying to get int value of flag of type int64"},
      {[](FlagSet& s) { return s.GetInt64("count").error; },
       "trying to get int64 value of flag of type count"},
      {[](FlagSet& s) { return s.GetUint("uint64").error; },
       "trying to get uint value of flag of type uint64"},
      {[](FlagSet& s) { return s.GetFloat64("float32").error; },
       "trying to get float64 value of flag of type float32"},
      {[](FlagSet& s) { return s.GetDuration("int").error; },
       "trying to get duration value of flag of type int"},
      {[](FlagSet& s) { return s.GetUint8("nope").error; },
       "flag accessed but not defined: nope"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.get(set).Message(), c.message);
  // The int64 flag holds -9 at this point, so the 0 comes from the failed read and not from the
  // flag.
  EXPECT_EQ(set.GetInt("int64").value, 0);
  EXPECT_EQ(set.GetFloat64("float32").value, 0);
}

// A value with any type name and text, to feed read-back texts that no value
// of this library writes.
class TextValue : public Value {
 public:
  TextValue(std::string type, std::string text)
      : type_(std::move(type)), text_(std::move(text)) {}
  // Accepts any text and stores none of it, so String() keeps returning what the constructor was
  // given.
  Error Set(std::string_view) override { return Error(); }
  std::string String() const override { return text_; }
  std::string Type() const override { return type_; }

 private:
  std::string type_, text_;
};

// The type name alone decides which getter accepts a value; the text is judged afterwards. That
// lets a foreign Value reach the parsing inside each getter.
TEST(ScalarReadBackTest, ForeignTexts) {
  FlagSet set("test", HandleByReturn);
  set.Var(std::make_shared<TextValue>("int", "0x10"), "int", "");
  set.Var(std::make_shared<TextValue>("count", "010"), "count", "");
  set.Var(std::make_shared<TextValue>("int8", "0x10"), "int8", "");
  set.Var(std::make_shared<TextValue>("uint32", "1e3"), "uint32", "");
  set.Var(std::make_shared<TextValue>("float64", "0x1p3"), "float64", "");
  set.Var(std::make_shared<TextValue>("duration", "5"), "duration", "");
  // "int" and "count" read back plain decimal; the fixed widths take what
  // Set takes.
  EXPECT_EQ(set.GetInt("int").error.Message(),
            "strconv.ParseInt: parsing \"0x10\": invalid syntax");
  // "010" is ten here because the count getter reads decimal. Set on a count or integer flag would
  // take the same text as octal 8.
  auto [count, count_err] = set.GetCount("count");
  EXPECT_FALSE(count_err);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(set.GetInt8("int8").value, 16);
  // An exponent is not integer syntax, so the result is zero with the parser's own error, without
  // the "invalid argument" wrapper that Set adds.
  auto [u, u_err] = set.GetUint32("uint32");
  EXPECT_EQ(u, 0u);
  EXPECT_EQ(u_err.Message(),
            "strconv.ParseUint: parsing \"1e3\": invalid syntax");
  EXPECT_TRUE(set.GetFloat64("float64").error);
  auto [d, d_err] = set.GetDuration("duration");
  EXPECT_EQ(d, std::chrono::nanoseconds(0));
  EXPECT_EQ(d_err.Message(), "time: missing unit in duration \"5\"");
}

}  // namespace
}  // namespace tavrik::flags
