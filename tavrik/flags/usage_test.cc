// The usage text: columns, placeholders, no-option markers, default
// suffixes and wrapping.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "tavrik/flags/flag_set.h"

namespace tavrik::flags {
namespace {

// A value of any type name whose text can be changed, standing in for the
// value types defined elsewhere.
class FakeValue : public Value {
 public:
  FakeValue(std::string type, std::string text)
      : type_(std::move(type)), text_(std::move(text)) {}
  // Stores the text unparsed and accepts anything, so a test can move the current value away from
  // the default under any type name.
  Error Set(std::string_view text) override {
    text_.assign(text);
    return Error();
  }
  std::string String() const override { return text_; }
  std::string Type() const override { return type_; }

 private:
  std::string type_;
  std::string text_;
};

// Returns the flag so that a caller can set NoOptDefVal in the same statement. The initial text
// doubles as the flag's default.
Flag* DefineFake(FlagSet& set, const char* type, const char* name,
                 const char* def, const char* usage) {
  return set.VarPF(std::make_shared<FakeValue>(type, def), name, "", usage);
}

// The longest left part, "  -l, --license string", is 22 bytes. With its separator that makes 23,
// and two more blanks put the help text at column 25, counted from zero.
TEST(UsageTest, ColumnsAndDefaults) {
  FlagSet set("test", HandleByReturn);
  set.StringP("author", "a", "YOUR NAME", "author name");
  set.String("config", "", "config file");
  set.StringP("license", "l", "", "name of license");
  set.Bool("verbose", true, "verbose output");
  EXPECT_EQ(set.FlagUsages(),
            R"(  -a, --author string    author name (default "YOUR NAME")
      --config string    config file
  -l, --license string   name of license
      --verbose          verbose output (default true)
)");
  // PrintDefaults writes the same text to the output.
  std::ostringstream out;
  set.SetOutput(&out);
  set.PrintDefaults();
  EXPECT_EQ(out.str(), set.FlagUsages());

  // Unsorted, the new flag "b" comes last, in order of definition; sorted by name it would stand
  // between author and config. Its usage is empty, so the help column begins with the blank of "
  // (default", and the quote inside the default is escaped.
  set.SortFlags = false;
  set.String("b", "q\"uote", "");
  EXPECT_EQ(set.FlagUsagesWrapped(0),
            R"(  -a, --author string    author name (default "YOUR NAME")
      --config string    config file
  -l, --license string   name of license
      --verbose          verbose output (default true)
      --b string          (default "q\"uote")
)");
}

// Flags are listed by name, so the order of the definitions below does not matter, and verbose
// comes last despite its shorthand.
TEST(UsageTest, PlaceholdersMarkersAndZeroDefaults) {
  FlagSet set("test", HandleByReturn);
  set.BoolP("verbose", "v", true, "talk");
  set.Bool("bare", false, "plain bool");
  // For a count, "+1" is the usual no-option value and gets no marker, while "+2" on the next flag
  // is shown as [=+2].
  DefineFake(set, "count", "count", "0", "counter")->NoOptDefVal = "+1";
  DefineFake(set, "count", "count2", "0", "counter by two")->NoOptDefVal = "+2";
  DefineFake(set, "duration", "dur", "0s", "wait");
  // The backquoted word replaces the type as placeholder and stays in the help text without its
  // quotes.
  set.String("in", "", "read `file` here");
  DefineFake(set, "ip", "ip", "<nil>", "address");
  DefineFake(set, "stringSlice", "list", "[]", "items");
  set.Bool("nobool", false, "inverse");
  // A bool goes without a marker only when its no-option value is "true", so this one prints
  // [=false].
  set.Lookup("nobool")->NoOptDefVal = "false";
  DefineFake(set, "int", "num", "0", "number")->NoOptDefVal = "7";
  set.BoolP("quiet", "q", false, "say less");
  // Only the shorthand disappears from the line: quiet is still listed, in the form used for flags
  // without one.
  ASSERT_FALSE(set.MarkShorthandDeprecated("quiet", "use --quiet"));
  DefineFake(set, "float64", "ratio", "0", "ratio");
  DefineFake(set, "float64", "scale", "1.5", "scale");
  // Types outside the table are judged by their current value.
  DefineFake(set, "int16", "small", "3", "small");
  DefineFake(set, "int8", "tiny", "3", "tiny");
  // Both flags now hold "0" while their defaults stay "3". The int16 flag loses its suffix because
  // its current text is checked, and the int8 flag keeps "(default 3)" because its type is in the
  // table and its default is checked.
  ASSERT_FALSE(set.Set("small", "0"));
  ASSERT_FALSE(set.Set("tiny", "0"));
  set.String("str", "", "text");
  // A string's no-option value is printed in quotes, unlike the bare 7 of the int flag above.
  set.Lookup("str")->NoOptDefVal = "x";
  // An unknown type name serves as its own placeholder, and its default is printed without quotes.
  DefineFake(set, "thing", "thing", "abc", "thing");
  // A single backquote has no partner, so the usage stays whole and the placeholder falls back to
  // the type.
  set.String("tick", "", "one ` tick");
  // Neither listed nor counted for the column width.
  set.String("zzz-a-very-long-deprecated-name", "", "gone");
  ASSERT_FALSE(set.MarkDeprecated("zzz-a-very-long-deprecated-name", "no"));
  set.StringP("yyy-a-very-long-hidden-name", "y", "", "secret");
  ASSERT_FALSE(set.MarkHidden("yyy-a-very-long-hidden-name"));

  EXPECT_EQ(set.FlagUsages(),
            R"(      --bare                plain bool
      --count count         counter
      --count2 count[=+2]   counter by two
      --dur duration        wait
      --in file             read file here
      --ip ip               address
      --list strings        items
      --nobool[=false]      inverse
      --num int[=7]         number
      --quiet               say less
      --ratio float         ratio
      --scale float         scale (default 1.5)
      --small int16         small
      --str string[="x"]    text
      --thing thing         thing (default abc)
      --tick string         one ` tick
      --tiny int8           tiny (default 3)
  -v, --verbose             talk (default true)
)");
}

TEST(UsageTest, UnquoteUsage) {
  struct Case {
    const char* type;
    const char* usage;
    const char* name;
    const char* text;
  };
  // Only the first pair of backquotes counts, so the second pair in "`a` and `b`" stays in the
  // text. An empty pair gives an empty placeholder and does not fall back to the type name. The
  // rows with an empty usage go through the type names, including two that have no shorter form.
  const Case kCases[] = {
      {"string", "read `file` now", "file", "read file now"},
      {"string", "`a` and `b`", "a", "a and `b`"},
      {"int", "empty `` name", "", "empty  name"},
      {"string", "just ` one", "string", "just ` one"},
      {"bool", "no placeholder", "", "no placeholder"},
      {"float64", "", "float", ""},
      {"int64", "", "int", ""},
      {"uint64", "", "uint", ""},
      {"stringSlice", "", "strings", ""},
      {"intSlice", "", "ints", ""},
      {"uintSlice", "", "uints", ""},
      {"boolSlice", "", "bools", ""},
      {"ipSlice", "", "ipSlice", ""},
      {"duration", "", "duration", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.usage);
    Flag flag;
    flag.Usage = c.usage;
    // The value is needed even in this hand-built flag, since without a backquoted pair
    // UnquoteUsage asks it for its type.
    flag.Value = std::make_shared<FakeValue>(c.type, "");
    auto [name, text] = UnquoteUsage(flag);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(text, c.text);
  }
}

// With no visible flag the result is empty, without even a line break, whether or not wrapping is
// on.
TEST(UsageTest, EmptyBlocks) {
  FlagSet set("test", HandleByReturn);
  EXPECT_EQ(set.FlagUsages(), "");
  set.Bool("hidden", false, "");
  ASSERT_FALSE(set.MarkHidden("hidden"));
  EXPECT_EQ(set.FlagUsagesWrapped(80), "");
}

TEST(UsageTest, Wrapping) {
  const std::string k60 =
      "Set the level of detail for log lines written to the console";
  const std::string k54 =
      "Set the level of detail for log lines written to a tty";
  const std::string k55 = k54 + "s";
  // The only blank is the first byte, and breaking there would give an empty piece, so the text
  // stays whole although it is too long.
  const std::string kUnbreakable =
      " leading-blank-then-one-long-word-that-cannot-be-broken-anywhere";
  const std::string kLeft = "  -l, --license string   ";
  const std::string kIndent25(25, ' ');
  const std::string kIndent16(16, ' ');
  struct Case {
    int cols;
    std::string usage;
    std::string want;
  };
  // At 80 columns the help text has 80 - 25 = 55. Five are slop, so a text under 55 bytes stays
  // whole and a longer one breaks at the last blank in its first 50: k54 fits, k55 does not. At 40
  // only 15 are left, under the minimum of 24, so the text moves to its own lines at column 16,
  // with pieces cut within 19 bytes. At 30 even that leaves only 14, and nothing is wrapped.
  const Case kCases[] = {
      {0, k60, kLeft + k60 + "\n"},
      {80, k60,
       kLeft + "Set the level of detail for log lines written to\n" +
           kIndent25 + "the console\n"},
      {80, k54, kLeft + k54 + "\n"},
      {80, k55,
       kLeft + "Set the level of detail for log lines written to\n" +
           kIndent25 + "a ttys\n"},
      {80, kUnbreakable, kLeft + kUnbreakable + "\n"},
      {40, k60,
       kLeft + "\n" + kIndent16 + "Set the level of\n" + kIndent16 +
           "detail for log\n" + kIndent16 + "lines written to\n" + kIndent16 +
           "the console\n"},
      {30, k60, kLeft + k60 + "\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.cols << ": " << c.usage);
    FlagSet set("test", HandleByReturn);
    set.StringP("license", "l", "", c.usage);
    EXPECT_EQ(set.FlagUsagesWrapped(c.cols), c.want);
  }

  // Every line of a block wraps at the shared column.
  FlagSet set("test", HandleByReturn);
  set.StringP("license", "l", "", k60);
  set.Bool("v", false, k60);
  EXPECT_EQ(
      set.FlagUsagesWrapped(80),
      R"(  -l, --license string   Set the level of detail for log lines written to
                         the console
      --v                Set the level of detail for log lines written to
                         the console
)");
}

// Every value type of the library: its placeholder, its no-option marker and
// when its default is shown.
TEST(UsageTest, EveryValueType) {
  using namespace std::chrono_literals;
  FlagSet set("test", HandleByReturn);
  // Keeps the order of definition, which the expected text below follows.
  set.SortFlags = false;
  set.Int("int", 0, "u");
  set.Int("int-dflt", -3, "u");
  set.Int("int-noopt", 0, "u");
  set.Lookup("int-noopt")->NoOptDefVal = "7";
  set.Int8("int8", 3, "u");
  set.Int16("int16", 3, "u");
  set.Int32("int32", 0, "u");
  set.Int64("int64", 0, "u");
  set.Uint("uint", 0, "u");
  set.Uint8("uint8", 1, "u");
  set.Uint16("uint16", 0, "u");
  set.Uint32("uint32", 0, "u");
  set.Uint64("uint64", 0, "u");
  set.Float32("float32", 0, "u");
  set.Float64("float64", 0, "u");
  set.Float64("float64-dflt", 1.5, "u");
  // The expected line has no marker, because "+1" goes unmentioned for a count.
  set.CountP("verbose", "v", "more output");
  // A zero duration prints as "0s", which counts as zero; the one-minute default below prints as
  // "1m0s".
  set.Duration("duration", 0s, "u");
  set.Duration("timeout", 1min, "u");
  set.StringSlice("strings", {}, "u");
  // The second item starts with a blank, so the CSV form quotes it in the default suffix.
  set.StringSlice("tags", {"a", " b"}, "u");
  set.StringArray("array", {}, "u");
  set.IntSlice("ints", {}, "u");
  // This type and the bool and IP lists after it are not in the zero table. Their current text
  // "[]" is none of the texts taken as zero there, so the suffix "(default [])" is expected,
  // unlike for the int and string lists.
  set.UintSlice("uints", {}, "u");
  set.BoolSlice("bools", {}, "u");
  set.IPSlice("ips", {}, "u");
  // An empty address prints as "<nil>", the zero text for addresses, masks and networks, so the
  // suffix is left out.
  set.IP("ip", {}, "u");
  set.IP("ip-dflt", IPv4(10, 0, 0, 1), "u");
  set.IPMask("mask", {}, "u");
  set.IPNet("net", {}, "u");
  // int16 is judged by the value it holds, int8 by its default.
  ASSERT_FALSE(set.Set("int8", "0"));
  ASSERT_FALSE(set.Set("int16", "0"));
  EXPECT_EQ(set.FlagUsages(),
            R"(      --int int              u
      --int-dflt int         u (default -3)
      --int-noopt int[=7]    u
      --int8 int8            u (default 3)
      --int16 int16          u
      --int32 int32          u
      --int64 int            u
      --uint uint            u
      --uint8 uint8          u (default 1)
      --uint16 uint16        u
      --uint32 uint32        u
      --uint64 uint          u
      --float32 float32      u
      --float64 float        u
      --float64-dflt float   u (default 1.5)
  -v, --verbose count        more output
      --duration duration    u
      --timeout duration     u (default 1m0s)
      --strings strings      u
      --tags strings         u (default [a," b"])
      --array stringArray    u
      --ints ints            u
      --uints uints          u (default [])
      --bools bools          u (default [])
      --ips ipSlice          u (default [])
      --ip ip                u
      --ip-dflt ip           u (default 10.0.0.1)
      --mask ipMask          u
      --net ipNet            u
)");
}

}  // namespace
}  // namespace tavrik::flags
