// The usage text: columns, placeholders, no-option markers, default
// suffixes and wrapping.
#include <gtest/gtest.h>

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

Flag* DefineFake(FlagSet& set, const char* type, const char* name,
                 const char* def, const char* usage) {
  return set.VarPF(std::make_shared<FakeValue>(type, def), name, "", usage);
}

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

TEST(UsageTest, PlaceholdersMarkersAndZeroDefaults) {
  FlagSet set("test", HandleByReturn);
  set.BoolP("verbose", "v", true, "talk");
  set.Bool("bare", false, "plain bool");
  DefineFake(set, "count", "count", "0", "counter")->NoOptDefVal = "+1";
  DefineFake(set, "count", "count2", "0", "counter by two")->NoOptDefVal = "+2";
  DefineFake(set, "duration", "dur", "0s", "wait");
  set.String("in", "", "read `file` here");
  DefineFake(set, "ip", "ip", "<nil>", "address");
  DefineFake(set, "stringSlice", "list", "[]", "items");
  set.Bool("nobool", false, "inverse");
  set.Lookup("nobool")->NoOptDefVal = "false";
  DefineFake(set, "int", "num", "0", "number")->NoOptDefVal = "7";
  set.BoolP("quiet", "q", false, "say less");
  ASSERT_FALSE(set.MarkShorthandDeprecated("quiet", "use --quiet"));
  DefineFake(set, "float64", "ratio", "0", "ratio");
  DefineFake(set, "float64", "scale", "1.5", "scale");
  // Types outside the table are judged by their current value.
  DefineFake(set, "int16", "small", "3", "small");
  DefineFake(set, "int8", "tiny", "3", "tiny");
  ASSERT_FALSE(set.Set("small", "0"));
  ASSERT_FALSE(set.Set("tiny", "0"));
  set.String("str", "", "text");
  set.Lookup("str")->NoOptDefVal = "x";
  DefineFake(set, "thing", "thing", "abc", "thing");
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
    flag.Value = std::make_shared<FakeValue>(c.type, "");
    auto [name, text] = UnquoteUsage(flag);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(text, c.text);
  }
}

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

}  // namespace
}  // namespace tavrik::flags
