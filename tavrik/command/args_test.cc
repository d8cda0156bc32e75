/*
 * Checks argument validators first by calling them directly and comparing the error text, then by
 * running small command trees through Execute to see what reaches the user. A direct call needs no
 * parsing, since a validator takes the command and the words, but its messages quote the command's
 * path, which depends on the tree built beforehand. The Execute tests send output to a string
 * stream, so that the error, the usage and the silence of a successful run can be compared.
 */
#include "tavrik/command/args.h"

#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tavrik/command/command.h"

namespace tavrik {
namespace {

using Args = std::vector<std::string>;

TEST(ArgsTest, ValidatorsAcceptOrRejectWithTheirMessage) {
  struct Case {
    const char* name;
    PositionalArgs validate;
    Args args;
    std::string error;  // empty: accepted
  };
  // The count rows sit on the limits: RangeArgs(1, 3) takes one and three words and rejects none
  // and four. In "MatchAll first error wins" the words break both validators, so the count message
  // shows that ExactArgs ran first.
  const Case kCases[] = {
      {"NoArgs none", NoArgs, {}, ""},
      {"NoArgs one",
       NoArgs,
       {"x y"},
       R"(unknown command "x y" for "notes rm")"},
      {"ArbitraryArgs", ArbitraryArgs, {"a", "b", "c"}, ""},
      {"OnlyValidArgs valid and alias", OnlyValidArgs, {"red", "crimson"}, ""},
      {"OnlyValidArgs described entry", OnlyValidArgs, {"blue"}, ""},
      {"OnlyValidArgs whole described entry",
       OnlyValidArgs,
       {"blue\tthe sky"},
       "invalid argument \"blue\\tthe sky\" for \"notes rm\""},
      {"OnlyValidArgs other",
       OnlyValidArgs,
       {"red", "green"},
       R"(invalid argument "green" for "notes rm")"},
      {"MinimumNArgs enough", MinimumNArgs(2), {"a", "b", "c"}, ""},
      {"MinimumNArgs short",
       MinimumNArgs(2),
       {"a"},
       "requires at least 2 arg(s), only received 1"},
      {"MaximumNArgs within", MaximumNArgs(1), {"a"}, ""},
      {"MaximumNArgs over",
       MaximumNArgs(1),
       {"a", "b"},
       "accepts at most 1 arg(s), received 2"},
      {"ExactArgs equal", ExactArgs(2), {"a", "b"}, ""},
      {"ExactArgs fewer", ExactArgs(2), {"a"}, "accepts 2 arg(s), received 1"},
      {"ExactArgs more", ExactArgs(0), {"a"}, "accepts 0 arg(s), received 1"},
      {"RangeArgs low end", RangeArgs(1, 3), {"a"}, ""},
      {"RangeArgs high end", RangeArgs(1, 3), {"a", "b", "c"}, ""},
      {"RangeArgs below",
       RangeArgs(1, 3),
       {},
       "accepts between 1 and 3 arg(s), received 0"},
      {"RangeArgs above",
       RangeArgs(1, 3),
       {"a", "b", "c", "d"},
       "accepts between 1 and 3 arg(s), received 4"},
      {"MatchAll all pass",
       MatchAll(MinimumNArgs(1), OnlyValidArgs),
       {"red"},
       ""},
      {"MatchAll first error wins",
       MatchAll(ExactArgs(1), OnlyValidArgs),
       {"green", "pink"},
       "accepts 1 arg(s), received 2"},
      {"MatchAll later error",
       MatchAll(ExactArgs(1), OnlyValidArgs),
       {"pink"},
       R"(invalid argument "pink" for "notes rm")"},
  };
  Command root, rm;
  root.Use = "notes";
  rm.Use = "rm ID";
  // Only "blue", the part before the tab, counts as a valid word here; passing the whole entry as
  // an argument is rejected.
  rm.ValidArgs = {"red", "blue\tthe sky"};
  rm.ArgAliases = {"crimson"};
  // Must come before the validators run: the expected path "notes rm" includes the parent's name.
  root.AddCommand(&rm);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Error err = c.validate(rm, c.args);
    // An error is true when set, so accepted rows compare an empty string with the empty
    // expectation.
    EXPECT_EQ(err ? err.Message() : "", c.error);
  }
}

TEST(ArgsTest, OnlyValidArgsWithoutListsRejectsEveryWord) {
  Command cmd;
  cmd.Use = "paint";
  // With no words there is nothing to reject, so even empty lists accept this call.
  EXPECT_FALSE(OnlyValidArgs(cmd, {}));
  Error err = OnlyValidArgs(cmd, {"red"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), R"(invalid argument "red" for "paint")");
}

// A validator's error reaches the user as "Error: " and the text, then the
// usage, and the command does not run.
TEST(ArgsTest, DispatchPrintsTheErrorAndTheUsage) {
  Command root, rm;
  root.Use = "notes";
  rm.Use = "rm ID";
  rm.Short = "Remove a note";
  rm.Args = ExactArgs(1);
  Args removed;
  // Records the arguments of a run; if it is still empty after the failure, Run was not reached.
  rm.Run = [&](Command&, const Args& args) { removed = args; };
  root.AddCommand(&rm);
  std::ostringstream out;
  root.SetOutput(&out);

  root.SetArgs({"rm", "3", "4"});
  Error err = root.Execute();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "accepts 1 arg(s), received 2");
  EXPECT_TRUE(removed.empty());
  EXPECT_EQ(out.str(), R"(Error: accepts 1 arg(s), received 2
Usage:
  notes rm ID [flags]

Flags:
  -h, --help   help for rm

)");

  // Drops the text of the failed run, so that the last check sees only what the second run prints.
  out.str("");
  root.SetArgs({"rm", "3"});
  EXPECT_FALSE(root.Execute());
  EXPECT_EQ(removed, Args{"3"});
  EXPECT_EQ(out.str(), "");
}

// NoArgs on a root with children takes the place of the legacy rule: an
// unknown word is reported after the flags are parsed, with the usage and
// without suggestions.
TEST(ArgsTest, NoArgsOnARunnableRoot) {
  Command root, add;
  root.Use = "notes";
  root.Args = NoArgs;
  root.Run = [](Command&, const Args&) {};
  add.Use = "add";
  add.Run = [](Command&, const Args&) {};
  root.AddCommand(&add);
  std::ostringstream out;
  root.SetOutput(&out);
  root.SetArgs({"ad"});
  Error err = root.Execute();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), R"(unknown command "ad" for "notes")");
  // Keeps the first line with its newline. If there were no newline, npos + 1 would wrap to 0 and
  // the comparison would fail on an empty string.
  EXPECT_EQ(out.str().substr(0, out.str().find('\n') + 1),
            "Error: unknown command \"ad\" for \"notes\"\n");
  // The root has both a Run function and a child, so the usage shows both forms of the call.
  EXPECT_NE(out.str().find("Usage:\n  notes [flags]\n  notes [command]\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tavrik
