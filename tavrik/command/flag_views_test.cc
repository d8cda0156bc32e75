/*
 * Builds small command trees in memory and checks which flags each command reports as local,
 * inherited or persistent. The fixture gives each of its tests a fresh parent and child, which
 * matters because parsing and marking change the flag records. Those records are shared between a
 * command's sets and its views, so several tests change a flag through one command and look at it
 * through another. The normalization and dump tests build trees of their own.
 */
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tavrik/command/annotations.h"
#include "tavrik/command/command.h"

namespace tavrik {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Args = std::vector<std::string>;

// Copies the names, so the result outlives a temporary set such as the one from
// LocalNonPersistentFlags. They come in visiting order, which is why the expected lists are
// alphabetical and not in order of definition.
std::vector<std::string> Names(flags::FlagSet& set) {
  std::vector<std::string> names;
  set.VisitAll([&names](flags::Flag& f) { names.push_back(f.Name); });
  return names;
}

// A root prog with a persistent flag and a child cmd with a local and a
// persistent flag.
class FlagViewsTest : public ::testing::Test {
 protected:
  // The config flag is declared after AddCommand, so the child's views have to pick up what a
  // parent gains later. The child gets a Run so that tests can execute it.
  FlagViewsTest() {
    root.Use = "prog";
    cmd.Use = "cmd";
    cmd.Run = [](Command&, const Args&) {};
    root.AddCommand(&cmd);
    root.PersistentFlags().String("config", "", "config file");
    cmd.Flags().String("local", "", "local flag");
    cmd.PersistentFlags().String("deep", "", "persistent flag");
  }
  Command root, cmd;
};

TEST_F(FlagViewsTest, LocalInheritedAndLocalNonPersistentViews) {
  EXPECT_THAT(Names(cmd.LocalFlags()), ElementsAre("deep", "local"));
  EXPECT_THAT(Names(cmd.InheritedFlags()), ElementsAre("config"));
  EXPECT_THAT(Names(*cmd.LocalNonPersistentFlags()), ElementsAre("local"));
  EXPECT_THAT(Names(cmd.NonInheritedFlags()), ElementsAre("deep", "local"));

  // Adds a flag once the views exist, so a cached local view that missed the change would fail
  // here.
  cmd.InitDefaultHelpFlag();
  EXPECT_THAT(Names(cmd.LocalFlags()), ElementsAre("deep", "help", "local"));
  EXPECT_THAT(Names(*cmd.LocalNonPersistentFlags()),
              ElementsAre("help", "local"));
  // The views share the records.
  EXPECT_EQ(cmd.InheritedFlags().Lookup("config"),
            root.PersistentFlags().Lookup("config"));
}

TEST_F(FlagViewsTest, PresenceTests) {
  Command bare;
  EXPECT_FALSE(bare.HasFlags());
  EXPECT_FALSE(bare.HasPersistentFlags());
  EXPECT_FALSE(bare.HasAvailableFlags());

  EXPECT_TRUE(cmd.HasPersistentFlags());
  EXPECT_TRUE(cmd.HasAvailablePersistentFlags());
  EXPECT_TRUE(cmd.HasLocalFlags());
  EXPECT_TRUE(cmd.HasInheritedFlags());
  EXPECT_TRUE(cmd.HasAvailableInheritedFlags());
  // An Error tests true on failure, so ASSERT_FALSE means that the call worked. Hiding the flag on
  // root shows through the child's view because both hold one record: it still has the flag, but
  // no available one.
  ASSERT_FALSE(root.PersistentFlags().MarkHidden("config"));
  EXPECT_TRUE(cmd.HasInheritedFlags());
  EXPECT_FALSE(cmd.HasAvailableInheritedFlags());
  EXPECT_FALSE(root.HasInheritedFlags());
}

// Parsing and views treat a shadowed name differently. The value goes to the child's own config,
// while LocalFlags omits that name because an ancestor has it, and InheritedFlags shows root's
// record.
TEST_F(FlagViewsTest, OwnFlagShadowsAnAncestorsPersistentFlag) {
  std::string* own = cmd.Flags().String("config", "", "own config");
  std::ostringstream out;
  root.SetOutput(&out);
  root.SetArgs({"cmd", "--config", "mine"});
  ASSERT_FALSE(root.Execute());
  EXPECT_EQ(*own, "mine");
  EXPECT_FALSE(root.PersistentFlags().Lookup("config")->Changed);
  EXPECT_THAT(Names(cmd.LocalFlags()), ElementsAre("deep", "help", "local"));
  EXPECT_EQ(cmd.InheritedFlags().Lookup("config"),
            root.PersistentFlags().Lookup("config"));
}

TEST_F(FlagViewsTest, FlagLooksThroughTheTree) {
  EXPECT_EQ(cmd.Flag("local"), cmd.Flags().Lookup("local"));
  EXPECT_EQ(cmd.Flag("deep"), cmd.PersistentFlags().Lookup("deep"));
  EXPECT_EQ(cmd.Flag("config"), root.PersistentFlags().Lookup("config"));
  EXPECT_EQ(cmd.Flag("nosuch"), nullptr);
  // Lookup climbs towards the root and never descends, so a child's persistent flag is unknown to
  // its parent.
  EXPECT_EQ(root.Flag("deep"), nullptr);
}

TEST_F(FlagViewsTest, ResetFlagsStartsOver) {
  // Builds the local view first, so that ResetFlags has a cached one to discard. The config flag
  // survives below because it belongs to root.
  cmd.LocalFlags();
  cmd.ResetFlags();
  EXPECT_FALSE(cmd.HasFlags());
  EXPECT_FALSE(cmd.HasPersistentFlags());
  EXPECT_THAT(Names(cmd.LocalFlags()), IsEmpty());
  EXPECT_THAT(Names(cmd.InheritedFlags()), ElementsAre("config"));
}

TEST_F(FlagViewsTest, AnnotationHelpers) {
  ASSERT_FALSE(cmd.MarkFlagRequired("local"));
  ASSERT_FALSE(cmd.MarkFlagFilename("local"));
  ASSERT_FALSE(cmd.MarkFlagCustom("local", "__complete_local"));
  ASSERT_FALSE(cmd.MarkPersistentFlagFilename("deep", {"yaml", "json"}));
  // Marking again replaces the list: yaml and json are gone and only toml is left. With no
  // extensions, as for local above, the annotation is present with an empty list.
  ASSERT_FALSE(MarkFlagFilename(cmd.PersistentFlags(), "deep", {"toml"}));

  const auto& local = cmd.Flags().Lookup("local")->Annotations;
  EXPECT_THAT(local.at(std::string(kBashCompOneRequiredFlag)),
              ElementsAre("true"));
  ASSERT_TRUE(local.contains(std::string(kBashCompFilenameExt)));
  EXPECT_THAT(local.at(std::string(kBashCompFilenameExt)), IsEmpty());
  EXPECT_THAT(local.at(std::string(kBashCompCustom)),
              ElementsAre("__complete_local"));
  EXPECT_THAT(cmd.PersistentFlags().Lookup("deep")->Annotations.at(
                  std::string(kBashCompFilenameExt)),
              ElementsAre("toml"));

  // The local flag exists, but not in the persistent set, so MarkPersistentFlagRequired fails on
  // it just as the others do on an unknown name.
  for (const Error& err :
       {cmd.MarkFlagRequired("nope"), cmd.MarkPersistentFlagRequired("local"),
        cmd.MarkFlagFilename("nope", {"x"}), cmd.MarkFlagCustom("nope", "f"),
        cmd.MarkPersistentFlagFilename("nope")}) {
    EXPECT_THAT(err.Message(), ::testing::StartsWith("no such flag -"));
  }
  EXPECT_EQ(cmd.MarkFlagRequired("nope").Message(), "no such flag -nope");
}

TEST_F(FlagViewsTest, PersistentRequiredFlagIsRequiredByEveryDescendant) {
  ASSERT_FALSE(root.MarkPersistentFlagRequired("config"));
  // Needed for the empty command line, which runs root itself.
  root.Run = [](Command&, const Args&) {};
  std::ostringstream out;
  root.SetOutput(&out);
  for (const Args& args : {Args{"cmd"}, Args{}}) {
    root.SetArgs(args);
    EXPECT_EQ(root.Execute().Message(), "required flag(s) \"config\" not set");
  }
  // Comes last because a flag stays set after a parse; run earlier, it would satisfy the rule for
  // the failing command lines too.
  root.SetArgs({"--config", "x", "cmd"});
  EXPECT_FALSE(root.Execute());
}

// Maps log_level to log-level. A name that already has dashes comes back unchanged, so normalizing
// twice does no harm.
flags::NormalizedName Dashes(flags::FlagSet&, std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

TEST(NormalizationTest, ReachesChildrenAddedBeforeAndAfter) {
  Command root, before, after;
  root.Use = "prog";
  before.Use = "before";
  after.Use = "after";
  // Defined before the function is set, so the existing record has to be renamed. The dry_run flag
  // takes the other route: its command receives the function through AddCommand, before the flag
  // is defined.
  before.Flags().String("log_level", "", "");
  root.AddCommand(&before);
  root.SetGlobalNormalizationFunc(&Dashes);
  root.AddCommand(&after);
  after.Flags().String("dry_run", "", "");

  ASSERT_NE(before.Flags().Lookup("log-level"), nullptr);
  EXPECT_EQ(before.Flags().Lookup("log-level")->Name, "log-level");
  EXPECT_NE(after.Flags().Lookup("dry-run"), nullptr);
  EXPECT_TRUE(after.GlobalNormalizationFunc() != nullptr);

  // The views get it too.
  root.PersistentFlags().String("max_size", "", "");
  EXPECT_NE(after.InheritedFlags().Lookup("max-size"), nullptr);
  EXPECT_NE(after.LocalFlags().Lookup("dry_run"), nullptr);
}

TEST(DebugFlagsTest, TreeWithoutFlagsPrintsOneEmptyLinePerCommand) {
  Command root, a, b;
  root.Use = "prog";
  a.Use = "a";
  b.Use = "b";
  root.AddCommand(&a);
  a.AddCommand(&b);
  std::ostringstream out;
  root.SetOutput(&out);
  root.DebugFlags();
  // One newline ends the heading and three follow for the three commands, whose names are left out
  // because they have no flags.
  EXPECT_EQ(out.str(), "DebugFlags called on prog\n\n\n\n");
}

TEST(DebugFlagsTest, FlagLinesAndMarkers) {
  Command root, child;
  root.Use = "prog";
  child.Use = "child";
  root.AddCommand(&child);
  root.PersistentFlags().StringP("v", "x", "0", "");
  // Makes the value differ from the default, so the line shows both: [0] and then 3.
  ASSERT_FALSE(root.PersistentFlags().Set("v", "3"));
  root.Flags().Bool("local", false, "");
  child.PersistentFlags().String("p", "", "");
  std::ostringstream out;
  root.SetOutput(&out);

  root.DebugFlags();
  EXPECT_EQ(out.str(), R"(DebugFlags called on prog
prog
  -, --local [false]  false   [L]
  -x, --v [0]  3   [P]

child
  -, --p []     [P]

)");

  out.str("");
  root.LocalFlags();  // merges v into the full set
  root.DebugFlags();
  EXPECT_THAT(out.str(), ::testing::HasSubstr("\n  -x, --v [0]  3   [LP]\n"));
  // After the merge v is printed in the first pass as [LP], and the second pass must not list it
  // again as [P].
  EXPECT_THAT(out.str(), ::testing::Not(::testing::HasSubstr("[P]\n\nchild")));
}

}  // namespace
}  // namespace tavrik
