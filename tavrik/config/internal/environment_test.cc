/*
 * Checks that a thread's index keeps up with an environment that changes behind it: variables set
 * and unset, values edited in place, and whole tables swapped through environ. Reads go through
 * Environment::Current, which compares the table and rebuilds the index when it sees a difference,
 * so no test resets the index by hand.
 */
#include "tavrik/config/internal/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tavrik/config/test_util.h"

extern char** environ;

namespace tavrik::config::internal {
namespace {

using testing::EnvGuard;

std::string Read(const char* name) {
  Environment* env = Environment::Current();
  EXPECT_NE(env, nullptr);
  return std::string(env->Value(name));
}

TEST(EnvironmentTest, SeesChangesThatKeepTheEndOfTheTable) {
  // Variables unset and set again with the same values come back as the
  // same entries at the end of the table; only an entry before them
  // differs.
  VariableName first{"TVE_FIRST", InternVariable("TVE_FIRST")};
  VariableName second{"TVE_SECOND", InternVariable("TVE_SECOND")};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      EnvGuard env;
      env.Set("TVE_OTHER", "x");
      env.Set("TVE_LAST", "same");
      EXPECT_EQ(Read("TVE_OTHER"), "x");
      // Stores "not set" under the variable's number; "one" is found below only if the rebuild
      // clears that.
      EXPECT_EQ(Environment::Current()->Value(first), "");
    }
    EnvGuard env;
    env.Set("TVE_FIRST", "one");
    env.Set("TVE_LAST", "same");
    EXPECT_EQ(Environment::Current()->Value(first), "one");
    EXPECT_EQ(Environment::Current()->Value(second), "");
    EXPECT_EQ(Read("TVE_OTHER"), "");
    env.Set("TVE_SECOND", "two");
    EXPECT_EQ(Environment::Current()->Value(second), "two");
  }
}

TEST(EnvironmentTest, ReplacedAndEditedValues) {
  EnvGuard env;
  env.Set("TVE_VALUE", "one");
  EXPECT_EQ(Read("TVE_VALUE"), "one");
  env.Set("TVE_VALUE", "two");
  EXPECT_EQ(Read("TVE_VALUE"), "two");
  // putenv puts this array itself into the environment, not a copy, so it needs static storage.
  static char entry[] = "TVE_VALUE=abc";
  ASSERT_EQ(putenv(entry), 0);
  EXPECT_EQ(Read("TVE_VALUE"), "abc");
  // Index 10 is the first character after "TVE_VALUE=". The entry's address stays the same, so no
  // rebuild happens and the new text shows only because values are read through the table.
  entry[10] = 'x';
  EXPECT_EQ(Read("TVE_VALUE"), "xbc");
  env.Unset("TVE_VALUE");
  EXPECT_EQ(Read("TVE_VALUE"), "");
}

TEST(EnvironmentTest, ATableMadeAnew) {
  char** saved = environ;
  std::string a = "TVE_TABLE=first";
  std::string b = "TVE_TABLE=second";
  std::vector<char*> one = {a.data(), nullptr};
  std::vector<char*> two = {b.data(), nullptr};
  std::vector<char*> none = {nullptr};
  environ = one.data();
  EXPECT_EQ(Read("TVE_TABLE"), "first");
  environ = two.data();
  EXPECT_EQ(Read("TVE_TABLE"), "second");
  environ = none.data();
  EXPECT_EQ(Read("TVE_TABLE"), "");
  environ = nullptr;
  EXPECT_EQ(Read("TVE_TABLE"), "");
  // Put back before the vectors that environ pointed into are destroyed.
  environ = saved;
  EXPECT_EQ(Read("HOME"), std::getenv("HOME") ? std::getenv("HOME") : "");
}

TEST(EnvironmentTest, TheFirstEntryOfANameWins) {
  char** saved = environ;
  std::string a = "TVE_TWICE=first";
  std::string b = "TVE_TWICE=second";
  std::string c = "=no name";
  // The entry without a name is not indexed but still takes position 0, so TVE_TWICE has to
  // resolve to position 1.
  std::vector<char*> table = {c.data(), a.data(), b.data(), nullptr};
  environ = table.data();
  EXPECT_EQ(Read("TVE_TWICE"), "first");
  EXPECT_EQ(Read(""), "");
  environ = saved;
}

}  // namespace
}  // namespace tavrik::config::internal
