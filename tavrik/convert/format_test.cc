/*
 * Checks the exact text the formatter produces by running tables of format strings and arguments
 * and comparing each result with a literal. The Sprintf tables go through one shared runner and
 * are grouped by argument kind, with a separate group for malformed formats and mismatched
 * arguments. The later tests call FormatValue, TypeName and GoSyntax directly, and the last two
 * also require the matching verb to give the same text. Small record classes defined here stand in
 * for user objects, so their printed form depends only on what they override.
 */
#include "tavrik/convert/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tavrik::convert {
namespace {

// One table row. The vector owns the arguments, while format and want point at string literals;
// want is compared by content because the other side is a std::string.
struct SprintfCase {
  const char* format;
  std::vector<AnyValue> args;
  const char* want;
};

// Passes the vector as a span, so rows may hold any number of arguments, including none. A
// mismatch is reported with its format string and the remaining rows still run.
void RunCases(const std::vector<SprintfCase>& cases) {
  for (const SprintfCase& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Sprintf(c.format, std::span<const AnyValue>(c.args)), c.want);
  }
}

// Width counts the sign, so -42 under %05d becomes -0042, and the minus flag cancels zero padding.
// Precision is a minimum digit count: 7 under %8.3d becomes 007, then gets five spaces, while zero
// under %.0d prints nothing. An invalid code point such as -1 prints as U+FFFD, the bytes EF BF
// BD.
TEST(SprintfTest, Integers) {
  RunCases({
      {"%d", {5}, "5"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {"%05d", {-42}, "-0042"},
      {"%-05d|", {42}, "42   |"},
      {"%+d % d", {5, 5}, "+5  5"},
      {"%x %X %#x %#X", {255, 255, 255, 255}, "ff FF 0xff 0XFF"},
      {"%x", {-255}, "-ff"},
      {"%o %#o %O %b %#b", {8, 8, 8, 5, 5}, "10 010 0o10 101 0b101"},
      {"%.3d|%.0d|%8.3d", {7, 0, 7}, "007||     007"},
      {"%c%c", {65, AnyValue::Int32(0x4E16)}, "A\xE4\xB8\x96"},
      {"%c", {-1}, "\xEF\xBF\xBD"},
      {"%q %#q", {65, 65}, "'A' 'A'"},
      {"%q", {10}, "'\\n'"},
      {"%U %#U", {AnyValue::Int32(0x1F600), 120}, "U+1F600 U+0078 'x'"},
      {"%d",
       {AnyValue::Uint64(18446744073709551615ull)},
       "18446744073709551615"},
      {"%d",
       {AnyValue::Int64(std::numeric_limits<std::int64_t>::min())},
       "-9223372036854775808"},
      {"%v %d", {AnyValue::Int8(-8), AnyValue::Uint16(16)}, "-8 16"},
  });
}

// Width and precision count characters, not bytes: %.2s keeps three bytes of the accented text,
// and %4s adds two spaces to its two characters. With both the space and # flags, hex output
// repeats the prefix for each byte. %#q falls back to double quotes when the text itself contains
// a backquote.
TEST(SprintfTest, Texts) {
  RunCases({
      {"%s|%v", {"x", "y"}, "x|y"},
      {"%q", {"a\"b\n"}, "\"a\\\"b\\n\""},
      {"%#q %#q", {"ab", "a`b"}, "`ab` \"a`b\""},
      {"%x % x %#x % #X",
       {"hi", "hi", "hi", "hi"},
       "6869 68 69 0x6869 0X68 0X69"},
      {"%.2s|%5.1s|", {"h\xC3\xA9llo", "abc"}, "h\xC3\xA9|    a|"},
      {"%5s|%-5s|%05s", {"ab", "ab", "ab"}, "   ab|ab   |000ab"},
      {"%4s|", {"h\xC3\xA9"}, "  h\xC3\xA9|"},
      {"%t %v", {true, false}, "true false"},
      {"%s", {AnyValue::Bytes("ab")}, "ab"},
      {"%v %x %q",
       {AnyValue::Bytes("ab"), AnyValue::Bytes("ab"), AnyValue::Bytes("ab")},
       "[97 98] 6162 \"ab\""},
      {"%v|%q", {AnyValue::HTML("<b>"), AnyValue::URL("u")}, "<b>|\"u\""},
  });
}

// Ties round to even, so 2.5 under %.0f gives 2. The Float32 row needs shortest digits computed at
// 32-bit precision; widened to double first, 0.1f would show extra digits. Zero padding goes after
// the sign for finite numbers, but NaN is padded with spaces even when the 0 flag is set.
TEST(SprintfTest, Floats) {
  const double kInf = std::numeric_limits<double>::infinity();
  RunCases({
      {"%f %.2f %.0f", {3.14159, 3.14159, 2.5}, "3.141590 3.14 2"},
      {"%e %E", {1234.5678, 1234.5678}, "1.234568e+03 1.234568E+03"},
      {"%g %g %g %G", {1e6, 0.5, 1e-5, 1e-7}, "1e+06 0.5 1e-05 1E-07"},
      {"%.3g %.10g", {3.14159, 1.5}, "3.14 1.5"},
      {"%v %v %v %v",
       {100000.0, 1e6, 1e21, 0.00001},
       "100000 1e+06 1e+21 1e-05"},
      {"%v %v", {3.0, -0.0}, "3 -0"},
      {"%v", {AnyValue::Float32(0.1f)}, "0.1"},
      {"%6.2v|", {3.14159}, "   3.1|"},
      {"%8.3f|%-8.3f|%08.3f",
       {-3.14159, 3.14159, -3.14159},
       "  -3.142|3.142   |-003.142"},
      {"%+.1f % .1f", {2.0, 2.0}, "+2.0  2.0"},
      {"%#g %#.3g %#.0f", {1.0, 1.0, 2.0}, "1.00000 1.00 2."},
      {"%v %+v %v %5.1f|%05v|",
       {std::nan(""), kInf, -kInf, -kInf, std::nan("")},
       "NaN +Inf -Inf  -Inf|  NaN|"},
      {"%d", {1.5}, "%!d(float64=1.5)"},
  });
}

// Verb, flags and width apply to each element, not to the whole list: %3v pads 1 and 2 separately.
// A mismatched element gets its own error text and its neighbours still print normally.
TEST(SprintfTest, Containers) {
  // Entries are listed out of key order so that the expected a-before-b output proves sorting. The
  // next map does the same with mixed key kinds, where the integer key must come before the
  // string.
  StringMap m{{"b", 2}, {"a", "x"}};
  AnyMap any{{AnyValue("a"), AnyValue("y")}, {AnyValue(1), AnyValue("x")}};
  ValueList list{"a", 1, AnyValue()};
  StringList strings{"a", "b"};
  StringStringListMap lists{{"k", StringList{"a", "b"}}};
  RunCases({
      {"%v", {list}, "[a 1 <nil>]"},
      {"%#v", {list}, "[]interface {}{\"a\", 1, interface {}(nil)}"},
      {"%q %#q", {strings, strings}, "[\"a\" \"b\"] [`a` `b`]"},
      {"%#v", {strings}, "[]string{\"a\", \"b\"}"},
      {"%d", {ValueList{1, "x"}}, "[1 %!d(string=x)]"},
      {"%3v", {ValueList{1, 2}}, "[  1   2]"},
      {"%v", {m}, "map[a:x b:2]"},
      {"%#v", {m}, "map[string]interface {}{\"a\":\"x\", \"b\":2}"},
      {"%v", {any}, "map[1:x a:y]"},
      {"%#v", {any}, "map[interface {}]interface {}{1:\"x\", \"a\":\"y\"}"},
      {"%v|%#v",
       {lists, lists},
       "map[k:[a b]]|map[string][]string{\"k\":[]string{\"a\", \"b\"}}"},
      {"%v", {StringMap{{"n", StringMap{{"x", 1}}}}}, "map[n:map[x:1]]"},
  });
}

TEST(SprintfTest, DurationsAndTimes) {
  // Durations count nanoseconds, so 5400 * kSec is one and a half hours. The 64-bit type matters,
  // since that product does not fit in 32 bits.
  const std::int64_t kSec = 1000000000;
  // A null zone prints as UTC. A zone with an empty name prints its offset twice, as -5400 seconds
  // gives -0130 -0130. A default-constructed Time is year 1, not this epoch value.
  Time epoch(0, 0, nullptr);
  RunCases({
      {"%v %s", {Duration{5400 * kSec}, Duration{1500000000}}, "1h30m0s 1.5s"},
      {"%d %#v %q",
       {Duration{kSec}, Duration{kSec}, Duration{kSec}},
       "1000000000 1000000000 \"1s\""},
      {"%f", {Duration{kSec}}, "%!f(time.Duration=1000000000)"},
      {"%v", {epoch}, "1970-01-01 00:00:00 +0000 UTC"},
      {"%v", {Time(0, 500000000, nullptr)}, "1970-01-01 00:00:00.5 +0000 UTC"},
      {"%v",
       {Time(0, 0, FixedZone("", 3600))},
       "1970-01-01 01:00:00 +0100 +0100"},
      {"%v",
       {Time(0, 0, FixedZone("", -5400))},
       "1969-12-31 22:30:00 -0130 -0130"},
      {"%v",
       {Time(0, 0, FixedZone("CET", 0))},
       "1970-01-01 00:00:00 +0000 CET"},
      {"%v", {Time()}, "0001-01-01 00:00:00 +0000 UTC"},
      {"%#v",
       {Time(1511170200, 7, nullptr)},
       "time.Date(2017, time.November, 20, 9, 30, 0, 7, time.UTC)"},
      {"%#v",
       {Time(0, 0, FixedZone("CET", 0))},
       "time.Date(1970, time.January, 1, 0, 0, 0, 0, time.Location(\"CET\"))"},
  });
}

// Errors are written inline and formatting carries on. A bad * width still consumes its argument,
// so 42 is printed next, whereas a format ending without a verb consumes nothing and its argument
// is reported as EXTRA. A negative * width means left alignment: -3 with 1 gives 1 and two spaces.
// Rows with a bad explicit index expect no EXTRA report.
TEST(SprintfTest, WrongAndMissingArguments) {
  RunCases({
      {"%d", {"x"}, "%!d(string=x)"},
      {"%5d", {"x"}, "%!d(string=    x)"},
      {"%d", {AnyValue()}, "%!d(<nil>)"},
      {"%s %v %T",
       {AnyValue(), AnyValue(), AnyValue()},
       "%!s(<nil>) <nil> <nil>"},
      {"%t", {1}, "%!t(int=1)"},
      {"%s", {}, "%!s(MISSING)"},
      {"%d %d", {1}, "1 %!d(MISSING)"},
      {"", {"x"}, "%!(EXTRA string=x)"},
      {"%d", {1, "x", AnyValue()}, "1%!(EXTRA string=x, <nil>)"},
      {"%", {}, "%!(NOVERB)"},
      {"%-", {1}, "%!(NOVERB)%!(EXTRA int=1)"},
      {"%z", {1}, "%!z(int=1)"},
      {"%\xC3\xA9", {1}, "%!\xC3\xA9(int=1)"},
      {"%[2]d %[1]d", {1, 2}, "2 1"},
      {"%[3]d", {1, 2}, "%!d(BADINDEX)"},
      {"%[x]d", {1}, "%!d(BADINDEX)"},
      {"%*d|%-*d|%*d", {5, 42, 5, 42, -3, 1}, "   42|42   |1  "},
      {"%*d", {"x", 42}, "%!(BADWIDTH)42"},
      {"%.*f", {2, 3.14159}, "3.14"},
      {"%.*d", {"x", 42}, "%!(BADPREC)42"},
      {"100%% %d%%", {5}, "100% 5%"},
  });
}

// Supplies a text form, which %v, %s and %q are expected to use in place of the type name.
class TextRecord : public Object {
 public:
  std::string TypeName() const override { return "*pkg.Text"; }
  std::optional<std::string> Text() const override { return "text form"; }
};
// Leaves Text() at its inherited behaviour, so printing falls back to the type name, with the
// leading * turned into & and empty braces added.
class PlainRecord : public Object {
 public:
  std::string TypeName() const override { return "*pkg.Plain"; }
};

// The borrowed records are locals declared before the table, so they outlive the values that point
// to them.
TEST(SprintfTest, RecordsAndReferences) {
  TextRecord text;
  PlainRecord plain;
  AnyValue err = AnyValue::FromError(Error("boom"));
  StringMap m{{"a", 1}};
  AnyValue ref = Reference{std::make_shared<AnyValue>(m)};
  // With no target to inspect, a null reference reports its type as *interface {}, while a set one
  // names the kind of its target.
  AnyValue null_ref = Reference{};
  RunCases({
      {"%v|%s|%q|%T",
       {AnyValue::Borrowed(&text), AnyValue::Borrowed(&text),
        AnyValue::Borrowed(&text), AnyValue::Borrowed(&text)},
       "text form|text form|\"text form\"|*pkg.Text"},
      {"%v|%s", {err, err}, "boom|boom"},
      {"%v|%#v",
       {AnyValue::Borrowed(&plain), AnyValue::Borrowed(&plain)},
       "&pkg.Plain{}|&pkg.Plain{}"},
      {"%v|%T", {ref, ref}, "&map[a:1]|*map[string]interface {}"},
      {"%v|%#v|%T",
       {null_ref, null_ref, null_ref},
       "<nil>|(*interface {})(nil)|*interface {}"},
  });
}

TEST(FormatValueTest, SelfContainingListDoesNotRecurseForever) {
  ValueList list;
  list.PushBack(1);
  // The stored element shares the list's storage, which creates the cycle. A snapshot taken here
  // would print as [1 [1]] instead.
  list.PushBack(list);
  std::string text = FormatValue(list);
  // Only the opening levels and the presence of an ellipsis are checked, so the depth at which
  // printing stops can change without breaking this test.
  EXPECT_EQ(text.substr(0, 7), "[1 [1 [");
  EXPECT_NE(text.find("..."), std::string::npos);
  list.storage().clear();  // break the cycle so the storage is freed
}

// Plain literals take the default kinds, int, float64 and string; other widths and the marked text
// kinds need their named factories.
TEST(TypeNameTest, EveryKind) {
  struct Case {
    AnyValue v;
    const char* want;
  };
  const Case kCases[] = {
      {AnyValue(), "<nil>"},
      {true, "bool"},
      {1, "int"},
      {AnyValue::Int8(1), "int8"},
      {AnyValue::Int16(1), "int16"},
      {AnyValue::Int32(1), "int32"},
      {AnyValue::Int64(1), "int64"},
      {AnyValue::Uint(1), "uint"},
      {AnyValue::Uint8(1), "uint8"},
      {AnyValue::Uint16(1), "uint16"},
      {AnyValue::Uint32(1), "uint32"},
      {AnyValue::Uint64(1), "uint64"},
      {AnyValue::Float32(1), "float32"},
      {1.0, "float64"},
      {"s", "string"},
      {AnyValue::Bytes("b"), "[]uint8"},
      {AnyValue::HTML(""), "template.HTML"},
      {AnyValue::HTMLAttr(""), "template.HTMLAttr"},
      {AnyValue::URL(""), "template.URL"},
      {AnyValue::JS(""), "template.JS"},
      {AnyValue::CSS(""), "template.CSS"},
      {Duration{1}, "time.Duration"},
      {Time(), "time.Time"},
      {ValueList{}, "[]interface {}"},
      {StringList{}, "[]string"},
      {StringMap{}, "map[string]interface {}"},
      {AnyMap{}, "map[interface {}]interface {}"},
      {StringStringMap{}, "map[string]string"},
      {AnyStringMap{}, "map[interface {}]string"},
      {StringStringListMap{}, "map[string][]string"},
      {StringValueListMap{}, "map[string][]interface {}"},
      {AnyStringListMap{}, "map[interface {}][]string"},
      {AnyValueListMap{}, "map[interface {}][]interface {}"},
      {Reference{std::make_shared<AnyValue>(5)}, "*int"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(TypeName(c.v), c.want);
    // The braces select the initializer_list overload, which RunCases does not use.
    EXPECT_EQ(Sprintf("%T", {c.v}), c.want);
  }
}

// Unsigned values print in hex, even zero as 0x0, while signed ones stay decimal. A top-level
// empty value prints as <nil>, unlike one inside a list, which prints as interface {}(nil).
TEST(GoSyntaxTest, Literals) {
  struct Case {
    AnyValue v;
    const char* want;
  };
  const Case kCases[] = {
      {"x\"y", "\"x\\\"y\""},
      {5, "5"},
      {AnyValue::Int64(-1), "-1"},
      {AnyValue::Uint64(18446744073709551615ull), "0xffffffffffffffff"},
      {AnyValue::Uint8(0), "0x0"},
      {1.5, "1.5"},
      {true, "true"},
      {AnyValue::Bytes("ab"), "[]byte{0x61, 0x62}"},
      {AnyValue::HTML("<b>"), "\"<b>\""},
      {StringStringMap{{"k", "v"}}, "map[string]string{\"k\":\"v\"}"},
      {AnyValue(), "<nil>"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(GoSyntax(c.v), c.want);
    EXPECT_EQ(Sprintf("%#v", {c.v}), c.want);
  }
}

}  // namespace
}  // namespace tavrik::convert
