// Definition, lookup, marking, setting and visiting of flag sets.
#include "tavrik/flags/flag_set.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrik::flags {
namespace {

TEST(FlagSetTest, DefinesAndReadsBackBoolAndString) {
  FlagSet set("test", HandleByReturn);
  bool* verbose = set.BoolP("verbose", "v", true, "talk more");
  std::string name;
  set.StringVar(&name, "name", "anon", "who");
  EXPECT_TRUE(*verbose);
  EXPECT_EQ(name, "anon");
  ASSERT_NE(set.Lookup("verbose"), nullptr);
  EXPECT_EQ(set.Lookup("verbose")->NoOptDefVal, "true");
  EXPECT_EQ(set.ShorthandLookup("v"), set.Lookup("verbose"));
  EXPECT_EQ(set.Lookup("name")->DefValue, "anon");

  auto [b, berr] = set.GetBool("verbose");
  EXPECT_FALSE(berr);
  EXPECT_TRUE(b);
  auto [s, serr] = set.GetString("name");
  EXPECT_FALSE(serr);
  EXPECT_EQ(s, "anon");
}

}  // namespace
}  // namespace tavrik::flags
