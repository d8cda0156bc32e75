// Enum flags: texts restricted to a list of choices.
#include "tavrik/flags/enum.h"

#include <gtest/gtest.h>

#include <string>

#include "tavrik/flags/flag_set.h"

namespace tavrik::flags {
namespace {

TEST(EnumTest, UsageShowsTheChoicesAndTheDefault) {
  FlagSet set("test", HandleByReturn);
  set.EnumP("format", "f", "text", {"json", "yaml", "text"}, "output format");
  std::string level;
  // Both the usage and the default are empty here. The expected text shows no space before the
  // list and no default note, and the empty choice appears as nothing before the bar.
  set.EnumVar(&level, "level", "", {"", "debug"}, "");
  EXPECT_EQ(
      set.FlagUsages(),
      R"(  -f, --format string   output format (one of json|yaml|text) (default "text")
      --level string    (one of |debug)
)");
  // An enum flag reports itself as a plain string, which also lets GetString read it.
  EXPECT_EQ(set.Lookup("format")->Value->Type(), "string");
}

TEST(EnumTest, ParseAcceptsOnlyTheChoices) {
  FlagSet set("test", HandleByReturn);
  std::string format = "unset";
  set.EnumVarP(&format, "format", "f", "text", {"json", "yaml", "text"}, "");
  // Defining the flag has already replaced "unset" with the default, before any parsing.
  EXPECT_EQ(format, "text");

  ASSERT_FALSE(set.Parse({"-f", "yaml"}));
  EXPECT_EQ(format, "yaml");
  EXPECT_EQ(set.GetString("format").value, "yaml");

  Error err = set.Parse({"--format=xml"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(),
            "invalid argument \"xml\" for \"-f, --format\" flag: must be one "
            "of json, yaml, text");
  // The rejected "xml" must not disturb the value from the earlier successful parse.
  EXPECT_EQ(format, "yaml");
  // Choices are compared byte for byte.
  EXPECT_TRUE(set.Set("format", "JSON"));
}

TEST(EnumTest, DefaultOutsideTheChoicesThrows) {
  FlagSet set("test", HandleByReturn);
  std::string format = "before";
  // Caught by hand rather than with EXPECT_THROW so that the message can be compared too. FAIL is
  // reached only if the definition goes through.
  try {
    set.EnumVar(&format, "format", "xml", {"json", "yaml"}, "output format");
    FAIL() << "no ProgrammingError";
  } catch (const ProgrammingError& e) {
    EXPECT_STREQ(e.what(),
                 "invalid default \"xml\" for flag \"format\": must be one of "
                 "json, yaml");
  }
  // A refused definition leaves no trace: the caller's string keeps its text and the set has no
  // such flag.
  EXPECT_EQ(format, "before");
  EXPECT_EQ(set.Lookup("format"), nullptr);
  // An empty default gets no special treatment; it is refused unless "" is among the choices.
  EXPECT_THROW(set.Enum("mode", "", {"fast", "slow"}, ""), ProgrammingError);
}

TEST(EnumTest, ChoicesOfAFlag) {
  FlagSet set("test", HandleByReturn);
  set.Enum("format", "json", {"json", "yaml"}, "");
  set.String("name", "", "");
  const std::vector<std::string>* choices = EnumChoices(*set.Lookup("format"));
  ASSERT_NE(choices, nullptr);
  EXPECT_EQ(*choices, (std::vector<std::string>{"json", "yaml"}));
  // A plain string flag has no list of choices, which is reported as null rather than as an empty
  // list.
  EXPECT_EQ(EnumChoices(*set.Lookup("name")), nullptr);
}

}  // namespace
}  // namespace tavrik::flags
