/*
 * Exercises the TOML codec from three sides: documents decoded to expected values, inputs that
 * must be refused, and settings that must survive being written and read again. Results are
 * compared through Dump, which prints the kind of a number, boolean or time next to its content,
 * so int64(1) and float64(1) count as different. The refusal tests also pin down the error type
 * and its details: a position for ParseError, a dotted key path for EncodeError.
 */
#include "tavrik/formats/toml_codec.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tavrik/formats/test_dump.h"

namespace tavrik::formats {
namespace {

using convert::AnyMap;
using convert::AnyValue;
using convert::StringMap;
using convert::ValueList;
using testing::Dump;

TEST(TomlDecodeTest, Documents) {
  // `want` is the Dump text of the whole result, with keys in sorted order whatever their order in
  // `input`.
  struct Case {
    const char* input;
    const char* want;
  };
  // The first row shows the conversions at work: 0x10 becomes int64 16, 1.5e1 becomes float64 15,
  // and the backslash in the ''' string stays a backslash while the one in the double-quoted
  // string forms a tab. Local dates and date-times come back as UTC time points, but a local time
  // stays text.
  const Case kCases[] = {
      {"i = 0x10\nf = 1.5e1\nb = true\ns = \"a\\tb\"\nl = '''raw\\n'''\n",
       R"({b:bool(true) f:float64(15) i:int64(16) l:"raw\n" s:"a	b"})"},
      {"odt = 1979-05-27T07:32:00.5-07:00\nz = 1979-05-27T07:32:00Z\n"
       "ld = 1979-05-27\nldt = 1979-05-27T07:32:00\nlt = 07:32:00.25\n",
       "{ld:time(1979-05-27 00:00:00 +0000 UTC) ldt:time(1979-05-27 07:32:00 "
       "+0000 UTC) "
       "lt:\"07:32:00.25\" odt:time(1979-05-27 07:32:00.5 -0700 -0700) "
       "z:time(1979-05-27 07:32:00 +0000 UTC)}"},
      {"a = [1, \"two\", [3.0]]\n[t]\nk = 1\n[t.sub]\nx = \"y\"\n",
       R"({a:[int64(1) "two" [float64(3)]] t:{k:int64(1) sub:{x:"y"}}})"},
      {"[[srv]]\nname = \"a\"\n[[srv]]\nname = \"b\"\n",
       R"({srv:[{name:"a"} {name:"b"}]})"},
      {"\"quoted key\" = 1\ndotted.key = 2\n",
       R"({dotted:{key:int64(2)} quoted key:int64(1)})"},
      {"", "{}"},
      {"\"caf\xc3\xa9\" = \"\xc3\xa9 \xe3\x8c\x80 \xef\xbb\xbe\"\n",
       "{caf\xc3\xa9:\"\xc3\xa9 \xe3\x8c\x80 \xef\xbb\xbe\"}"},
      {"# \xef\xb8\x8f\ns = \"\xe2\x9d\xa4\xef\xb8\x8f\"\nl = "
       "'\xef\xb8\x8f'\nm = \"\"\"\xef\xb8\x8f\"\"\"\n",
       "{l:\"\xef\xb8\x8f\" m:\"\xef\xb8\x8f\" "
       "s:\"\xe2\x9d\xa4\xef\xb8\x8f\"}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    StringMap into;
    Error err = DecodeToml(c.input, into);
    ASSERT_FALSE(err) << err.Message();
    EXPECT_EQ(Dump(into), c.want);
  }
}

// A refused document must yield a ParseError that names the right line. The column is only
// required to be positive, so the column arithmetic can change without touching the table.
TEST(TomlDecodeTest, Errors) {
  struct Case {
    const char* input;
    int line;
  };
  const Case kCases[] = {
      {"a = \n", 1},
      {"a = 1\na = 2\n", 2},
      {"[t]\nx = [1,\n", 2},
      {"s = \"open\n", 1},
      {"x = 1979-13-45\n", 1},
      // Characters the library cannot classify, outside strings.
      {"a = 1\nt\xef\xb8\xbft = 2\n", 2},
      {"a = \"\"\"x\"\"\"\"\xef\xbb\xbe\n", 1},
      {"s = \"\\ \xef\xb8\x8f\"\n", 1},
      {"caf\xc3\xa9 = 1\n", 1},
      {"s = \"\xc3\xa9\"\nt = \"\xf3\xb0\x80\x80\"\n", 2},
      {"a = \xe3\x8c\x80\n", 1},
      // Found by fuzzing: U+2EFF, in the library's block U+2C5E..U+3057.
      {"t \xe2\xbb\xbf", 1},
      {"a = \xe2\xb1\x9e\n", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    StringMap into;
    Error err = DecodeToml(c.input, into);
    ASSERT_TRUE(err);
    // As gives a null pointer when the error is of another type, so the assertion below has to
    // come before any use of `pe`.
    const ParseError* pe = err.As<ParseError>();
    ASSERT_NE(pe, nullptr);
    EXPECT_EQ(pe->line(), c.line) << err.Message();
    EXPECT_GT(pe->column(), 0);
    // rfind with start position 0 can match only at the front, which makes this a prefix test: the
    // message must begin with the same line number that line() reports.
    EXPECT_EQ(
        err.Message().rfind(fmt::format("toml: line {}, column ", c.line), 0),
        0u)
        << err.Message();
  }
}

// Inside strings and keys the characters the library cannot classify are
// read as they are.
TEST(TomlDecodeTest, UnclassifiableCharactersInStrings) {
  const std::string text =
      "\xe2\xb1\x9e \xe2\xbb\xbf \xe3\x81\x97 \xe3\x80\x80";
  StringMap into;
  // The same characters are used in a quoted key and in a quoted value, so both paths through the
  // decoder are covered.
  ASSERT_FALSE(DecodeToml("\"k" + text + "\" = \"" + text + "\"\n", into));
  const AnyValue* value = into.Find("k" + text);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->as_text(), text);
}

// Each value sits at a.b in the settings, so the messages also check how the path is built. An
// offending list element is reported under the list's own key without an index, while a bad key
// inside a map is added to the path, as in "a.b.x\ty".
TEST(TomlEncodeTest, ValuesTomlCannotRepresentAreErrors) {
  AnyMap int_keys;
  int_keys.Set(AnyValue(1), AnyValue("x"));
  struct Case {
    AnyValue value;
    const char* message;
  };
  // The unsigned row uses 18446744073709551615, which fits a uint64 but lies above the int64
  // maximum of 9223372036854775807.
  const Case kCases[] = {
      {AnyValue(), "toml: key \"a.b\": TOML cannot represent nothing"},
      {AnyValue(ValueList{AnyValue(1), AnyValue()}),
       "toml: key \"a.b\": TOML cannot represent nothing"},
      {AnyValue(int_keys),
       "toml: key \"a.b\": TOML cannot represent a map with a key that is not "
       "a text as key"},
      {AnyValue::Uint64(std::numeric_limits<std::uint64_t>::max()),
       "toml: key \"a.b\": integer 18446744073709551615 exceeds the TOML "
       "range"},
      {AnyValue("\xff"), "toml: key \"a.b\": string is not valid UTF-8"},
      {AnyValue(StringMap{{"x\ty", AnyValue(1)}}),
       "toml: key \"a.b.x\ty\": a key holding a tab cannot be written"},
  };
  for (const Case& c : kCases) {
    auto [text, err] = TomlCodec().Encode(
        StringMap{{"a", AnyValue(StringMap{{"b", c.value}})}});
    ASSERT_TRUE(err) << text;
    EXPECT_NE(err.As<EncodeError>(), nullptr);
    EXPECT_EQ(err.Message(), c.message);
  }
}

TEST(TomlRoundTripTest, WriteThenReadGivesTheSameSettings) {
  // Decoding supplies the time values for the "times" entry below, one with a +01:30 offset and
  // one in UTC; both must keep their zone through the round trip.
  StringMap from_file;
  ASSERT_FALSE(DecodeToml(
      "t = 2006-01-02T15:04:05.123+01:30\nu = 2006-01-02T15:04:05Z\n",
      from_file));
  // Kept apart from `settings` because an AnyMap comes back as a StringMap, and Dump prints the
  // two differently.
  AnyMap text_keys;
  text_keys.Set(AnyValue("k"), AnyValue::Int64(1));
  // Integers are made with Int64 because that is the kind the decoder produces; a plain
  // AnyValue(1) is an int and would dump differently after reading. The entry "whole" checks that
  // 3.0 is not written as an integer.
  StringMap settings{
      {"int", AnyValue::Int64(-9)},
      {"float", AnyValue(2.5)},
      {"whole", AnyValue(3.0)},
      {"bool", AnyValue(true)},
      {"text", AnyValue("\u00e9 \"q\" \\ \n\t")},
      {"quotes", AnyValue("two\nlines, '''three''' \\ and \"\"\"")},
      {"key with space", AnyValue("v")},
      {"times", AnyValue(from_file)},
      {"list", AnyValue(ValueList{AnyValue::Int64(1), AnyValue("x"),
                                  AnyValue(ValueList())})},
      // Found by fuzzing: the writer's measure of a tiny float in an array.
      {"small", AnyValue(ValueList{AnyValue(0.0), AnyValue(3e-20)})},
      {"tables",
       AnyValue(ValueList{AnyValue(StringMap{{"n", AnyValue::Int64(1)}}),
                          AnyValue(StringMap{{"n", AnyValue::Int64(2)}})})},
      {"nested",
       AnyValue(StringMap{{"deep", AnyValue(StringMap{{"x", AnyValue("y")}})},
                          {"empty", AnyValue(StringMap())}})},
  };
  auto [text, err] = TomlCodec().Encode(settings);
  ASSERT_FALSE(err) << err.Message();
  StringMap back;
  Error read = TomlCodec().Decode(text, back);
  ASSERT_FALSE(read) << read.Message() << "\n" << text;
  // On a mismatch the encoded text is printed too, which shows whether the writer or the reader
  // lost something.
  EXPECT_EQ(Dump(back), Dump(settings)) << text;
  // An AnyMap with text keys is written as a table.
  auto [any_text, any_err] =
      TomlCodec().Encode(StringMap{{"m", AnyValue(text_keys)}});
  ASSERT_FALSE(any_err);
  StringMap any_back;
  ASSERT_FALSE(DecodeToml(any_text, any_back));
  EXPECT_EQ(Dump(any_back), "{m:{k:int64(1)}}");
}

}  // namespace
}  // namespace tavrik::formats
