#include "tavrik/formats/codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace tavrik::formats
