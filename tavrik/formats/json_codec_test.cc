/*
 * Checks the JSON reader and writer through their public functions, and the two internal readers
 * against each other. Decoding tests compare a Dump of the target map, which shows the type of a
 * number as well as its value. Error tests check the position and wording of the ParseError, and
 * encoding tests compare the exact output. The conformance test reads its input from a directory
 * beside the source tree and is skipped without it.
 */
#include "tavrik/formats/json_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "tavrik/formats/internal/json_reader.h"
#include "tavrik/formats/test_dump.h"

namespace tavrik::formats {
namespace {

using convert::AnyMap;
using convert::AnyValue;
using convert::StringMap;
using convert::ValueList;
using testing::Dump;

// Numbers are expected as the nearest float64: 18446744073709551615 has no exact form and comes
// back as 18446744073709551616, and 1e-400 becomes 0. Of two equal keys the later one wins. The
// integer -0 gives plain zero, while -0.0 keeps its sign.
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
      // Zero's sign, numbers below and beyond the float64 precision, a
      // byte-order mark, long texts with escapes and multi-byte sequences.
      {R"({"z":-0,"zf":-0.0,"tiny":1e-400,"long":12345678901234567890123})",
       R"({long:float64(1.2345678901234568e+22) tiny:float64(0) z:float64(0) zf:float64(-0)})"},
      {"\xEF\xBB\xBF{\"k\":\"a\\tbcdefghij\xC3\xA9klmnop\\u0041\"}",
       "{k:\"a\tbcdefghij\xC3\xA9klmnopA\"}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    StringMap into;
    ASSERT_FALSE(DecodeJson(c.input, into))
        << DecodeJson(c.input, into).Message();
    EXPECT_EQ(Dump(into), c.want);
  }
}

// Decoding merges at the top level: "a" is replaced although its old value had another type, and
// "old" keeps its int type because the JSON text doesn't mention it.
TEST(JsonDecodeTest, KeepsOtherEntriesOfTheTarget) {
  StringMap into{{"old", AnyValue(1)}, {"a", AnyValue("x")}};
  ASSERT_FALSE(DecodeJson(R"({"a":true})", into));
  EXPECT_EQ(Dump(into), "{a:bool(true) old:int(1)}");
}

// Columns start at 1: in {"a": } the unexpected brace is the 7th character. For the number
// overflow the column is that of the number's last digit, 11, and for the unpaired surrogate that
// of the x after the escape, 14. A line of 0 in a case means that the position is not checked.
TEST(JsonDecodeTest, Errors) {
  struct Case {
    // Two cases need a std::string with an explicit length, since a C string would end at the
    // embedded NUL byte.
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
      // Bytes after a NUL byte are not ignored.
      {std::string("{\"a\": 1}\0 x", 11), 1, 9, "unexpected NUL byte"},
      {std::string("{\"a\": \"\0\"}", 10), 1, 8, "control character"},
      {"{\"a\": \"\xff\"}", 1, 8, "ill-formed UTF-8 byte"},
      {"{\"a\": \"\\ud800x\"}", 1, 14, "surrogate U+D800..U+DBFF"},
      {"{\"a\": 1e400}", 1, 11, "number overflow parsing '1e400'"},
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

// The second part adds a prefix and a tab. The opening brace carries no prefix; the lines after it
// start with ">" and one tab per level, so the closing brace, at level 0, has the prefix alone.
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

// Each bad value sits two maps deep, under "a" and then "b", so the message must give the dotted
// path a.b and not just the innermost key.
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

// Every number compared here is a double, because JSON numbers are read back as float64:
// AnyValue(1) would return as float64(1) and its Dump would differ. Integer keys are checked
// apart, as 7 is written as the text "7".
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
  // The literal is split after \xff because a hex escape takes in all hex digits that follow, and
  // b is one.
  auto [text, err] =
      EncodeJsonCompact(AnyValue(StringMap{{"s", AnyValue("a\xff"
                                                          "b")}}));
  ASSERT_FALSE(err);
  EXPECT_EQ(text, R"({"s":"a\ufffdb"})");
  StringMap back;
  ASSERT_FALSE(DecodeJson(text, back));
}

// The public JSON parsing test files, when the checkout has them beside it:
// y_ files must be accepted (and decode when they hold an object), n_ files
// refused, and i_ files may go either way but must not crash. The fast
// reader and the detailed one must agree on every file.
TEST(JsonConformanceTest, ParsingTestFiles) {
  const char* source = std::getenv("TAVRIK_SOURCE_DIR");
  std::filesystem::path dir =
      std::filesystem::path(source == nullptr ? "." : source) /
      "../shared/reference/json/test_parsing";
  if (!std::filesystem::is_directory(dir)) {
    GTEST_SKIP() << "no JSON test files at " << dir.string();
  }
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    ++files;

    AnyValue fast;
    bool fast_ok = internal::ReadJsonValue(text, fast);
    auto [detailed, detailed_err] = internal::ParseJsonDetailed(text);
    // The detailed reader ends the text at a NUL byte; only the fast one
    // refuses what follows.
    if (name != "n_multidigit_number_then_00.json") {
      // A file accepted by one reader and refused by the other fails here, including the i_ files,
      // whose outcome is otherwise left open.
      EXPECT_EQ(fast_ok, !detailed_err)
          << (detailed_err ? detailed_err.Message() : "");
    }
    if (fast_ok) {
      EXPECT_EQ(Dump(fast), Dump(detailed));
    }

    StringMap into;
    Error err = DecodeJson(text, into);
    if (name.starts_with("y_")) {
      EXPECT_TRUE(fast_ok);
      // DecodeJson refuses arrays and scalars at the top level, so a y_ file has to decode only if
      // its first character after white space opens an object.
      std::size_t first = text.find_first_not_of(" \t\r\n");
      if (first != std::string::npos && text[first] == '{') {
        EXPECT_FALSE(err) << err.Message();
      }
    } else if (name.starts_with("n_")) {
      EXPECT_FALSE(fast_ok);
      ASSERT_TRUE(err);
      EXPECT_NE(err.As<ParseError>(), nullptr) << err.Message();
    }
  }
  // An empty directory would otherwise pass without testing anything.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tavrik::formats
