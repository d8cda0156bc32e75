// Rules across flags: required together, mutually exclusive, one required.
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tavrik/command/command.h"

namespace tavrik {
namespace {

using Args = std::vector<std::string>;

// app (runnable; persistent --json, --yaml and --quiet, local --dry and
// --wet) with the child push (local --user, --token, --all, --id). Rules:
// on app, json and yaml exclude each other, and one of dry and wet is
// required (local flags of app, so not a rule for push); on push, user and
// token go together, and all or id is required. Flags stay set after a
// parse, so every command line needs a tree of its own.
struct Tree {
  Tree() {
    app.Use = "app";
    app.Run = [this](Command& cmd, const Args&) { ran = cmd.Name(); };
    app.PersistentFlags().Bool("json", false, "print JSON");
    app.PersistentFlags().Bool("yaml", false, "print YAML");
    app.PersistentFlags().Bool("quiet", false, "say less");
    app.Flags().Bool("dry", false, "try only");
    app.Flags().Bool("wet", false, "do it");
    push.Use = "push";
    push.Run = app.Run;
    push.Flags().String("user", "", "user name");
    push.Flags().String("token", "", "access token");
    push.Flags().Bool("all", false, "push every note");
    push.Flags().String("id", "", "note to push");
    app.AddCommand(&push);
    app.MarkFlagsMutuallyExclusive("json", "yaml");
    app.MarkFlagsOneRequired("dry", "wet");
    push.MarkFlagsRequiredTogether("user", "token");
    push.MarkFlagsOneRequired("all", "id");
    app.SetOutput(&out);
  }

  Error Dispatch(Args args) {
    ran.clear();
    out.str("");
    app.SetArgs(std::move(args));
    return app.Execute();
  }

  Command app, push;
  std::string ran;
  std::ostringstream out;
};

class FlagGroupsTest : public ::testing::Test, public Tree {};

TEST(FlagGroupsTableTest, NoneSomeOrAllOfTheFlagsSet) {
  struct Case {
    Args args;
    std::string error;  // empty: the command runs
  };
  const Case kCases[] = {
      {{"push", "--id", "1"}, ""},
      {{"push", "--id", "1", "--user", "u"},
       "if any flags in the group [user token] are set they must all be set; "
       "missing [token]"},
      {{"push", "--id", "1", "--token", "t"},
       "if any flags in the group [user token] are set they must all be set; "
       "missing [user]"},
      {{"push", "--all", "--user", "u", "--token", "t"}, ""},
      {{"push"}, "at least one of the flags in the group [all id] is required"},
      {{"push", "--all", "--id", "2"}, ""},
      // Inherited: the rule of app applies to push, whose flags include them.
      {{"push", "--all", "--json"}, ""},
      {{"--yaml", "push", "--all", "--json"},
       "if any flags in the group [json yaml] are set none of the others can "
       "be; [json yaml] were all set"},
      // dry and wet are local flags of app: the rule is app's alone.
      {{}, "at least one of the flags in the group [dry wet] is required"},
      {{"--wet"}, ""},
      {{"--wet", "--json", "--yaml"},
       "if any flags in the group [json yaml] are set none of the others can "
       "be; [json yaml] were all set"},
  };
  for (const Case& c : kCases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Tree tree;
    Error err = tree.Dispatch(c.args);
    EXPECT_EQ(err ? err.Message() : "", c.error);
    EXPECT_EQ(tree.ran.empty(), !c.error.empty());
  }
}

TEST_F(FlagGroupsTest, TheErrorIsPrintedWithTheUsage) {
  ASSERT_TRUE(Dispatch({"push", "--id", "1", "--user", "u"}));
  EXPECT_EQ(
      out.str(),
      R"(Error: if any flags in the group [user token] are set they must all be set; missing [token]
Usage:
  app push [flags]

Flags:
      --all            push every note
  -h, --help           help for push
      --id string      note to push
      --token string   access token
      --user string    user name

Global Flags:
      --json    print JSON
      --quiet   say less
      --yaml    print YAML

)");
}

TEST_F(FlagGroupsTest, HelpBypassesTheRules) {
  EXPECT_FALSE(Dispatch({"push", "--help", "--user", "u"}));
  EXPECT_EQ(ran, "");
  EXPECT_EQ(out.str().substr(0, 22), "Usage:\n  app push [fla");
}

TEST_F(FlagGroupsTest, AMissingRequiredFlagIsReportedFirst) {
  ASSERT_FALSE(push.MarkFlagRequired("token"));
  Error err = Dispatch({"push"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(), "required flag(s) \"token\" not set");
}

TEST_F(FlagGroupsTest, ARuleOverAnInheritedFlagInTheOrderGiven) {
  push.MarkFlagsMutuallyExclusive("quiet", "user", "all");
  Error err = Dispatch({"push", "--all", "--quiet"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Message(),
            "if any flags in the group [quiet user all] are set none of the "
            "others can be; [quiet all] were all set");
  // The rule lives on push, not on the shared flag record: app is free.
  EXPECT_FALSE(Dispatch({"--wet", "--quiet"}));
}

TEST_F(FlagGroupsTest, MarkingAnUnknownFlagThrowsNamingIt) {
  try {
    push.MarkFlagsRequiredTogether("user", "pasword");
    FAIL() << "no ProgrammingError";
  } catch (const ProgrammingError& e) {
    EXPECT_STREQ(e.what(),
                 "flag \"pasword\" of a flag group is not defined on command "
                 "\"app push\"");
  }
  // app cannot see push's local flags.
  EXPECT_THROW(app.MarkFlagsOneRequired("id"), ProgrammingError);
  EXPECT_EQ(push.FlagGroups().size(), 2u);
}

TEST_F(FlagGroupsTest, GroupsInEffectNearestFirst) {
  std::vector<const FlagGroup*> groups = push.FlagGroupsInEffect();
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]->kind, FlagGroup::Kind::kRequiredTogether);
  EXPECT_EQ(groups[0]->names, (Args{"user", "token"}));
  EXPECT_EQ(groups[1]->kind, FlagGroup::Kind::kOneRequired);
  EXPECT_EQ(groups[2]->kind, FlagGroup::Kind::kMutuallyExclusive);
  EXPECT_EQ(groups[2]->names, (Args{"json", "yaml"}));
  EXPECT_EQ(app.FlagGroupsInEffect().size(), 2u);
}

}  // namespace
}  // namespace tavrik
