// Command groups in usage text.
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tavrik/command/command.h"

namespace tavrik {
namespace {

using Args = std::vector<std::string>;

// An action that prints nothing: it makes a command runnable, so that usage text lists it, and
// leaves the captured output to the usage text alone.
void Nothing(Command&, const Args&) {}

// Dispatches `args` from `root` and returns everything printed.
std::string Output(Command& root, Args args) {
  std::ostringstream out;
  root.SetOutput(&out);
  root.SetArgs(std::move(args));
  (void)root.Execute();
  // The stream is local, so the command must let go of it before this function returns; a later
  // write would otherwise go to a destroyed object.
  root.SetOutput(nullptr);
  return out.str();
}

// app (not runnable) with the groups "Management Commands:", "Core
// Commands:" and an empty one, added in that order; children in both, a
// hidden one, and two in no group.
class GroupsTest : public ::testing::Test {
 protected:
  GroupsTest() {
    app.Use = "app";
    // No child is put in "none", so its title must not show up in a usage text: GroupedCommands
    // drops a block without commands.
    app.AddGroup({{"mgmt", "Management Commands:"},
                  {"core", "Core Commands:"},
                  {"none", "Nothing here:"}});
    struct Child {
      Command* cmd;
      const char* use;
      const char* group;
    };
    // Within a group the children stand out of alphabetical order, run before build and version
    // before completion, so the expected texts also show that the listing is sorted by name.
    const Child kChildren[] = {
        {&run, "run", "core"},     {&build, "build", "core"},
        {&image, "image", "mgmt"}, {&secret, "secret", "mgmt"},
        {&version, "version", ""}, {&completion, "completion", ""}};
    for (const Child& c : kChildren) {
      c.cmd->Use = c.use;
      c.cmd->Short = std::string("The ") + c.use + " command";
      c.cmd->GroupID = c.group;
      c.cmd->Run = &Nothing;
      app.AddCommand(c.cmd);
    }
    // The ID "mgmt" is a defined one, so dispatch accepts the command; being hidden is what keeps
    // it out of the Management block.
    secret.Hidden = true;
  }
  Command app, run, build, image, secret, version, completion;
};

// Blocks follow the order of AddGroup, so mgmt comes first although core's children were added
// before image. The help command has no group ID and lands in the last block. Names are padded to
// 11 and followed by one space: "image" gets 6 + 1 spaces.
TEST_F(GroupsTest, OneBlockPerGroupInOrderThenTheRest) {
  EXPECT_EQ(Output(app, {}), R"(Usage:
  app [command]

Management Commands:
  image       The image command

Core Commands:
  build       The build command
  run         The run command

Additional Commands:
  completion  The completion command
  help        Help about any command
  version     The version command

Flags:
  -h, --help   help for app

Use "app [command] --help" for more information about a command.
)");
}

// The ID is set before the default help command exists. It is kept in the parent and copied when
// dispatch creates the command, which moves help out of the additional block.
TEST_F(GroupsTest, TheHelpCommandInAGroup) {
  app.SetHelpCommandGroupID("mgmt");
  const std::string usage = Output(app, {"--help"});
  EXPECT_NE(usage.find(R"(Management Commands:
  help        Help about any command
  image       The image command

Core Commands:)"),
            std::string::npos)
      << usage;
  EXPECT_NE(usage.find(R"(Additional Commands:
  completion  The completion command
  version     The version command

Flags:)"),
            std::string::npos)
      << usage;
}

TEST_F(GroupsTest, OnlyGroupedChildrenLeaveNoAdditionalBlock) {
  app.SetHelpCommandGroupID("core");
  version.GroupID = "core";
  completion.GroupID = "core";
  // UsageString does not dispatch, so the help command has to be added by hand to be counted
  // below.
  app.InitDefaultHelpCmd();
  const std::string usage = app.UsageString();
  EXPECT_EQ(usage.find("Additional Commands:"), std::string::npos) << usage;
  // Two blocks: Management with image, and Core with build, completion, help, run and version. The
  // empty group and the empty rest are both left out.
  ASSERT_EQ(app.GroupedCommands().size(), 2u);
  EXPECT_EQ(app.GroupedCommands()[1].Commands.size(), 5u);
}

// The grouped text is rendered without the template engine while the
// default template is in use; the same template text given to the engine
// must print the same.
TEST_F(GroupsTest, DirectRenderingMatchesTheEngine) {
  app.SetHelpCommandGroupID("core");
  app.InitDefaultHelpCmd();
  const std::string direct = app.UsageString();
  // Once the command has a template of its own, even one equal to the default, the direct path is
  // closed and the engine renders it.
  app.SetUsageTemplate(app.UsageTemplate());
  EXPECT_EQ(app.UsageString(), direct);
  // Makes sure the texts compared hold a group block at all; two texts that both lacked it would
  // be equal too.
  EXPECT_NE(direct.find("Core Commands:\n  build "), std::string::npos);
}

TEST_F(GroupsTest, CommandsWithoutGroupsKeepTheDefaultTemplate) {
  Command plain;
  const std::string defaultTemplate = plain.UsageTemplate();
  // Only the grouped default has a title placeholder. Which default applies depends on the
  // command's own groups, so run gets the plain one although its parent app has groups.
  EXPECT_EQ(defaultTemplate.find("{{.Title}}"), std::string::npos);
  EXPECT_NE(app.UsageTemplate(), defaultTemplate);
  EXPECT_EQ(run.UsageTemplate(), defaultTemplate);
  // A template of its own or an ancestor's wins over both defaults.
  app.SetUsageTemplate("custom\n");
  EXPECT_EQ(app.UsageTemplate(), "custom\n");
  EXPECT_EQ(run.UsageTemplate(), "custom\n");
}

TEST_F(GroupsTest, ContainsGroupAndGroups) {
  EXPECT_TRUE(app.ContainsGroup("core"));
  // The lookup goes by ID; a title does not match.
  EXPECT_FALSE(app.ContainsGroup("Core Commands:"));
  ASSERT_EQ(app.Groups().size(), 3u);
  EXPECT_EQ(app.Groups()[0].ID, "mgmt");
  EXPECT_EQ(app.Groups()[0].Title, "Management Commands:");
}

TEST_F(GroupsTest, AnUndefinedGroupIDThrowsAtDispatch) {
  struct Case {
    Command* cmd;
    const char* id;
    Args args;
    const char* message;
  };
  // A grandchild of app: "core" is defined on app but not on run, and a group ID must be known to
  // the direct parent.
  Command deep;
  deep.Use = "deep";
  deep.Run = &Nothing;
  run.AddCommand(&deep);
  // In the first case the bad ID is on build while run is dispatched. It is still found, because
  // the fixture's AddGroup switched on the check of the whole tree.
  const Case kCases[] = {
      {&build,
       "extra",
       {"run"},
       "group id 'extra' is not defined for subcommand 'app build'"},
      // run has no groups at all.
      {&deep,
       "core",
       {"run", "deep"},
       "group id 'core' is not defined for subcommand 'app run deep'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    const std::string saved = c.cmd->GroupID;
    c.cmd->GroupID = c.id;
    app.SetArgs(c.args);
    try {
      (void)app.ExecuteC();
      ADD_FAILURE() << "no ProgrammingError";
    } catch (const ProgrammingError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // Puts the ID back so that the next case fails for its own command and not for this one.
    c.cmd->GroupID = saved;
  }
  // The help command's ID passes the same check as that of other children once it is attached.
  app.SetHelpCommandGroupID("extra");
  app.SetArgs({"run"});
  EXPECT_THROW((void)app.ExecuteC(), ProgrammingError);
}

}  // namespace
}  // namespace tavrik
