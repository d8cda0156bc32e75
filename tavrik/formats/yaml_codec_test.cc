/*
 * Tests the typing of plain scalars, the decoding of documents, the refusal of bad ones, the exact
 * text the encoder writes, and the round trip through both. Values are compared by their Dump
 * text, which separates int, uint64, float64 and quoted strings, and prints an AnyMap as any{...}.
 * DecodeYaml hides which of its two readers produced a result, so some tests also call the readers
 * directly and expect the same settings from them.
 */
#include "tavrik/formats/yaml_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tavrik/formats/internal/yaml_reader.h"
#include "tavrik/formats/test_dump.h"

namespace tavrik::formats {
namespace {

using convert::AnyMap;
using convert::AnyValue;
using convert::StringMap;
using convert::ValueList;
using testing::Dump;

TEST(YamlScalarTest, PlainScalarsAreTypedTheYaml11Way) {
  struct Case {
    const char* text;
    const char* want;
  };
  // The rows mark the borders between kinds. "017" is octal, 1*8 + 7 = 15; 9223372036854775808 is
  // one above the int64 maximum and becomes uint64; 99999999999999999999 exceeds uint64 as well
  // and becomes a float64. Words count only in the listed spellings, so "yEs" and "y" stay text.
  const Case kCases[] = {
      {"", "nothing"},
      {"~", "nothing"},
      {"null", "nothing"},
      {"NULL", "nothing"},
      {"nULL", "\"nULL\""},
      {"true", "bool(true)"},
      {"Yes", "bool(true)"},
      {"ON", "bool(true)"},
      {"no", "bool(false)"},
      {"Off", "bool(false)"},
      {"FALSE", "bool(false)"},
      {"yEs", "\"yEs\""},
      {"y", "\"y\""},
      {"42", "int(42)"},
      {"-17", "int(-17)"},
      {"+5", "int(5)"},
      {"1_000", "int(1000)"},
      {"0x1F", "int(31)"},
      {"-0x10", "int(-16)"},
      {"0o17", "int(15)"},
      {"017", "int(15)"},
      {"0b101", "int(5)"},
      {"0", "int(0)"},
      {"9223372036854775807", "int(9223372036854775807)"},
      {"9223372036854775808", "uint64(9223372036854775808)"},
      {"-9223372036854775808", "int(-9223372036854775808)"},
      {"1.5", "float64(1.5)"},
      {"1e3", "float64(1000)"},
      {".5", "float64(0.5)"},
      {"-2.", "float64(-2)"},
      {"1_0.5", "float64(10.5)"},
      {"1e400", "float64(+Inf)"},
      {".inf", "float64(+Inf)"},
      {"-.Inf", "float64(-Inf)"},
      {"1.2.3", "\"1.2.3\""},
      {"0x", "\"0x\""},
      {"12abc", "\"12abc\""},
      {"-", "\"-\""},
      {"hello", "\"hello\""},
      {"99999999999999999999", "float64(100000000000000000000)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Dump(ResolveYamlScalar(c.text)), c.want);
  }
  // NaN is not equal even to itself, so the value is tested with isnan.
  EXPECT_TRUE(std::isnan(ResolveYamlScalar(".NaN").as_float()));
}

TEST(YamlDecodeTest, Documents) {
  struct Case {
    const char* input;
    const char* want;
  };
  // Top-level keys turn into strings, so `true:` becomes the key "true", while nested mappings
  // keep typed keys such as int(2) and nothing. In the merge row `derived` takes x from the base
  // but keeps its own y of 3. Of two documents only the first is read.
  const Case kCases[] = {
      {"Name: x\nOuter: {Inner: 1}\n",
       R"({Name:"x" Outer:any{"Inner":int(1)}})"},
      {"a: \"true\"\nb: '1'\nc: !!str 2\nd: !!float 3\ne: plain text\n",
       R"({a:"true" b:"1" c:"2" d:float64(3) e:"plain text"})"},
      {"l:\n  - 1\n  - [two, 3.0]\n  - k: v\n  -\n",
       R"({l:[int(1) ["two" float64(3)] any{"k":"v"} nothing]})"},
      {"1: one\ntrue: yes\nm: {2: x, ~: y}\n",
       R"({1:"one" m:any{nothing:"y" int(2):"x"} true:bool(true)})"},
      {"base: &b {x: 1, y: 2}\nderived:\n  <<: *b\n  y: 3\ncopy: *b\n",
       R"({base:any{"x":int(1) "y":int(2)} copy:any{"x":int(1) "y":int(2)} derived:any{"x":int(1) "y":int(3)}})"},
      {"text: |\n  line1\n  line2\nfolded: >\n  a\n  b\n",
       "{folded:\"a b\n\" text:\"line1\nline2\n\"}"},
      {"", "{}"},
      {"# only a comment\n", "{}"},
      {"a: 1\n---\nb: 2\n", "{a:int(1)}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    StringMap into;
    Error err = DecodeYaml(c.input, into);
    ASSERT_FALSE(err) << err.Message();
    EXPECT_EQ(Dump(into), c.want);
    // Both readers take the document and build the same settings.
    StringMap fast, detailed;
    // The two readers report success in opposite ways: ReadYamlFast returns true, ReadYamlDetailed
    // an Error that converts to false.
    EXPECT_TRUE(internal::ReadYamlFast(c.input, fast));
    EXPECT_FALSE(internal::ReadYamlDetailed(c.input, detailed));
    EXPECT_EQ(Dump(fast), c.want);
    EXPECT_EQ(Dump(detailed), c.want);
  }
}

// Each input must end in a ParseError, at the given line where one is given.
TEST(YamlDecodeTest, Errors) {
  // Ten entries in `a`, and each later letter repeats the one before it ten times, so `k` would
  // expand to 10^11 strings from eleven short lines. The decoder has to refuse this by its alias
  // limit rather than build it.
  std::string laughs = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
  for (char c = 'b'; c <= 'k'; ++c) {
    // `p` is the previous letter, so `b` refers to `a`, `c` to `b`, and so on.
    laughs += fmt::format(
        "{}: &{} [*{p}, *{p}, *{p}, *{p}, *{p}, *{p}, *{p}, *{p}, *{p}, "
        "*{p}]\n",
        c, c, fmt::arg("p", std::string(1, static_cast<char>(c - 1))));
  }
  // A line of 0 means the line is not checked. An empty `reason_part` is found in any message, so
  // such rows only require that decoding fails with a ParseError.
  struct Case {
    std::string input;
    int line;
    const char* reason_part;
  };
  // The last row nests 1200 lists, above the limit of 1000 levels.
  const Case kCases[] = {
      {"- a\n- b\n", 1, "not a mapping"},
      {"just text\n", 1, "not a mapping"},
      {"a: [1, 2\n", 2, ""},
      {"a: 1\n b: 2\n", 2, ""},
      {"? [k]\n: v\n", 1, "a mapping key must be a scalar"},
      {"n: !!int abc\n", 1, "cannot decode !!int `abc`"},
      {"a: *missing\n", 1, ""},
      {"m:\n  <<: 5\n", 2, "a merge key needs a mapping"},
      {laughs, 0, "alias"},
      {"a: " + std::string(1200, '[') + std::string(1200, ']'), 0, ""},
  };
  for (const Case& c : kCases) {
    // Only the start of the input is traced, since some rows are very long.
    SCOPED_TRACE(c.input.substr(0, 60));
    StringMap into;
    Error err = DecodeYaml(c.input, into);
    ASSERT_TRUE(err) << Dump(into);
    const ParseError* pe = err.As<ParseError>();
    ASSERT_NE(pe, nullptr);
    if (c.line > 0) {
      EXPECT_EQ(pe->line(), c.line) << err.Message();
    }
    EXPECT_NE(err.Message().find(c.reason_part), std::string::npos)
        << err.Message();
  }
}

// Compares the exact output, so any change of layout shows up here. Keys come out sorted although
// the settings list them in another order, lists stay at the column of their key, and maps go two
// spaces deeper.
TEST(YamlEncodeTest, BlockStyleInKeyOrder) {
  AnyMap any;
  any.Set(AnyValue(2), AnyValue("two"));
  any.Set(AnyValue("k"), AnyValue(ValueList{AnyValue(1)}));
  StringMap settings{
      {"s", AnyValue("a: b")},
      {"b",
       AnyValue(StringMap{
           {"d",
            AnyValue(ValueList{
                AnyValue("x"),
                AnyValue(StringMap{{"e", AnyValue(true)}, {"f", AnyValue(1)}}),
                AnyValue(ValueList{AnyValue(1), AnyValue(2)})})},
           {"c", AnyValue(1)}})},
      {"a", AnyValue("yes")},
      {"n", AnyValue()},
      {"f", AnyValue(1.0)},
      {"empty", AnyValue(StringMap())},
      {"any", AnyValue(any)},
  };
  // "yes" and "a: b" are quoted because bare they would read as a boolean and as a mapping; 1.0
  // keeps its fraction so that it stays a float.
  auto [text, err] = YamlCodec().Encode(settings);
  ASSERT_FALSE(err) << err.Message();
  EXPECT_EQ(text, R"(a: "yes"
any:
  2: two
  k:
  - 1
b:
  c: 1
  d:
  - x
  - e: true
    f: 1
  - - 1
    - 2
empty: {}
f: 1.0
n: null
s: "a: b"
)");
  auto [none, err2] = YamlCodec().Encode(StringMap());
  ASSERT_FALSE(err2);
  EXPECT_EQ(none, "{}\n");
}

TEST(YamlRoundTripTest, WriteThenReadGivesTheSameSettings) {
  // The nested map is an AnyMap because that is what the reader builds below the top level; a
  // StringMap here would come back with a different dump.
  AnyMap inner;
  inner.Set(AnyValue("x"), AnyValue(-1.5));
  inner.Set(AnyValue("list"),
            AnyValue(ValueList{AnyValue(), AnyValue(ValueList())}));
  StringMap settings{{"nested", AnyValue(inner)}};
  // Among them line breaks to YAML 1.1 (U+0085, U+2028, U+2029) and C1
  // controls.
  const char* kTexts[] = {"",
                          "true",
                          "No",
                          "123",
                          "0x1f",
                          "1.5",
                          "~",
                          "null",
                          "- item",
                          "#not comment",
                          "a #b",
                          "key: value",
                          " lead",
                          "trail ",
                          "x:",
                          "multi\nline",
                          "tab\there",
                          "quote\"s",
                          "back\\slash",
                          "\x01",
                          "\u00e9t\u00e9",
                          "nel\u0085x",
                          "ls\u2028ps\u2029",
                          "c1\u0080\u009f",
                          "[a]",
                          "{b}",
                          "*star",
                          "&amp",
                          "!bang",
                          "%p",
                          "@at",
                          "`tick",
                          "'single'",
                          ",c",
                          "?q",
                          "|pipe",
                          ">gt",
                          "plain"};
  // Each text gets its own key, s00, s01 and so on, so a mismatch in the dump can be traced to one
  // string.
  int i = 0;
  for (const char* t : kTexts)
    settings.Set(fmt::format("s{:02}", i++), AnyValue(t));
  settings.Set("int", AnyValue(-42));
  settings.Set("float", AnyValue(3.0));
  settings.Set("bool", AnyValue(false));
  // Keys longer than an implicit key may be, at the top and nested.
  std::string long_key(1500, 'k');
  // Puts the long key inside a map that is itself a list item, where the "? " form has to follow
  // "- " on the same line and the ':' must line up with the '?'.
  settings.Set(
      long_key,
      AnyValue(ValueList{AnyValue(AnyMap{{AnyValue(long_key), AnyValue(1)}})}));
  // The same long key in a map under an ordinary key, this time with a list as its value.
  AnyMap long_keys;
  long_keys.Set(AnyValue(long_key), AnyValue(ValueList{AnyValue(2)}));
  settings.Set("nested_long", AnyValue(long_keys));
  auto [text, err] = YamlCodec().Encode(settings);
  ASSERT_FALSE(err) << err.Message();
  StringMap back;
  Error read = YamlCodec().Decode(text, back);
  // The encoded text is printed on failure, since a read error may come from what the writer
  // produced.
  ASSERT_FALSE(read) << read.Message() << "\n" << text;
  EXPECT_EQ(Dump(back), Dump(settings)) << text;
  // What the writer writes, the fast reader reads.
  StringMap fast;
  // Decode would succeed even if the fast reader refused the text, because the detailed reader
  // steps in. Calling the fast reader directly makes such a refusal visible.
  ASSERT_TRUE(internal::ReadYamlFast(text, fast)) << text;
  EXPECT_EQ(Dump(fast), Dump(settings)) << text;
}

}  // namespace
}  // namespace tavrik::formats
