/*
 * Compares quoted strings, bytes and lists with their exact expected text, from plain characters
 * to short and numeric escapes.
 */
#include "tavrik/base/quote.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrik {
namespace {

TEST(QuoteTest, Texts) {
  // The text with a NUL passes its length, as the constructor would otherwise stop at the NUL.
  // "\xff" is split from "a" because a hexadecimal escape takes in every hexadecimal digit after
  // it.
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"foo", R"("foo")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"tab\there\n", R"("tab\there\n")"},
      {std::string("\0\x01\x7f", 3), R"("\x00\x01\x7f")"},
      {"héllo ☺", "\"héllo ☺\""},
      {"\xff" "a", R"("\xffa")"},
      {"\u00a0", R"("\u00a0")"},
      {"\u2028", R"("\u2028")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Quote(c.in), c.want);
  }
}

TEST(QuoteTest, Bytes) {
  EXPECT_EQ(QuoteByte('v'), "'v'");
  EXPECT_EQ(QuoteByte('\''), R"('\'')");
  EXPECT_EQ(QuoteByte('"'), "'\"'");
  EXPECT_EQ(QuoteByte('\n'), R"('\n')");
  EXPECT_EQ(QuoteByte(0), R"('\x00')");
  EXPECT_EQ(QuoteByte(0xE9), "'é'");
  EXPECT_EQ(QuoteByte(0x85), R"('\u0085')");
}

TEST(QuoteTest, BackquotedLists) {
  // The form is chosen per element: the back quote and the newline force double quotes, the tab
  // does not.
  std::vector<std::string> items = {"a", "b c", "x`y", "t\tab", "nl\n"};
  EXPECT_EQ(QuoteListBackquoted(items),
            "[`a` `b c` \"x`y\" `t\tab` \"nl\\n\"]");
  EXPECT_EQ(QuoteListBackquoted(std::vector<std::string>{}), "[]");
}

}  // namespace
}  // namespace tavrik
