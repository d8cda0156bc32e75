// The list values: splitting and quoting of arguments, replace-then-append,
// what a rejected argument leaves, the text form and the read-back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavrik/base/csv.h"
#include "tavrik/base/quote.h"
#include "tavrik/flags/internal/bool_slice.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/int_slice.h"
#include "tavrik/flags/internal/ip.h"
#include "tavrik/flags/internal/string_slice.h"

namespace tavrik::flags {
namespace {

using Strings = std::vector<std::string>;
using Args = std::vector<std::string>;

// Each case gets a fresh set, so the first --tags of its arguments meets the default {a,b} and
// replaces it; later ones, long or short, append.
TEST(StringSliceTest, ParsingReplacesTheDefaultThenAppends) {
  struct Case {
    Args args;
    Strings want;
    std::string text;  // String() afterwards
  };
  // Items keep their blanks, and an item with a leading blank is quoted in the text form so that
  // it survives the read-back. An empty argument still counts as the first one: it replaces the
  // default with no items, and a following "-t z" gives {z}. An unquoted newline ends the record,
  // so "one\ntwo" yields just "one", while a newline inside quotes belongs to the item.
  const Case kCases[] = {
      {{}, {"a", "b"}, "[a,b]"},
      {{"--tags", "c,d", "--tags", "e"}, {"c", "d", "e"}, "[c,d,e]"},
      {{"--tags=x, y"}, {"x", " y"}, "[x,\" y\"]"},
      {{"-t", "\"a,b\",c"}, {"a,b", "c"}, "[\"a,b\",c]"},
      {{"--tags", ""}, {}, "[]"},
      {{"--tags=", "-t", "z"}, {"z"}, "[z]"},
      {{"--tags", "\"say \"\"hi\"\"\"", "--tags=\"q\"\"\""},
       {"say \"hi\"", "q\""},
       "[\"say \"\"hi\"\"\",\"q\"\"\"]"},
      {{"--tags", "one\ntwo"}, {"one"}, "[one]"},
      {{"--tags", "\"two\nlines\""}, {"two\nlines"}, "[\"two\nlines\"]"},
      {{"--tags", ",\\."}, {"", "\\."}, "[,\"\\.\"]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    FlagSet set("test", HandleByReturn);
    Strings tags;
    set.StringSliceVarP(&tags, "tags", "t", {"a", "b"}, "");
    // Checked before parsing: the default's text comes from the list handed to the definer, not
    // from the arguments.
    EXPECT_EQ(set.Lookup("tags")->DefValue, "[a,b]");
    ASSERT_FALSE(set.Parse(c.args));
    EXPECT_EQ(tags, c.want);
    EXPECT_EQ(set.Lookup("tags")->Value->String(), c.text);
    // The text form reads back to the same items.
    auto [back, err] = set.GetStringSlice("tags");
    EXPECT_FALSE(err) << err.Message();
    EXPECT_EQ(back, c.want);
  }
}

// One set serves all cases, so a rejected argument that changed the list would also show up in the
// cases after it.
TEST(StringSliceTest, RejectedArgumentsChangeNothing) {
  FlagSet set("test", HandleByReturn);
  Strings* tags = set.StringSlice("tags", {"a"}, "");
  struct Case {
    std::string text;
    std::string message;
  };
  // Columns count from 1. In x, "y" the blank after the comma already starts an unquoted field, so
  // the quote in column 4 is a bare one. In "open the text ends inside the quotes, and column 6 is
  // one past its five characters. A lone newline holds no record at all and gives EOF, unlike the
  // empty text, which is accepted as an empty list.
  const Case kCases[] = {
      {"a\"b", "line 1, column 2: bare \" in non-quoted field"},
      {"x, \"y\"", "line 1, column 4: bare \" in non-quoted field"},
      {"\"a\"b", "line 1, column 4: extraneous or missing \" in quoted-field"},
      {"\"open", "line 1, column 6: extraneous or missing \" in quoted-field"},
      {"\n", "EOF"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    Error err = set.Set("tags", c.text);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), "invalid argument " + Quote(c.text) +
                                 " for \"--tags\" flag: " + c.message);
    EXPECT_EQ(*tags, Strings{"a"});
  }
  // A failed set does not count as the first one: the next one still
  // replaces the default, and later parses append.
  ASSERT_FALSE(set.Parse({"--tags=b"}));
  // This is a second Parse on the same set. The replaced state lasts across parses, so c joins b
  // instead of replacing it.
  ASSERT_FALSE(set.Parse({"--tags=c"}));
  EXPECT_EQ(*tags, (Strings{"b", "c"}));
}

// Arguments are not read as CSV here: a,b stays one item and quotes are kept as characters. The
// text form is CSV all the same, so the item "c" with its quotes is written with each quote
// doubled inside an outer pair, and the read-back recovers it.
TEST(StringArrayTest, EachArgumentIsOneItem) {
  FlagSet set("test", HandleByReturn);
  Strings* names = set.StringArrayP("name", "n", {"dflt"}, "");
  EXPECT_EQ(set.Lookup("name")->DefValue, "[dflt]");
  ASSERT_FALSE(set.Parse({"--name", "a,b", "-n", "\"c\""}));
  EXPECT_EQ(*names, (Strings{"a,b", "\"c\""}));
  EXPECT_EQ(set.Lookup("name")->Value->String(), "[\"a,b\",\"\"\"c\"\"\"]");
  EXPECT_EQ(set.GetStringArray("name").value, *names);

  // One empty item writes as "[]", which reads back as no items.
  FlagSet other("test", HandleByReturn);
  Strings* empty = other.StringArray("name", {}, "");
  ASSERT_FALSE(other.Parse({"--name", ""}));
  EXPECT_EQ(*empty, Strings{""});
  EXPECT_EQ(other.Lookup("name")->Value->String(), "[]");
  auto [back, err] = other.GetStringArray("name");
  EXPECT_FALSE(err);
  EXPECT_TRUE(back.empty());
}

// Signed and unsigned lists share one set here, which lets the error cases below name their flag.
TEST(IntSliceTest, SetAndReadBack) {
  FlagSet set("test", HandleByReturn);
  std::vector<std::int64_t> ints;
  set.IntSliceVar(&ints, "ints", {7}, "");
  std::vector<std::uint64_t>* uints = set.UintSlice("uints", {}, "");
  EXPECT_EQ(set.Lookup("ints")->DefValue, "[7]");
  EXPECT_EQ(set.Lookup("uints")->DefValue, "[]");

  // The first --ints replaces the default 7 with 1 and 2, and the second appends -3.
  ASSERT_FALSE(set.Parse({"--ints", "1,2", "--ints=-3"}));
  EXPECT_EQ(ints, (std::vector<std::int64_t>{1, 2, -3}));
  EXPECT_EQ(set.Lookup("ints")->Value->String(), "[1,2,-3]");
  EXPECT_EQ(set.GetIntSlice("ints").value, ints);

  // The largest 64-bit value shows that unsigned items do not pass through a signed type on the
  // way in or back.
  ASSERT_FALSE(set.Parse({"--uints=18446744073709551615,0"}));
  EXPECT_EQ(*uints, (std::vector<std::uint64_t>{UINT64_MAX, 0}));
  EXPECT_EQ(set.GetUintSlice("uints").value, *uints);

  struct Case {
    std::string flag, text, message;
  };
  // Items are neither trimmed nor read in other bases, so " 2" and "0x10" are syntax errors. The
  // empty text counts as one empty item and fails, where a string list would become empty.
  // 9223372036854775808 is 2^63, one above the largest signed value, and so is out of range and
  // not a syntax error. Unsigned items refuse either sign, even "+1".
  const Case kCases[] = {
      {"ints", "1, 2", "strconv.ParseInt: parsing \" 2\": invalid syntax"},
      {"ints", "0x10", "strconv.ParseInt: parsing \"0x10\": invalid syntax"},
      {"ints", "", "strconv.ParseInt: parsing \"\": invalid syntax"},
      {"ints", "1,,2", "strconv.ParseInt: parsing \"\": invalid syntax"},
      {"ints", "9223372036854775808",
       "strconv.ParseInt: parsing \"9223372036854775808\": value out of "
       "range"},
      {"uints", "-1", "strconv.ParseUint: parsing \"-1\": invalid syntax"},
      {"uints", "+1", "strconv.ParseUint: parsing \"+1\": invalid syntax"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(set.Set(c.flag, c.text).Message(),
              "invalid argument " + Quote(c.text) + " for " +
                  Quote("--" + c.flag) + " flag: " + c.message);
  }
  // The lists are as they were after the parses. In "1, 2" the first item is valid, yet it is not
  // appended: an argument is taken whole or not at all.
  EXPECT_EQ(ints, (std::vector<std::int64_t>{1, 2, -3}));
  EXPECT_EQ(uints->size(), 2u);
}

TEST(BoolSliceTest, SetAndReadBack) {
  struct Case {
    std::string text;
    std::vector<bool> want;
    std::string error;  // empty: accepted
  };
  // Double quotes, single quotes and backquotes are dropped and blanks around items ignored. An
  // empty text or a lone newline gives an empty list, but in "true," the part after the comma is
  // an empty item and is refused.
  const Case kCases[] = {
      {"\"true\",'f',1", {true, false, true}, ""},
      {" true , `FALSE` ", {true, false}, ""},
      {"", {}, ""},
      {"\n", {}, ""},
      {"\"t,f\"", {true, false}, ""},  // the quotes go before splitting
      {"true, yes", {}, "strconv.ParseBool: parsing \"yes\": invalid syntax"},
      {"true,", {}, "strconv.ParseBool: parsing \"\": invalid syntax"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    FlagSet set("test", HandleByReturn);
    // The variable starts as {false} so that finding {true} after a rejected argument proves that
    // defining the flag wrote the default into it.
    std::vector<bool> flags = {false};
    set.BoolSliceVar(&flags, "flags", {true}, "");
    Error err = set.Set("flags", c.text);
    if (c.error.empty()) {
      EXPECT_FALSE(err) << err.Message();
      EXPECT_EQ(flags, c.want);
    } else {
      EXPECT_EQ(err.Message(), "invalid argument " + Quote(c.text) +
                                   " for \"--flags\" flag: " + c.error);
      EXPECT_EQ(flags, std::vector<bool>{true});
    }
    // Holds after failures too, where the read-back returns the default.
    EXPECT_EQ(set.GetBoolSlice("flags").value, flags);
  }

  FlagSet set("test", HandleByReturn);
  std::vector<bool>* flags = set.BoolSlice("flags", {}, "");
  ASSERT_FALSE(set.Parse({"--flags=t,F", "--flags", "1"}));
  EXPECT_EQ(*flags, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(set.Lookup("flags")->Value->String(), "[true,false,true]");
}

// A value with any type name and text, to feed read-back texts that no value
// of this library writes.
class TextValue : public Value {
 public:
  // The type name decides which getter accepts the flag, and the text is what that getter has to
  // parse.
  TextValue(std::string type, std::string text)
      : type_(std::move(type)), text_(std::move(text)) {}
  // Accepts any argument and drops it, so the text given at construction stays what the getters
  // see.
  Error Set(std::string_view) override { return Error(); }
  std::string String() const override { return text_; }
  std::string Type() const override { return type_; }

 private:
  std::string type_, text_;
};

// Feeds the getters hand-made texts to fix how each list type strips its brackets, trims its items
// and reports errors.
TEST(ListReadBackTest, RulesPerType) {
  FlagSet set("test", HandleByReturn);
  auto define = [&](const char* name, const char* type, const char* text) {
    set.Var(std::make_shared<TextValue>(type, text), name, "");
  };
  // Losing one character at each end leaves [a],b, so the inner brackets stay part of the first
  // item.
  define("ss", "stringSlice", "[[a],b]");
  // The end characters are dropped without a check for brackets: x and y go, and a,"b""c" is left
  // to be read as CSV.
  define("sa", "stringArray", "xa,\"b\"\"c\"y");
  // After stripping, a"b remains, so the reported column 2 counts from behind the bracket.
  define("bad-ss", "stringSlice", "[a\"b]");
  define("is", "intSlice", "[[1,2]]");
  // Nothing is left once the brackets are gone. Reading back then gives an empty list without an
  // error, although setting a number list to an empty text fails.
  define("us", "uintSlice", "]]");
  define("bs", "boolSlice", "[true, false]");
  define("ips", "ipSlice", "[ 10.0.0.1 ,::1]");
  define("bad-ips", "ipSlice", "[10.0.0.1,x]");

  // String lists lose one character at each end and are read as CSV.
  EXPECT_EQ(set.GetStringSlice("ss").value, (Strings{"[a]", "b"}));
  EXPECT_EQ(set.GetStringArray("sa").value, (Strings{"a", "b\"c"}));
  auto [bad, bad_err] = set.GetStringSlice("bad-ss");
  EXPECT_TRUE(bad.empty());
  EXPECT_EQ(bad_err.Message(), "line 1, column 2: bare \" in non-quoted field");
  // The others lose every bracket at both ends.
  EXPECT_EQ(set.GetIntSlice("is").value, (std::vector<std::int64_t>{1, 2}));
  auto [none, none_err] = set.GetUintSlice("us");
  EXPECT_FALSE(none_err);
  EXPECT_TRUE(none.empty());
  // Boolean items are not trimmed on read-back; addresses are.
  auto [bools, bools_err] = set.GetBoolSlice("bs");
  EXPECT_TRUE(bools.empty());
  EXPECT_EQ(bools_err.Message(),
            "strconv.ParseBool: parsing \" false\": invalid syntax");
  EXPECT_EQ(set.GetIPSlice("ips").value,
            (std::vector<flags::IP>{IPv4(10, 0, 0, 1), ParseIP("::1")}));
  auto [ips, ips_err] = set.GetIPSlice("bad-ips");
  EXPECT_TRUE(ips.empty());
  EXPECT_EQ(ips_err.Message(),
            "invalid string being converted to IP address: x");

  // The text of this flag would read well as a string slice, so the type name alone makes the
  // getter refuse.
  EXPECT_EQ(set.GetStringSlice("sa").error.Message(),
            "trying to get stringSlice value of flag of type stringArray");
  EXPECT_EQ(set.GetIntSlice("us").error.Message(),
            "trying to get intSlice value of flag of type uintSlice");
}

}  // namespace
}  // namespace tavrik::flags
