// Children that their parent owns: trees built in helper functions.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tavrik/command/command.h"

namespace tavrik {
namespace {

using Args = std::vector<std::string>;

// Helpers that build parts of a tree and return: every command they make is
// owned by the parent it is added to. Under AddressSanitizer a command that
// died with its helper's frame would fail the tests below.
void AddNoteCommands(Command& notes, std::string& log) {
  Command& add = notes.AddCommand("add TITLE");
  add.Short = "Add a note";
  add.Args = ExactArgs(1);
  add.Flags().String("tag", "", "tag of the note");
  add.Run = [&log](Command& cmd, const Args& args) {
    log += "add " + args[0] + " " + cmd.Flags().GetString("tag").value + "\n";
  };

  auto rm = std::make_unique<Command>();
  rm->Use = "rm ID";
  rm->Short = "Remove a note";
  rm->Run = [&log](Command&, const Args& args) {
    log += "rm " + args[0] + "\n";
  };
  Command& added = notes.AddCommand(std::move(rm));
  EXPECT_EQ(added.Parent(), &notes);
}

void AddTagCommands(Command& notes, std::string& log) {
  Command& tag = notes.AddCommand("tag");
  tag.Short = "Manage tags";
  tag.AddCommand("list").Run = [&log](Command& cmd, const Args&) {
    log += cmd.CommandPath() + "\n";
  };
}

TEST(OwnedChildrenTest, ATreeBuiltByHelperFunctionsRuns) {
  Command notes;
  notes.Use = "notes";
  std::string log;
  AddNoteCommands(notes, log);
  AddTagCommands(notes, log);

  for (const Args& args : {Args{"add", "milk", "--tag", "shop"},
                           Args{"rm", "3"}, Args{"tag", "list"}}) {
    notes.SetArgs(args);
    EXPECT_FALSE(notes.Execute());
  }
  EXPECT_EQ(log, "add milk shop\nrm 3\nnotes tag list\n");

  std::ostringstream out;
  notes.SetOutput(&out);
  notes.SetArgs({"--help"});
  EXPECT_FALSE(notes.Execute());
  EXPECT_EQ(out.str(), R"(Usage:
  notes [command]

Available Commands:
  add         Add a note
  help        Help about any command
  rm          Remove a note
  tag         Manage tags

Flags:
  -h, --help   help for notes

Use "notes [command] --help" for more information about a command.
)");
}

// The parent keeps an owned child alive until the parent itself goes, even
// when the child left the tree.
TEST(OwnedChildrenTest, TheParentOwnsTheChildUntilItIsDestroyed) {
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  {
    Command root;
    root.Use = "root";
    Command& child = root.AddCommand("child");
    child.Run = [alive](Command&, const Args&) { ++*alive; };
    alive.reset();
    root.RemoveCommand(&child);
    EXPECT_EQ(child.Parent(), nullptr);
    EXPECT_TRUE(root.Commands().empty());
    child.Run(child, {});
    EXPECT_EQ(*watch.lock(), 1);
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
}

TEST(OwnedChildrenTest, NullThrows) {
  Command root;
  EXPECT_THROW(root.AddCommand(std::unique_ptr<Command>()), ProgrammingError);
  EXPECT_TRUE(root.Commands().empty());
}

}  // namespace
}  // namespace tavrik
