#include "tavrik/formats/json_codec.h"

#include <gtest/gtest.h>

#include <cmath>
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

TEST(JsonDecodeTest, Values) {
  struct Case {
    const char* input;
    const char* want;
  };
  const Case kCases[] = {
      {R"({"a":1,"b":[true,null,"x"],"c":{"d":-2.5e1}})",
       R"({a:float64(1) b:[bool(true) nothing "x"] c:{d:float64(-25)}})"},
      {R"({"big":18446744073709551615,"neg":-9223372036854775808})",
       R"({big:float64(18446744073709551616) neg:float64(-9223372036854775808)})"},
      {R"({"s":"\u00e9\ud83d\ude00\n\"\\/"})",
       "{s:\"\u00e9\U0001F600\n\"\\/\"}"},
      {R"({"dup":1,"dup":2})", "{dup:float64(2)}"},
      {" {} ", "{}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    StringMap into;
    ASSERT_FALSE(DecodeJson(c.input, into))
        << DecodeJson(c.input, into).Message();
    EXPECT_EQ(Dump(into), c.want);
  }
}

TEST(JsonDecodeTest, KeepsOtherEntriesOfTheTarget) {
  StringMap into{{"old", AnyValue(1)}, {"a", AnyValue("x")}};
  ASSERT_FALSE(DecodeJson(R"({"a":true})", into));
  EXPECT_EQ(Dump(into), "{a:bool(true) old:int(1)}");
}

TEST(JsonDecodeTest, Errors) {
  struct Case {
    std::string input;
    int line;
    int column;
    const char* reason_part;
  };
  const Case kCases[] = {
      {"[1, 2]", 1, 1, "the top-level value is not an object"},
      {"{\"a\": }", 1, 7, "syntax error"},
      {"{\n  \"a\": 1,\n}", 3, 1, "syntax error"},
      {"{\"a\": 1} x", 1, 10, "syntax error"},
      {"", 0, 0, ""},
      {std::string(1500, '[') + std::string(1500, ']'), 0, 0,
       "nesting exceeds 1000 levels"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    StringMap into;
    Error err = DecodeJson(c.input, into);
    ASSERT_TRUE(err);
    const ParseError* pe = err.As<ParseError>();
    ASSERT_NE(pe, nullptr) << err.Message();
    EXPECT_EQ(pe->format(), "json");
    if (c.line > 0) {
      EXPECT_EQ(pe->line(), c.line) << err.Message();
      EXPECT_EQ(pe->column(), c.column) << err.Message();
      EXPECT_EQ(err.Message().rfind("json: line " + std::to_string(c.line), 0),
                0u)
          << err.Message();
    }
    EXPECT_NE(err.Message().find(c.reason_part), std::string::npos)
        << err.Message();
  }
}

TEST(JsonEncodeTest, IndentedFormSortsKeysAndEndsWithTheBrace) {
  StringMap settings{
      {"zeta", AnyValue("x\ty\"")},
      {"alpha",
       AnyValue(ValueList{AnyValue(true), AnyValue(1), AnyValue(0.5)})},
      {"mid",
       AnyValue(StringMap{{"b", AnyValue()}, {"a", AnyValue(StringMap())}})},
      {"empty", AnyValue(ValueList())},
  };
  auto [text, err] = JsonCodec().Encode(settings);
  ASSERT_FALSE(err) << err.Message();
  EXPECT_EQ(text, R"({
  "alpha": [
    true,
    1,
    0.5
  ],
  "empty": [],
  "mid": {
    "a": {},
    "b": null
  },
  "zeta": "x\ty\""
})");
  auto [prefixed, err2] =
      EncodeJsonIndent(AnyValue(StringMap{{"k", AnyValue(1)}}), ">", "\t");
  ASSERT_FALSE(err2);
  EXPECT_EQ(prefixed, "{\n>\t\"k\": 1\n>}");
  auto [compact, err3] = EncodeJsonCompact(AnyValue(settings));
  ASSERT_FALSE(err3);
  EXPECT_EQ(
      compact,
      R"({"alpha":[true,1,0.5],"empty":[],"mid":{"a":{},"b":null},"zeta":"x\ty\""})");
}

TEST(JsonEncodeTest, ValuesWithoutAJsonFormAreErrors) {
  struct Case {
    AnyValue value;
    const char* message;
  };
  AnyMap bad_keys;
  bad_keys.Set(AnyValue(true), AnyValue(1));
  const Case kCases[] = {
      {AnyValue(std::numeric_limits<double>::quiet_NaN()),
       "json: key \"a.b\": unsupported value: NaN"},
      {AnyValue(-std::numeric_limits<double>::infinity()),
       "json: key \"a.b\": unsupported value: -Inf"},
      {AnyValue(bad_keys),
       "json: key \"a.b\": unsupported map key: a key that is not a text"},
  };
  for (const Case& c : kCases) {
    StringMap settings{{"a", AnyValue(StringMap{{"b", c.value}})}};
    auto [text, err] = JsonCodec().Encode(settings);
    ASSERT_TRUE(err) << text;
    EXPECT_NE(err.As<EncodeError>(), nullptr);
    EXPECT_EQ(err.Message(), c.message);
  }
}

TEST(JsonRoundTripTest, WriteThenReadGivesTheSameSettings) {
  AnyMap int_keys;
  int_keys.Set(AnyValue(7), AnyValue("seven"));
  StringMap settings{
      {"text", AnyValue("quote \" backslash \\ nl \n ctl \x01 \u00e9 \u2028")},
      {"num", AnyValue(1e-7)},
      {"big", AnyValue(1e300)},
      {"list",
       AnyValue(ValueList{AnyValue(), AnyValue(false), AnyValue(ValueList())})},
      {"nested", AnyValue(StringMap{
                     {"deeper", AnyValue(StringMap{{"x", AnyValue(-3.25)}})}})},
  };
  for (const auto* codec : {&JsonCodec()}) {
    auto [text, err] = codec->Encode(settings);
    ASSERT_FALSE(err) << err.Message();
    StringMap back;
    ASSERT_FALSE(codec->Decode(text, back)) << text;
    EXPECT_EQ(Dump(back), Dump(settings)) << text;
  }
  // Maps with integer keys are written with decimal keys.
  auto [text, err] =
      EncodeJsonCompact(AnyValue(StringMap{{"m", AnyValue(int_keys)}}));
  ASSERT_FALSE(err);
  EXPECT_EQ(text, R"({"m":{"7":"seven"}})");
}

TEST(JsonEncodeTest, InvalidUtf8BecomesReplacementCharacters) {
  auto [text, err] =
      EncodeJsonCompact(AnyValue(StringMap{{"s", AnyValue("a\xff"
                                                          "b")}}));
  ASSERT_FALSE(err);
  EXPECT_EQ(text, R"({"s":"a\ufffdb"})");
  StringMap back;
  ASSERT_FALSE(DecodeJson(text, back));
}

}  // namespace
}  // namespace tavrik::formats
