/*
 * Exercises a command tree from the outside: building and ordering it, choosing the command for a
 * list of words, running its hooks, and printing errors, help and version text. Dispatch drives
 * one run with all output caught in a string, and the DispatchTest fixture supplies a root with
 * one child that records its arguments. Commands link to each other by pointer, so tests compare
 * addresses to tell which one was selected. Settings, process arguments and the standard stream
 * buffers are shared by the whole process, so a test that changes them puts them back. Flag values
 * outlive a run, which matters wherever one tree is dispatched twice.
 */
#include "tavrik/command/command.h"

#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tavrik/base/process_args.h"
#include "tavrik/command/settings.h"

namespace tavrik {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Args = std::vector<std::string>;

// Restores the framework-wide settings a test changes.
class SettingsRestorer {
 public:
  // Takes its copy on construction, so the object has to be created before the test changes a
  // setting.
  SettingsRestorer() : saved_(Settings()) {}
  // Being a destructor, this also runs when a failed ASSERT leaves the test early, so the change
  // can't leak into later tests.
  ~SettingsRestorer() { Settings() = saved_; }

 private:
  // Held by value: a reference would follow the changes and there would be nothing to restore.
  FrameworkSettings saved_;
};

// What one run leaves behind. The command pointer is borrowed from the tree and is good only while
// the test's commands live; it is filled in for failed runs too, so a test can check who reported
// the error.
struct Outcome {
  std::string output;
  Command* command;
  Error error;
};

// Dispatches `args` from `root` with all output captured.
Outcome Dispatch(Command& root, Args args) {
  // One stream receives what would go to stdout and to stderr, so the string keeps the order in
  // which messages were written.
  std::ostringstream out;
  root.SetOutput(&out);
  // A list set here counts even when it is empty, so Dispatch(root, {}) does not fall back on the
  // arguments of the test program.
  root.SetArgs(std::move(args));
  auto [cmd, err] = root.ExecuteC();
  // The stream is a local of this function; the root must let go of it before the return, or a
  // later print on the tree would write to a destroyed object.
  root.SetOutput(nullptr);
  return {out.str(), cmd, err};
}

// Builds a hook that logs one word and can't fail. The log is captured by reference and must
// outlive every call of the hook, while the word is copied, so a literal or temporary will do.
Command::RunFunc Record(std::vector<std::string>& log, std::string what) {
  return [&log, what](Command&, const Args&) { log.push_back(what); };
}

// The counterpart for hooks that return an error. A default Error means success, so callers pass a
// result only to make that hook fail. The word is logged before the return, so a failing hook
// still shows up in the log.
Command::RunEFunc RecordE(std::vector<std::string>& log, std::string what,
                          Error result = {}) {
  return [&log, what, result](Command&, const Args&) {
    log.push_back(what);
    return result;
  };
}

TEST(CommandTreeTest, AddingACommandToItselfThrowsAfterEarlierOnesWereAdded) {
  Command root, a;
  root.Use = "root";
  a.Use = "a";
  try {
    // Arguments are handled from left to right and each is checked just before it is linked: a is
    // attached, then root meets itself and the call throws. Nothing is rolled back, so a stays a
    // child.
    root.AddCommand(&a, &root);
    FAIL() << "no ProgrammingError";
  } catch (const ProgrammingError& e) {
    EXPECT_STREQ(e.what(), "Command can't be a child of itself");
  }
  ASSERT_THAT(root.Commands(), ElementsAre(&a));
  EXPECT_EQ(a.Parent(), &root);
}

TEST(CommandTreeTest,
     CommandsSortsByNameAndRemoveKeepsOrderAndRecomputesPaddings) {
  Command root, zeta, alpha, longest;
  root.Use = "root";
  zeta.Use = "zeta";
  alpha.Use = "alpha [x]";
  longest.Use = "averyverylongname";
  // Added out of order on purpose. Sorting looks at the name alone, so "alpha [x]" sorts as
  // "alpha", ahead of "averyverylongname" because l comes before v.
  root.AddCommand(&zeta, &longest, &alpha);
  EXPECT_THAT(root.Commands(), ElementsAre(&alpha, &longest, &zeta));
  // The padding is the length of the longest sibling name: "averyverylongname" has 17 characters.
  EXPECT_EQ(alpha.NamePadding(), 17);

  Command stranger;
  // The second argument was never added; removing it changes nothing and raises no error.
  root.RemoveCommand(&longest, &stranger);
  EXPECT_THAT(root.Commands(), ElementsAre(&alpha, &zeta));
  EXPECT_EQ(longest.Parent(), nullptr);
  // The longest name left is "alpha" with 5 characters and the longest path "root alpha" with 10,
  // so both paddings fall back to their lower limit of 11.
  EXPECT_EQ(alpha.NamePadding(), 11);
  EXPECT_EQ(alpha.CommandPathPadding(), 11);
}

TEST(CommandTreeTest, SortingCanBeTurnedOff) {
  // Must come before the assignment below. With sorting off, Commands() gives the order of adding,
  // and that would upset later tests in this process.
  SettingsRestorer restore;
  Settings().EnableCommandSorting = false;
  Command root, b, a;
  b.Use = "b";
  a.Use = "a";
  root.AddCommand(&b, &a);
  EXPECT_THAT(root.Commands(), ElementsAre(&b, &a));
}

TEST(CommandTreeTest, ResetCommandsClearsOwnLinksOnly) {
  Command root, mid, leaf;
  root.AddCommand(&mid);
  mid.AddCommand(&leaf);
  // Cuts mid's link to its parent and empties its child list, but does not visit the children:
  // leaf goes on naming mid as its parent.
  mid.ResetCommands();
  EXPECT_FALSE(mid.HasParent());
  EXPECT_FALSE(mid.HasSubCommands());
  EXPECT_EQ(leaf.Parent(), &mid);
}

TEST(CommandTreeTest, RootAndVisitParents) {
  Command root, mid, leaf;
  root.Use = "root";
  mid.Use = "mid";
  root.AddCommand(&mid);
  mid.AddCommand(&leaf);
  EXPECT_EQ(leaf.Root(), &root);
  std::vector<std::string> seen;
  // The walk begins at the parent and ends at the root, leaving out the command it was called on.
  // That is why the unnamed leaf adds no empty string here, and why the walk from the root below
  // visits nobody.
  leaf.VisitParents([&](Command& c) { seen.push_back(c.Name()); });
  EXPECT_THAT(seen, ElementsAre("mid", "root"));
  seen.clear();
  root.VisitParents([&](Command& c) { seen.push_back(c.Name()); });
  EXPECT_THAT(seen, IsEmpty());
}

TEST(CommandNamesTest, NamesPathsAndUseLines) {
  Command root, sub;
  root.Use = "prog";
  sub.Use = "sub\targ [more]";
  sub.Aliases = {"s", "su"};
  root.AddCommand(&sub);
  EXPECT_EQ(sub.Name(), "sub\targ");  // only a blank separates the name
  EXPECT_EQ(sub.NameAndAliases(), "sub\targ, s, su");
  EXPECT_TRUE(sub.HasAlias("su"));
  // The name is not an alias of itself; HasAlias answers from Aliases alone.
  EXPECT_FALSE(sub.HasAlias("sub"));
  EXPECT_EQ(sub.CommandPath(), "prog sub\targ");

  EXPECT_EQ(sub.UseLine(), "prog sub\targ [more]");  // no flags yet
  // Having a flag is what makes UseLine append "[flags]".
  sub.Flags().Bool("verbose", false, "");
  EXPECT_EQ(sub.UseLine(), "prog sub\targ [more] [flags]");
  // The marker already stands in Use, so it is not appended a second time; its place in the middle
  // is kept.
  sub.Use = "sub [flags] x";
  EXPECT_EQ(sub.UseLine(), "prog sub [flags] x");
  sub.Use = "sub";
  // The flag defined above still exists; this switch alone keeps the marker out of the line.
  sub.DisableFlagsInUseLine = true;
  EXPECT_EQ(sub.UseLine(), "prog sub");
}

TEST(CommandQueriesTest, AvailabilityAndHelpTopics) {
  Command root, runnable, topic, hidden, deprecated, group, groupChild;
  // An empty body is enough, since a command counts as runnable when a hook is set, whatever the
  // hook does.
  auto run = [](Command&, const Args&) {};
  runnable.Run = run;
  hidden.Run = run;
  hidden.Hidden = true;
  deprecated.Run = run;
  deprecated.Deprecated = "gone";
  groupChild.Run = run;
  group.AddCommand(&groupChild);
  root.AddCommand(&runnable, &topic, &hidden, &deprecated, &group);

  EXPECT_TRUE(runnable.IsAvailableCommand());
  EXPECT_FALSE(topic.IsAvailableCommand());
  EXPECT_FALSE(hidden.IsAvailableCommand());
  EXPECT_FALSE(deprecated.IsAvailableCommand());
  // The group has no Run of its own and is available only through groupChild, which can run.
  EXPECT_TRUE(group.IsAvailableCommand());

  // With neither a Run nor children, topic has nothing but its help text to offer, which is what
  // makes it a help topic.
  EXPECT_TRUE(topic.IsAdditionalHelpTopicCommand());
  EXPECT_FALSE(runnable.IsAdditionalHelpTopicCommand());
  EXPECT_FALSE(hidden.IsAdditionalHelpTopicCommand());
  EXPECT_FALSE(group.IsAdditionalHelpTopicCommand());
  EXPECT_TRUE(root.HasHelpSubCommands());
  EXPECT_TRUE(root.HasAvailableSubCommands());

  root.InitDefaultHelpCmd();
  // The other children have no Use, so their names are empty and sort before "help", which puts
  // the help command last.
  Command* help = root.Commands().back();
  EXPECT_EQ(help->Name(), "help");
  EXPECT_TRUE(help->Runnable());
  // Help can run and yet is not reported as available, so code that lists commands has to let it
  // in separately, as the completion of subcommands does.
  EXPECT_FALSE(help->IsAvailableCommand());
}

// Gives each test its own "prog" root with a runnable "child". GoogleTest builds a new fixture
// object for each test, so flags, hooks and recorded arguments never pass from one test to the
// next.
class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() {
    root.Use = "prog";
    child.Use = "child";
    child.Run = [this](Command&, const Args& args) { childArgs = args; };
    root.AddCommand(&child);
  }
  SettingsRestorer restore;
  Command root, child;
  // A marker instead of an empty list, because a run without arguments records an empty list. It
  // lets a test tell "ran with nothing" from "did not run".
  Args childArgs{"<not run>"};
};

TEST_F(DispatchTest, HooksRunInTheirFixedOrder) {
  std::vector<std::string> log;
  OnInitialize([&log] { log.push_back("init1"); },
               [&log] { log.push_back("init2"); });
  // The check runs after the initializers and before the hooks, and sees only the words left once
  // "child" is taken out: "a" and "b", hence "args:2".
  child.Args = [&log](Command&, const Args& args) {
    log.push_back("args:" + std::to_string(args.size()));
    return Error();
  };
  root.PersistentPreRun = Record(log, "root-ppre");
  // Only the nearest persistent hook runs, so the child's hides "root-ppre". After the run the
  // child has no persistent hook of its own, and so "root-ppost" is reached.
  child.PersistentPreRun = Record(log, "child-ppre-plain");
  // Where both forms of a hook are set, the one that returns an error is called and the plain one
  // is skipped. The same goes for PreRun and Run below.
  child.PersistentPreRunE = RecordE(log, "child-ppre");
  child.PreRun = Record(log, "pre-plain");
  child.PreRunE = RecordE(log, "pre");
  child.Run = Record(log, "run-plain");
  child.RunE = RecordE(log, "run");
  child.PostRun = Record(log, "post");
  root.PersistentPostRun = Record(log, "root-ppost");

  Outcome o = Dispatch(root, {"child", "a", "b"});
  EXPECT_FALSE(o.error);
  EXPECT_EQ(o.command, &child);
  EXPECT_EQ(o.output, "");
  EXPECT_THAT(log, ElementsAre("init1", "init2", "args:2", "child-ppre", "pre",
                               "run", "post", "root-ppost"));
}

TEST_F(DispatchTest, NearestPersistentHookRunsWithTheExecutingCommand) {
  Command* seen = nullptr;
  // The hook belongs to the root but is handed the command being executed, so a shared hook can
  // tell which command it is running for.
  root.PersistentPreRun = [&seen](Command& c, const Args&) { seen = &c; };
  Outcome o = Dispatch(root, {"child"});
  EXPECT_FALSE(o.error);
  EXPECT_EQ(seen, &child);
}

TEST_F(DispatchTest, ErrorFromAHookStopsLaterOnesAndPrintsUsage) {
  std::vector<std::string> log;
  // Leaves Run as the form that would be called, so its absence from the log shows that the error
  // from PreRunE stopped the run.
  child.RunE = nullptr;
  child.PreRunE = RecordE(log, "pre", Error("boom"));
  child.Run = Record(log, "run");
  child.PersistentPostRun = Record(log, "ppost");
  Outcome o = Dispatch(root, {"child"});
  EXPECT_EQ(o.error.Message(), "boom");
  EXPECT_THAT(log, ElementsAre("pre"));
  // The usage shown is that of the command that failed, not of the root, and one more newline
  // follows it.
  EXPECT_EQ(o.output, "Error: boom\n" + child.UsageString() + "\n");
}

TEST(DispatchStagesTest, AnErrorStopsTheStagesAfterIt) {
  // The stages in execution order; "required" is the required-flag check.
  const std::vector<std::string> kStages = {"args", "ppre", "pre",  "required",
                                            "run",  "post", "ppost"};
  // Each pass lets one stage fail in a new tree, so that neither a flag value nor a hook from the
  // previous pass can influence it.
  for (const std::string& failing : kStages) {
    SCOPED_TRACE(failing);
    Command root, child;
    root.Use = "prog";
    child.Use = "child";
    root.AddCommand(&child);
    std::vector<std::string> log;
    // The name is copied because the parameter ends with this call; log and failing are captured
    // by reference and stay alive for the whole Dispatch below.
    auto stage = [&log, &failing](std::string name) -> Command::RunEFunc {
      return [&log, &failing, name](Command&, const Args&) {
        log.push_back(name);
        return name == failing ? Error("fail at " + name) : Error();
      };
    };
    child.Args = stage("args");
    root.PersistentPreRunE = stage("ppre");  // the ancestor's hooks run too
    child.PreRunE = stage("pre");
    child.RunE = stage("run");
    child.PostRunE = stage("post");
    root.PersistentPostRunE = stage("ppost");
    child.Flags().String("need", "", "");
    // An Error tests true when it holds a failure, so ASSERT_FALSE here means that the marking
    // succeeded.
    ASSERT_FALSE(child.MarkFlagRequired("need"));

    // The flag is left out only when the required-flag check is the stage meant to fail; in the
    // other passes it is given, so the check lets the run through.
    Outcome o =
        Dispatch(root, failing == "required" ? Args{"child"}
                                             : Args{"child", "--need", "v"});
    // Expects every stage up to and including the failing one. The flag check has no hook and logs
    // nothing, so "required" and "pre" both give args, ppre, pre, and only the message below tells
    // them apart.
    std::vector<std::string> want;
    for (const std::string& s : kStages) {
      if (s != "required") want.push_back(s);
      if (s == failing) break;
    }
    EXPECT_EQ(log, want);
    const std::string message = failing == "required"
                                    ? "required flag(s) \"need\" not set"
                                    : "fail at " + failing;
    EXPECT_EQ(o.error.Message(), message);
    EXPECT_EQ(o.command, &child);
    EXPECT_EQ(o.output,
              "Error: " + message + "\n" + child.UsageString() + "\n");
  }
}

TEST_F(DispatchTest, RootWithoutChildrenTakesEveryWordAsArgument) {
  Command lone;
  lone.Use = "lone";
  Args got;
  lone.Run = [&got](Command&, const Args& args) { got = args; };
  // No word can name a child here, so "foo" and "bar" are plain arguments. On the fixture's root,
  // which has a child, "foo" would be an unknown command.
  Outcome o = Dispatch(lone, {"foo", "bar"});
  EXPECT_FALSE(o.error);
  EXPECT_THAT(got, ElementsAre("foo", "bar"));
  EXPECT_FALSE(lone.HasSubCommands());  // no help command was added
}

TEST_F(DispatchTest, UnknownCommandAtTheRoot) {
  // A root with children insists that the first word names one of them. As no command was
  // selected, the root is returned and a one-line hint is printed in place of the full usage.
  Outcome o = Dispatch(root, {"foo"});
  EXPECT_EQ(o.command, &root);
  EXPECT_EQ(o.error.Message(), "unknown command \"foo\" for \"prog\"");
  EXPECT_EQ(o.output,
            "Error: unknown command \"foo\" for \"prog\"\n"
            "Run 'prog --help' for usage.\n");
}

TEST_F(DispatchTest, UnknownCommandCarriesSuggestions) {
  // The misspelling differs from "child" in two letters that changed places, near enough to be
  // suggested.
  Outcome o = Dispatch(root, {"chlid"});
  EXPECT_EQ(o.output,
            "Error: unknown command \"chlid\" for \"prog\"\n\nDid you mean "
            "this?\n\tchild\n\n"
            "Run 'prog --help' for usage.\n");
  // The switch is read at each dispatch, so it takes effect on a tree that has already run.
  root.DisableSuggestions = true;
  o = Dispatch(root, {"chlid"});
  EXPECT_EQ(o.error.Message(), "unknown command \"chlid\" for \"prog\"");
}

TEST_F(DispatchTest, SubcommandWithChildrenAcceptsUnknownWords) {
  Command grandchild;
  grandchild.Use = "gc";
  child.AddCommand(&grandchild);
  // Only the root refuses unknown words. The child has a subcommand, yet "nosuch" matches none and
  // is passed to the child's Run as an argument.
  Outcome o = Dispatch(root, {"child", "nosuch"});
  EXPECT_FALSE(o.error);
  EXPECT_THAT(childArgs, ElementsAre("nosuch"));
}

TEST_F(DispatchTest, NonRunnableCommandAndFlagsForHelpShowHelpWithoutError) {
  Command group, leaf;
  group.Use = "group";
  group.Short = "A group";
  leaf.Use = "leaf";
  leaf.Run = [](Command&, const Args&) {};
  group.AddCommand(&leaf);
  root.AddCommand(&group);

  struct Case {
    Args args;
    Command* cmd;
  };
  // The group can't run, so naming it shows its help as if it had been asked for; the child can
  // run, and the help flag must stop it before its Run.
  for (const Case& c : {Case{{"group"}, &group}, Case{{"child", "-h"}, &child},
                        Case{{"child", "--help"}, &child}}) {
    SCOPED_TRACE(c.args.back());
    // Resets the marker, so that a run in one case can't hide or imitate a run in the next.
    childArgs = {"<not run>"};
    Outcome o = Dispatch(root, c.args);
    EXPECT_FALSE(o.error);
    EXPECT_EQ(o.command, c.cmd);
    // Help starts with the Short text when there is one. The child has none, so its help begins
    // directly with the usage.
    EXPECT_THAT(o.output,
                ::testing::StartsWith(c.cmd == &group ? "A group\n\nUsage:"
                                                      : "Usage:"));
    EXPECT_THAT(childArgs, ElementsAre("<not run>"));
  }
}

TEST_F(DispatchTest, VersionFlagPrintsVersionAndHelpWins) {
  root.Version = "1.2";
  // Makes the root runnable, so the unchanged marker shows that the version is printed instead of
  // running the command. It is also why the usage below reads "prog [flags]".
  root.Run = [this](Command&, const Args&) { childArgs = {"root ran"}; };
  Outcome o = Dispatch(root, {"--version"});
  EXPECT_FALSE(o.error);
  EXPECT_EQ(o.output, "prog version 1.2\n");
  EXPECT_THAT(childArgs, ElementsAre("<not run>"));

  // Both flags are set here, and the help request is answered first, so no version line appears.
  o = Dispatch(root, {"--version", "--help"});
  EXPECT_FALSE(o.error);
  EXPECT_THAT(o.output, ::testing::StartsWith("Usage:\n  prog [flags]\n"));
}

TEST_F(DispatchTest, FlagWordsAndTheirValuesAreSkippedDuringTheSearch) {
  // The returned pointer leads to the flag's own storage, so it shows the new value after each
  // parse.
  std::string* name = root.PersistentFlags().String("name", "", "a name");
  std::string rootSaw;
  root.Run = [&](Command&, const Args&) { rootSaw = *name; };

  // The flag is not a boolean, so "x" is taken as its value and "child" is the first word that can
  // name a command.
  Outcome o = Dispatch(root, {"--name", "x", "child"});
  EXPECT_EQ(o.command, &child);
  EXPECT_EQ(*name, "x");

  // Now "child" itself is the value of the flag. No command word remains and the root runs, seeing
  // "child" in the flag.
  o = Dispatch(root, {"--name", "child"});
  EXPECT_EQ(o.command, &root);
  EXPECT_FALSE(o.error);
  EXPECT_EQ(rootSaw, "child");

  // "--" names no flag, so it takes the following word as its value.
  o = Dispatch(root, {"--", "child"});
  EXPECT_EQ(o.command, &root);
}

TEST_F(DispatchTest, BooleanFlagsDoNotTakeTheNextWord) {
  // A boolean can stand alone, so the word after it is still looked at as a command name. Both
  // spellings have to be recognised on the root before the child is known.
  root.PersistentFlags().BoolP("verbose", "v", false, "");
  for (const Args& args : {Args{"--verbose", "child"}, Args{"-v", "child"}}) {
    SCOPED_TRACE(args[0]);
    Outcome o = Dispatch(root, args);
    EXPECT_EQ(o.command, &child);
    EXPECT_FALSE(o.error);
  }
}

TEST_F(DispatchTest,
       FindRemovesTheFirstOccurrenceOfTheCommandWordAndKeepsTheInput) {
  // The word occurs twice: the first selects the command and the second is an argument for it.
  // Removing every match would lose that argument.
  const Args input = {"child", "x", "child"};
  auto [cmd, rest, err] = root.Find(input);
  EXPECT_EQ(cmd, &child);
  EXPECT_FALSE(err);
  EXPECT_THAT(rest, ElementsAre("x", "child"));
  EXPECT_THAT(input, ElementsAre("child", "x", "child"));
}

// Children are found by a scan, or through an index when there are many;
// Use and Aliases edited after adding, and children sharing a name, still
// decide as the stored order does.
TEST(FindTest, EditedNamesAndSharedNamesAfterAdding) {
  // The same expectations have to hold with 3 children and with 33, whichever way the lookup goes.
  for (int fillers : {0, 30}) {
    SCOPED_TRACE(fillers);
    Command root, a, b, c;
    // Sized once and never grown: children are linked by address, and a reallocation would move
    // them.
    std::vector<Command> filler(static_cast<std::size_t>(fillers));
    root.Use = "prog";
    a.Use = "alpha";
    b.Use = "beta";
    b.Aliases = {"b"};
    c.Use = "beta";
    for (Command* x : {&a, &b, &c}) x->Run = [](Command&, const Args&) {};
    for (std::size_t i = 0; i < filler.size(); ++i) {
      filler[i].Use = "filler" + std::to_string(i);
      root.AddCommand(&filler[i]);
    }
    root.AddCommand(&a, &b, &c);
    // Both b and c are called "beta"; b was added first, so it wins.
    EXPECT_EQ(root.Find({"beta"}).command, &b);
    EXPECT_EQ(root.Find({"b"}).command, &b);
    // From here on, names remembered at the time of adding would be out of date: "gamma" must be
    // found and "alpha" must not. A word that matches no child leaves Find at the root.
    a.Use = "gamma [x]";
    b.Aliases = {"bb"};
    EXPECT_EQ(root.Find({"gamma"}).command, &a);
    EXPECT_EQ(root.Find({"alpha"}).command, &root);
    EXPECT_EQ(root.Find({"bb"}).command, &b);
    EXPECT_EQ(root.Find({"b"}).command, &root);
    // When b gives up the shared name, the next child that has it must come to light, so an index
    // may not forget c.
    b.Use = "delta";
    EXPECT_EQ(root.Find({"beta"}).command, &c);
    EXPECT_EQ(root.Find({"delta"}).command, &b);
  }
}

// Dispatch re-attaches the help command without recomputing the children's
// widths at once; the paddings read afterwards are still recomputed.
TEST(FindTest, PaddingsFollowEditedUseAfterDispatch) {
  Command root, child;
  root.Use = "prog";
  child.Use = "a-rather-long-child-name";
  child.Run = [](Command&, const Args&) {};
  root.AddCommand(&child);
  std::ostringstream out;
  root.SetOutput(&out);
  root.SetArgs({"a-rather-long-child-name"});
  EXPECT_FALSE(root.Execute());
  // The length of "a-rather-long-child-name", which is above the lower limit of 11.
  EXPECT_EQ(child.NamePadding(), 24);
  child.Use = "short";
  root.SetArgs({"short"});
  EXPECT_FALSE(root.Execute());
  // Neither "short" nor "help" reaches the limit of 11, so a remembered 24 would show up here.
  EXPECT_EQ(child.NamePadding(), 11);
  // The order follows the edited name too: "help" sorts before "short".
  EXPECT_EQ(root.Commands().back()->Name(), "short");
}

TEST_F(DispatchTest, PrefixMatchingAndCalledAs) {
  Command check;
  check.Use = "check";
  check.Aliases = {"verify"};
  check.Run = [](Command&, const Args&) {};
  root.AddCommand(&check);

  Outcome o = Dispatch(root, {"verify"});
  EXPECT_EQ(o.command, &check);
  // An alias is reported as it was typed, not replaced by the name "check".
  EXPECT_EQ(check.CalledAs(), "verify");

  o = Dispatch(root, {"chi"});  // no prefix matching by default
  EXPECT_EQ(o.command, &root);
  EXPECT_TRUE(o.error);

  Settings().EnablePrefixMatching = true;
  // Of the two children only "child" begins with "chi". The line after next shows that CalledAs
  // gives the full name and not the shortened word.
  o = Dispatch(root, {"chi"});
  EXPECT_EQ(o.command, &child);
  EXPECT_EQ(child.CalledAs(), "child");
  // Prefixes are tried on aliases as well: "ver" leads to "verify", and that alias in full is what
  // CalledAs returns.
  o = Dispatch(root, {"ver"});
  EXPECT_EQ(o.command, &check);
  EXPECT_EQ(check.CalledAs(), "verify");
  o = Dispatch(root, {"ch"});  // ambiguous
  EXPECT_EQ(o.command, &root);
  EXPECT_TRUE(o.error);
}

TEST_F(DispatchTest, WithPrefixMatchingAnExactNameWinsOverAnEarlierCandidate) {
  Settings().EnablePrefixMatching = true;
  Command chi;
  chi.Use = "chi";
  chi.Run = [](Command&, const Args&) {};
  root.AddCommand(&chi);
  // Called for its effect on the stored order: it sorts the children, so the exact name "chi" is
  // met before "child".
  root.Commands();  // name order: chi, child, help
  struct Case {
    std::string word;
    Command* want;
  };
  // An exact name wins, "chil" fits only one child, and "c" fits both, so nothing is selected and
  // the search stays at the root.
  for (const Case& c :
       {Case{"chi", &chi}, Case{"chil", &child}, Case{"c", &root}}) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Dispatch(root, {c.word}).command, c.want);
  }
  // With child stored first, "chi" is a candidate for it before the exact
  // match comes.
  root.RemoveCommand(&chi);
  root.AddCommand(&chi);
  EXPECT_EQ(Dispatch(root, {"chi"}).command, &chi);
}

TEST_F(DispatchTest, RootIsCalledAsItsName) {
  root.Run = [](Command&, const Args&) {};
  // The root is not named by any argument, so its own name serves as the word it was called by.
  EXPECT_FALSE(Dispatch(root, {}).error);
  EXPECT_EQ(root.CalledAs(), "prog");
}

TEST_F(DispatchTest, CalledAsIsEmptyUntilTheCommandRuns) {
  EXPECT_EQ(child.CalledAs(), "");
  EXPECT_FALSE(Dispatch(root, {"child"}).error);
  EXPECT_EQ(child.CalledAs(), "child");
}

TEST_F(DispatchTest, SilencingOnTheRootCoversTheTreeOnASubcommandOnlyItself) {
  child.RunE = [](Command&, const Args&) { return Error("failed"); };
  Command other;
  other.Use = "other";
  other.RunE = [](Command&, const Args&) { return Error("failed"); };
  root.AddCommand(&other);

  // Set on a subcommand, the two switches hold for its own errors only, so "other" below still
  // prints both the error and its usage.
  child.SilenceUsage = true;
  EXPECT_EQ(Dispatch(root, {"child"}).output, "Error: failed\n");
  child.SilenceErrors = true;
  EXPECT_EQ(Dispatch(root, {"child"}).output, "");
  std::string output = Dispatch(root, {"other"}).output;
  EXPECT_EQ(output, "Error: failed\n" + other.UsageString() + "\n");

  // The switches are independent: with errors silenced, the usage is still printed on its own.
  root.SilenceErrors = true;
  output = Dispatch(root, {"other"}).output;
  EXPECT_EQ(output, other.UsageString() + "\n");
  root.SilenceUsage = true;
  // Silencing affects printing alone; the error still reaches the caller.
  Outcome o = Dispatch(root, {"other"});
  EXPECT_EQ(o.output, "");
  EXPECT_EQ(o.error.Message(), "failed");
  EXPECT_EQ(Dispatch(root, {"foo"}).output, "");  // unknown command, silenced
}

TEST_F(DispatchTest, ProcessArgumentsAreUsedUnlessSetArgsWasCalled) {
  // A copy, because the list is replaced several times below.
  const std::vector<std::string> saved = ProcessArgs();
  std::ostringstream out;
  root.SetOutput(&out);
  root.Run = [this](Command&, const Args&) { childArgs = {"root ran"}; };

  // The first entry is the path of the program and is not an argument, so the child receives only
  // "p".
  SetProcessArgs(std::vector<std::string>{"/bin/prog", "child", "p"});
  EXPECT_EQ(root.ExecuteC().command, &child);
  EXPECT_THAT(childArgs, ElementsAre("p"));

  // With this program name the words after it are not used, so the root runs although "child" is
  // there.
  SetProcessArgs(std::vector<std::string>{"/tmp/tavrik.test", "child"});
  EXPECT_EQ(root.ExecuteC().command, &root);

  SetProcessArgs(std::vector<std::string>{"/bin/prog", "child"});
  // An empty list that was set explicitly still takes precedence over the process arguments.
  root.SetArgs({});
  EXPECT_EQ(root.ExecuteC().command, &root);
  // Reached whatever the outcome, since the checks above are all EXPECT and none of them leaves
  // the test early.
  SetProcessArgs(saved);
}

TEST_F(DispatchTest, ExecuteOnASubcommandRunsFromTheRoot) {
  std::ostringstream out;
  root.SetOutput(&out);
  root.SetArgs({"child", "z"});
  // The call climbs to the root and uses the root's arguments. It is the word "child" that selects
  // the command, not the object Execute was called on.
  EXPECT_FALSE(child.Execute());
  EXPECT_THAT(childArgs, ElementsAre("z"));
}

TEST_F(DispatchTest, DisableFlagParsingPassesEverythingOn) {
  // Even the help flags lose their meaning: the words reach Run unchanged and in order, and no
  // help is printed.
  child.DisableFlagParsing = true;
  Outcome o = Dispatch(root, {"child", "--foo", "-h", "x", "--help"});
  EXPECT_FALSE(o.error);
  EXPECT_EQ(o.output, "");
  EXPECT_THAT(childArgs, ElementsAre("--foo", "-h", "x", "--help"));
}

TEST_F(DispatchTest, RequiredFlags) {
  // Defined before "a", while the message lists "a" first: the names come out sorted. A default
  // value does not satisfy the requirement.
  child.Flags().String("b", "default", "");
  child.Flags().String("a", "", "");
  ASSERT_FALSE(child.MarkFlagRequired("b"));
  ASSERT_FALSE(child.MarkFlagRequired("a"));

  Outcome o = Dispatch(root, {"child"});
  EXPECT_EQ(o.error.Message(), "required flag(s) \"a\", \"b\" not set");
  EXPECT_THAT(childArgs, ElementsAre("<not run>"));
  EXPECT_THAT(o.output,
              ::testing::StartsWith(
                  "Error: required flag(s) \"a\", \"b\" not set\nUsage:"));

  // The value given for "b" equals its default. What counts is that the flag was given, not that
  // its value changed.
  o = Dispatch(root, {"child", "--a", "1", "--b", "default"});
  EXPECT_FALSE(o.error);
  EXPECT_THAT(childArgs, IsEmpty());
}

TEST_F(DispatchTest, AnnotationWithoutValuesMarksNothing) {
  child.Flags().String("a", "", "");
  // The required mark is stored as an annotation on the flag; an empty list of values under that
  // key does not make the flag required.
  ASSERT_FALSE(child.Flags().SetAnnotation(
      "a", "tavrik_annotation_bash_completion_one_required_flag", {}));
  EXPECT_FALSE(Dispatch(root, {"child"}).error);
}

TEST_F(DispatchTest, UnknownFlagPrintsTheErrorAndTheUsage) {
  Outcome o = Dispatch(root, {"child", "--bogus"});
  // The child was already selected when the parse failed, so the error belongs to it and its full
  // usage follows, unlike for an unknown command.
  EXPECT_EQ(o.command, &child);
  EXPECT_EQ(o.error.Message(), "unknown flag: --bogus");
  EXPECT_EQ(o.output,
            "Error: unknown flag: --bogus\n" + child.UsageString() + "\n");
}

TEST_F(DispatchTest, FlagErrorFuncMapsParseErrors) {
  // Set on the root but used for the child's error: the function is inherited, and it receives the
  // command whose flags failed to parse.
  root.SetFlagErrorFunc([](Command& c, Error err) {
    return Error(c.Name() + ": " + err.Message());
  });
  Outcome o = Dispatch(root, {"child", "--bogus"});
  EXPECT_EQ(o.error.Message(), "child: unknown flag: --bogus");
}

TEST_F(DispatchTest, DeprecatedCommandWarnsAndRuns) {
  // Any text here marks the command as deprecated and is printed after the fixed phrase; the run
  // itself goes on as usual.
  child.Deprecated = "use other instead";
  Outcome o = Dispatch(root, {"child", "q"});
  EXPECT_FALSE(o.error);
  EXPECT_EQ(o.output, "Command \"child\" is deprecated, use other instead\n");
  EXPECT_THAT(childArgs, ElementsAre("q"));
}

TEST_F(DispatchTest, FlagMessagesOfASuccessfulParseArePrinted) {
  child.Flags().String("old", "", "");
  ASSERT_FALSE(child.Flags().MarkDeprecated("old", "use --new"));
  Outcome o = Dispatch(root, {"child", "--old", "1"});
  EXPECT_FALSE(o.error);
  EXPECT_EQ(o.output, "Flag --old has been deprecated, use --new\n");
  // The buffer is not emptied: a second parse prints the old message too.
  o = Dispatch(root, {"child", "--old", "2"});
  EXPECT_EQ(o.output,
            "Flag --old has been deprecated, use --new\nFlag --old has been "
            "deprecated, use --new\n");
}

TEST_F(DispatchTest, NonBoolFlagForHelpIsReported) {
  // The name is already taken when the default help flag would be added, so this string flag stays
  // and reading it as a boolean fails.
  child.Flags().String("help", "", "");
  Outcome o = Dispatch(root, {"child"});
  EXPECT_EQ(o.error.Message(),
            "trying to get bool value of flag of type string");
  EXPECT_THAT(
      o.output,
      ::testing::StartsWith(
          "\"help\" flag declared as non-bool. Please correct your code\n"
          "Error: trying to get bool value of flag of type string\n"));
}

TEST_F(DispatchTest, NonBoolVersionFlagIsReported) {
  root.Version = "1.0";
  root.Run = [](Command&, const Args&) {};
  root.Flags().String("version", "", "");
  // No argument is needed to fail: the flag is read as a boolean on every run, whether it was
  // given or not.
  Outcome o = Dispatch(root, {});
  EXPECT_EQ(o.error.Message(),
            "trying to get bool value of flag of type string");
  EXPECT_THAT(
      o.output,
      ::testing::StartsWith(
          "\"version\" flag declared as non-bool. Please correct your code\n"
          "Error: trying to get bool value of flag of type string\nUsage:"));
}

TEST_F(DispatchTest, TraverseParsesTheFlagsOfEachAncestor) {
  // Makes the root parse its own flags on the way down. The flag "name" is local to the root, so
  // the child's parse would not accept it.
  root.TraverseChildren = true;
  std::string* name = root.Flags().String("name", "", "");  // local to the root
  bool* verbose = root.Flags().Bool("verbose", false, "");
  Outcome o = Dispatch(root, {"--name", "n", "--verbose", "child", "c"});
  EXPECT_FALSE(o.error);
  EXPECT_EQ(o.command, &child);
  EXPECT_EQ(*name, "n");
  EXPECT_TRUE(*verbose);
  EXPECT_THAT(childArgs, ElementsAre("c"));

  // A flag error of an ancestor is reported on the root.
  o = Dispatch(root, {"--nosuch=1", "child"});
  EXPECT_EQ(o.command, &root);
  EXPECT_EQ(o.output,
            "Error: unknown flag: --nosuch\nRun 'prog --help' for usage.\n");
}

TEST_F(DispatchTest, TraverseStopsAtAWordThatNamesNoChild) {
  // The walk ends at the first word that names no child, so the later "child" is not looked at and
  // the words come back complete.
  auto [cmd, rest, err] = root.Traverse({"word", "child"});
  EXPECT_EQ(cmd, &root);
  EXPECT_FALSE(err);
  EXPECT_THAT(rest, ElementsAre("word", "child"));

  // "-x" takes "word" as its value, so "child" is the command word and the
  // root's flags are parsed, which fails.
  auto [cmd2, rest2, err2] = root.Traverse({"-x", "word", "child"});
  // After a failed parse there is no command to return, so callers must look at the error before
  // using the pointer.
  EXPECT_EQ(cmd2, nullptr);
  EXPECT_EQ(err2.Message(), "unknown shorthand flag: 'x' in -x");
  EXPECT_THAT(rest2, ElementsAre("-x", "word", "child"));
}

TEST_F(DispatchTest, TraverseSortsWordsIntoFlagsAndCommandWords) {
  root.Flags().BoolP("verbose", "v", false, "");
  root.Flags().String("name", "", "");
  struct Case {
    Args args;
    Command* want;
    Args rest;
  };
  // Each row gives the words, the command chosen and the words left over. Flag words are consumed
  // only on the way to a child: the first row leaves just "c", while a walk that stays at the root
  // returns its words untouched.
  const Case kCases[] = {
      {{"-v", "child", "c"}, &child, {"c"}},  // a boolean takes no value
      {{"-v=true", "child"}, &child, {}},
      {{"--name", "child"}, &root, {"--name", "child"}},  // child is the value
      {{"--name=n", "child"}, &child, {}},
      // A word whose second character is a dash counts as a flag word.
      {{"a-b", "child"}, &child, {}},
      {{"ab", "child"}, &root, {"ab", "child"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto [cmd, rest, err] = root.Traverse(c.args);
    EXPECT_FALSE(err);
    EXPECT_EQ(cmd, c.want);
    EXPECT_EQ(rest, c.rest);
  }
}

// Points std::cout and std::cerr at buffers while it lives.
class StandardStreams {
 public:
  // rdbuf returns the previous buffer as it installs the new one, so saving and replacing are one
  // step. The string streams are declared before the saved pointers and so already exist at this
  // point.
  StandardStreams()
      : out_(std::cout.rdbuf(outBuf_.rdbuf())),
        err_(std::cerr.rdbuf(errBuf_.rdbuf())) {}
  // Has to put the old buffers back before the string streams are destroyed, or std::cout and
  // std::cerr would be left pointing at freed memory.
  ~StandardStreams() {
    std::cout.rdbuf(out_);
    std::cerr.rdbuf(err_);
  }
  // Takes the text and leaves the stream empty. The buffer object inside the stream stays where it
  // is, so std::cout still points at it and later output is caught as well.
  std::string Out() { return std::exchange(outBuf_, {}).str(); }
  std::string Err() { return std::exchange(errBuf_, {}).str(); }

 private:
  std::ostringstream outBuf_, errBuf_;
  std::streambuf* out_;
  std::streambuf* err_;
};

TEST(OutputTest, HelpAndVersionGoToStdoutEverythingElseToStderr) {
  struct Case {
    Args args;
    std::string out, err;  // prefixes of what each stream receives
  };
  const Case kCases[] = {
      {{"--help"}, "Usage:\n  prog [command]\n", ""},
      {{"help", "old"}, "Usage:\n  prog old [flags]\n", ""},
      {{"--version"}, "prog version 1.2\n", ""},
      {{"old"}, "", "Command \"old\" is deprecated, it is old\n"},
      {{"--bogus"}, "", "Error: unknown flag: --bogus\nUsage:\n"},
      {{"nosuch"}, "", "Error: unknown command \"nosuch\" for \"prog\"\n"},
      {{"help", "nosuch"}, "", "Unknown help topic [`nosuch`]\nUsage:\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // A new tree each time: flag values stay set from one dispatch to the
    // next.
    Command root, child, old;
    root.Use = "prog";
    root.Version = "1.2";
    child.Use = "child";
    old.Use = "old";
    old.Deprecated = "it is old";
    child.Run = old.Run = [](Command&, const Args&) {};
    root.AddCommand(&child, &old);
    // No output was set on the tree, so it writes to the standard streams, which are redirected
    // from here to the end of the pass.
    StandardStreams streams;
    root.SetArgs(c.args);
    (void)root.Execute();
    std::string out = streams.Out(), err = streams.Err();
    EXPECT_THAT(out, ::testing::StartsWith(c.out));
    EXPECT_THAT(err, ::testing::StartsWith(c.err));
    // Each row leaves one of its two prefixes empty, and an empty prefix matches any text, so the
    // stream that should stay silent needs this check of its own.
    EXPECT_TRUE(c.out.empty() ? out.empty() : err.empty()) << out << err;
  }
}

TEST(OutputTest, StreamsAreInheritedAndPrintFollowsGoSpacing) {
  Command root, child;
  root.AddCommand(&child);
  // Without an output of its own or on an ancestor, a command falls back on the standard streams;
  // one SetOutput on the root then replaces both.
  EXPECT_EQ(&child.OutOrStdout(), &std::cout);
  EXPECT_EQ(&child.OutOrStderr(), &std::cerr);
  std::ostringstream out;
  root.SetOutput(&out);
  EXPECT_EQ(&child.OutOrStdout(), &out);
  EXPECT_EQ(&child.OutOrStderr(), &out);

  // Print puts a blank between two operands only when neither is a string: "a", "b", 1 run
  // together, 1 and 2 are parted, and the result is "ab1 2ctrue". It adds no newline, so the next
  // output follows directly.
  child.Print("a", "b", 1, 2, "c", true);
  // Println puts a blank between all operands, strings included, and ends the line.
  child.Println("a", "b", 1, 2.5);
  child.Printf("%s=%d %q|%v\n", "x", 7, "q", false);
  child.Println();
  EXPECT_EQ(out.str(), "ab1 2ctruea b 1 2.5\nx=7 \"q\"|false\n\n");
}

}  // namespace
}  // namespace tavrik
