#include "tavrik/base/unquote.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

TEST(DecodeGoEscapeTest, DecodesEachFormAndRefusesTheRest) {
  struct Case {
    std::string in;
    char quote;
    const char* want;  // the decoded bytes, or null when refused
    std::size_t width;
  };
  const Case kCases[] = {
      {R"(\n rest)", '"', "\n", 2},
      {R"(\a\b)", '"', "\a", 2},
      {R"(\\)", '"', "\\", 2},
      {R"(\")", '"', "\"", 2},
      {R"(\')", '\'', "'", 2},
      {R"(\')", '"', nullptr, 0},
      {R"(\")", '\'', nullptr, 0},
      {R"(\x41)", '"', "A", 4},
      {R"(\xff)", '"', "\xff", 4},
      {R"(\xg1)", '"', nullptr, 0},
      {R"(\x4)", '"', nullptr, 0},
      {R"(\u00e9)", '"', "\u00e9", 6},
      {R"(\U0001F600)", '"', "\U0001F600", 10},
      {R"(\uD800)", '"', nullptr, 0},
      {R"(\U00110000)", '"', nullptr, 0},
      {R"(\101)", '"', "A", 4},
      {R"(\377)", '"', "\xff", 4},
      {R"(\400)", '"', nullptr, 0},
      {R"(\18)", '"', nullptr, 0},
      {R"(\q)", '"', nullptr, 0},
      {"\\", '"', nullptr, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    const std::optional<GoEscape> escape = DecodeGoEscape(c.in, c.quote);
    if (c.want == nullptr) {
      EXPECT_FALSE(escape.has_value());
      continue;
    }
    ASSERT_TRUE(escape.has_value());
    std::string out;
    AppendGoEscape(out, *escape);
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(escape->width, c.width);
  }
}

}  // namespace
}  // namespace tavrik
