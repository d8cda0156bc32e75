/*
 * Checks the codec lookup, the error texts, the folding of a single key and the decoding that
 * folds keys, largely through tables of cases. The decoding cases find their codec with CodecFor,
 * fill a map and compare its dumped text, so one string covers keys, value types and nesting.
 */
#include "tavrik/formats/codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrik/formats/internal/fold_key.h"
#include "tavrik/formats/test_dump.h"

namespace tavrik::formats {
namespace {

TEST(CodecForTest, NamesAndOrder) {
  EXPECT_EQ(
      std::vector<std::string_view>(SupportedTypes().begin(),
                                    SupportedTypes().end()),
      (std::vector<std::string_view>{"json", "toml", "yaml", "yml",
                                     "properties", "props", "prop", "hcl"}));
  struct Case {
    const char* type;
    const char* codec;
  };
  const Case kCases[] = {
      {"json", "json"},        {"JSON", "json"},
      {"toml", "toml"},        {"yaml", "yaml"},
      {"YmL", "yaml"},         {"prop", "properties"},
      {"props", "properties"}, {"Properties", "properties"},
      {"hcl", "hcl"},          {"HCL", "hcl"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    const Codec* codec = CodecFor(c.type);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->Name(), c.codec);
  }
  // The match is on the whole name, so "jsonx" fails, and so does ".json": the caller has to
  // remove the dot of an extension.
  for (const char* unknown : {"", "ini", "jsonx", ".json", "xml"}) {
    EXPECT_EQ(CodecFor(unknown), nullptr) << unknown;
  }
}

TEST(CodecErrorsTest, Messages) {
  EXPECT_EQ(Error(ParseError("yaml", 3, 7, "bad")).Message(),
            "yaml: line 3, column 7: bad");
  EXPECT_EQ(Error(ParseError("toml", 0, 0, "bad")).Message(), "toml: bad");
  EXPECT_EQ(Error(EncodeError("toml", "a.b", "no")).Message(),
            "toml: key \"a.b\": no");
  EXPECT_EQ(Error(EncodeError("toml", "", "no")).Message(), "toml: no");
}

TEST(FoldKeyInPlaceTest, LowerCasesLikeTheUnicodeFold) {
  struct Case {
    const char* key;
    const char* want;  // null: unchanged
  };
  // The capitals sit at the start, in the ninth byte or throughout a 17-byte key. The characters @
  // [ ` { are the direct ASCII neighbours of the letter ranges and must stay. The bytes c3 89 are
  // a capital E with acute in UTF-8 and become c3 a9.
  const Case kCases[] = {
      {"", nullptr},
      {"abcdefgh", nullptr},
      {"abcdefghI", "abcdefghi"},
      {"Abcdefgh", "abcdefgh"},
      {"ABCDEFGHIJKLMNOPQ", "abcdefghijklmnopq"},
      {"@[`{ 09_-", nullptr},
      {"\xc3\xa9t\xc3\xa9", nullptr},
      {"\xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    std::string key = c.key;
    // The return value tells whether the key changed, so a null want checks for false as well as
    // for an untouched key.
    EXPECT_EQ(internal::FoldKeyInPlace(key), c.want != nullptr);
    EXPECT_EQ(key, c.want != nullptr ? c.want : c.key);
  }
}

TEST(DecodeFoldingKeysTest, FoldsKeysThroughMapsOnly) {
  struct Case {
    const char* type;
    std::string text;
    bool folded;
    const char* want;
  };
  // In the first case Top and Inner are folded, but Keep is not, because its map is reached
  // through a list.
  const Case kCases[] = {
      {"json",
       R"({"Top":{"Inner":1,"\u00c9t\u00e9":2},"List":[{"Keep":3}],"low":4})",
       true,
       "{list:[{Keep:float64(3)}] low:float64(4) top:{inner:float64(1) "
       "\xc3\xa9t\xc3\xa9:float64(2)}}"},
      // Keys that meet only once folded are left as written.
      {"json", R"({"m":{"a":1,"A":2}})", false,
       "{m:{A:float64(2) a:float64(1)}}"},
      {"json", R"({"B":1,"b":2})", false, "{B:float64(1) b:float64(2)}"},
      // A repeated key is no meeting.
      {"json", R"({"a":1,"a":2})", true, "{a:float64(2)}"},
      {"toml", "Top = 1\n[Sec]\nKey = \"v\"\n[[Arr]]\nKeep = 2\n", true,
       "{arr:[{Keep:int64(2)}] sec:{key:\"v\"} top:int64(1)}"},
      {"toml", "[s]\nx = 1\nX = 2\n", false, "{s:{X:int64(2) x:int64(1)}}"},
      // Formats that do not fold while reading leave the keys as written.
      {"yaml", "Key: 1\n", false, "{Key:int(1)}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    convert::StringMap into;
    // Starts as the opposite of the expected value, so a codec that fails to set it is caught.
    bool folded = !c.folded;
    ASSERT_FALSE(CodecFor(c.type)->DecodeFoldingKeys(c.text, into, folded));
    EXPECT_EQ(folded, c.folded);
    EXPECT_EQ(testing::Dump(into), c.want);
  }

  // A target that holds settings already is filled as Decode fills it.
  convert::StringMap into{{"Old", convert::AnyValue(1)}};
  // Starts as true for the same reason; the target is not empty, so New keeps its capital and Old
  // stays in place.
  bool folded = true;
  ASSERT_FALSE(
      CodecFor("json")->DecodeFoldingKeys(R"({"New":2})", into, folded));
  EXPECT_FALSE(folded);
  EXPECT_EQ(testing::Dump(into), "{New:float64(2) Old:int(1)}");

  // The missing value must be reported as a ParseError through this entry point too.
  Error err = CodecFor("toml")->DecodeFoldingKeys("a = ", into, folded);
  ASSERT_NE(err.As<ParseError>(), nullptr);
}

}  // namespace
}  // namespace tavrik::formats
