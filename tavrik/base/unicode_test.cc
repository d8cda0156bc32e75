#include "tavrik/base/unicode.h"

#include <gtest/gtest.h>

namespace tavrik::unicode {
namespace {

TEST(UnicodeTest, CaseMapping) {
  EXPECT_EQ(ToLower("Hello World"), "hello world");
  EXPECT_EQ(ToUpper("hello"), "HELLO");
  EXPECT_EQ(ToLower("ÀÉÎ Straße"), "àéî straße");
  EXPECT_EQ(ToUpper("àéî"), "ÀÉÎ");
  EXPECT_EQ(ToLower("A\xffZ"), "a\xffz");  // invalid bytes pass through
}

TEST(UnicodeTest, EqualFold) {
  EXPECT_TRUE(EqualFold("Go", "GO"));
  EXPECT_TRUE(EqualFold("ÀÉ", "àé"));
  EXPECT_FALSE(EqualFold("a", "ab"));
  EXPECT_FALSE(EqualFold("a\xff", "a\xfe"));
  EXPECT_TRUE(EqualFold("", ""));
}

TEST(UnicodeTest, SpaceAndTrimming) {
  EXPECT_TRUE(IsSpace(' '));
  EXPECT_TRUE(IsSpace(0x3000));
  EXPECT_FALSE(IsSpace(0x200B));  // zero-width space is not white space
  EXPECT_EQ(TrimSpace(" \t a b \u3000\n"), "a b");
  EXPECT_EQ(TrimRightSpace("x  \u00a0"), "x");
  EXPECT_EQ(TrimRightSpace("x\xa0"), "x\xa0");  // a lone continuation byte
  EXPECT_EQ(TrimLeftSpace("\n y "), "y ");
  EXPECT_EQ(TrimSpace("   "), "");
}

TEST(UnicodeTest, CountingAndDecoding) {
  EXPECT_EQ(RuneCount("héllo"), 5u);
  EXPECT_EQ(RuneCount("\xff\xfe"), 2u);
  EXPECT_TRUE(ValidUtf8("☺"));
  EXPECT_FALSE(ValidUtf8("\xed\xa0\x80"));  // a surrogate
  DecodedRune d = DecodeRune("€x");
  EXPECT_EQ(d.rune, U'€');
  EXPECT_EQ(d.width, 3);
  std::string out;
  AppendRune(out, U'☺');
  EXPECT_EQ(out, "☺");
}

}  // namespace
}  // namespace tavrik::unicode
