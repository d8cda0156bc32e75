// The tavrik command line as a user meets it: help, usage, suggestions and
// error reporting, compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace tavrik::e2e {
namespace {

// Runs tavrik with real argument lists and compares exit status, standard output and standard
// error with literal text. The expected help pages are put together from shared pieces: the root
// usage serves both the root help and the usage errors, and the inherited flags close both
// subcommand pages, so one changed flag line shows up in many tests. Each test builds its own
// Sandbox, whose environment and files it may change before a run, and later runs in that test see
// those changes.
const std::string kRootUsage = R"(Usage:
  tavrik [command]

Available Commands:
  add         Add a command to a Tavrik Application
  help        Help about any command
  init        Initialize a Tavrik Application

Flags:
  -a, --author string    author name for copyright attribution (default "YOUR NAME")
      --config string    config file (default is $HOME/.tavrik.yaml)
  -h, --help             help for tavrik
  -l, --license string   name of license for the project
      --pellan           use Pellan for configuration (default true)
      --version          version for tavrik

Use "tavrik [command] --help" for more information about a command.
)";

// Strings at namespace scope in one file are constructed in the order they are defined, so
// kRootUsage has to stay above this line. Moved below, it would be read here before its
// constructor ran.
const std::string kRootHelp =
    R"(Tavrik is a CLI library for Go that empowers applications.
This application is a tool to generate the needed files
to quickly create a Tavrik application.

)" + kRootUsage;

// The newline right after the opening parenthesis is part of the text and gives the blank line
// before "Global Flags:". The -h and --version lines are absent because subcommands do not inherit
// them.
const std::string kInheritedFlags = R"(
Global Flags:
  -a, --author string    author name for copyright attribution (default "YOUR NAME")
      --config string    config file (default is $HOME/.tavrik.yaml)
  -l, --license string   name of license for the project
      --pellan           use Pellan for configuration (default true)
)";

const std::string kInitHelp =
    R"(Initialize (tavrik init) will create a new application, with a license
and the appropriate structure for a Tavrik-based CLI application.

  * If a name is provided, it will be created in the current directory;
  * If no name is provided, the current directory will be assumed;
  * If a relative path is provided, it will be created inside $GOPATH
    (e.g. example.com/jane/newApp);
  * If an absolute path is provided, it will be created;
  * If the directory already exists but is empty, it will be used.

Init will not use an existing directory with contents.

Usage:
  tavrik init [name] [flags]

Aliases:
  init, initialize, initialise, create

Flags:
  -h, --help          help for init
      --lang string   language of the project: go or c++ (default go)
)" + kInheritedFlags;

// Descriptions line up with the longest entry of their own block. Here "-t, --package string" sets
// the column and puts 13 spaces after --help, while kInitHelp has 10, so a longer flag moves every
// line of its block.
const std::string kAddHelp =
    R"(Add (tavrik add) will create a new command, with a license and
the appropriate structure for a Tavrik-based CLI application,
and register it to its parent (default rootCmd).

If you want your command to be public, pass in the command name
with an initial uppercase letter.

Example: tavrik add server -> resulting in a new cmd/server.go

Usage:
  tavrik add [command name] [flags]

Aliases:
  add, command

Flags:
  -h, --help             help for add
      --lang string      language of the project: go or c++ (default: the project's)
  -t, --package string   target package name (e.g. example.com/jane/newApp)
  -p, --parent string    variable name of parent command for this command (default "rootCmd")
)" + kInheritedFlags;

TEST(CliTest, RootHelpThreeWays) {
  Sandbox box;
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"--help"}, {"help"}, {"-h"}}) {
    // The empty list has no first element to name, hence the separate label.
    SCOPED_TRACE(args.empty() ? "(no arguments)" : args[0]);
    RunResult r = box.Tavrik(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kRootHelp);
    EXPECT_EQ(r.err, "");
  }
}

TEST(CliTest, CommandHelp) {
  Sandbox box;
  struct Case {
    std::vector<std::string> args;
    // A reference, so the table points at the constants above instead of copying the long texts.
    const std::string& want;
  } cases[] = {
      {{"help", "init"}, kInitHelp},
      {{"init", "--help"}, kInitHelp},
      {{"help", "create"}, kInitHelp},
      {{"add", "-h"}, kAddHelp},
      {{"command", "--help", "--author", "x"}, kAddHelp},
  };
  for (const Case& c : cases) {
    // Reads two arguments, so every case in the table needs at least two.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    RunResult r = box.Tavrik(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.want);
    EXPECT_EQ(r.err, "");
  }
}

TEST(CliTest, VersionFlag) {
  Sandbox box;
  RunResult r = box.Tavrik({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "tavrik version 0.1.0\n");
  EXPECT_EQ(r.err, "");
  // The version flag is the root's own: no shorthand, and not inherited.
  r = box.Tavrik({"-v"});
  EXPECT_EQ(r.status, 1);
  // Keeps only the text before the first newline, so whatever follows the error line is not
  // compared here. Without any newline, find returns npos and substr keeps the whole text.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "Error: unknown shorthand flag: 'v' in -v");
  r = box.Tavrik({"init", "--version"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "Error: unknown flag: --version");
}

// Command-line errors end with status 1; the texts stay as they were.
TEST(CliTest, UnknownCommands) {
  Sandbox box;
  RunResult r = box.Tavrik({"bogus"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: unknown command \"bogus\" for \"tavrik\"\n"
            "Run 'tavrik --help' for usage.\n");

  r = box.Tavrik({"ad"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: unknown command \"ad\" for \"tavrik\"\n\n"
            "Did you mean this?\n\tadd\n\n"
            "Run 'tavrik --help' for usage.\n");

  r = box.Tavrik({"INIT"});
  // Command lookup is case-sensitive, but the suggestion is not: INIT fails as a command and still
  // leads to init.
  EXPECT_EQ(r.err,
            "Error: unknown command \"INIT\" for \"tavrik\"\n\n"
            "Did you mean this?\n\tinit\n\n"
            "Run 'tavrik --help' for usage.\n");
}

TEST(CliTest, UnknownFlagPrintsErrorAndUsageOnStandardError) {
  Sandbox box;
  RunResult r = box.Tavrik({"--bogus"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // kRootUsage already ends with a newline, so the extra one requires a blank line after the
  // usage.
  EXPECT_EQ(r.err, "Error: unknown flag: --bogus\n" + kRootUsage + "\n");

  r = box.Tavrik({"-z"});
  EXPECT_EQ(r.err,
            "Error: unknown shorthand flag: 'z' in -z\n" + kRootUsage + "\n");

  // A flag value that does not parse, after a subcommand.
  r = box.Tavrik({"init", "--pellan=maybe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Only the start of the message is fixed. The full text is streamed so that a mismatch shows
  // what was printed instead.
  EXPECT_TRUE(
      r.err.starts_with("Error: invalid argument \"maybe\" for "
                        "\"--pellan\" flag"))
      << r.err;
}

TEST(CliTest, HelpWithUnknownTopic) {
  Sandbox box;
  RunResult r = box.Tavrik({"help", "bogus"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // The help flag is defined only on the command that runs (here the help
  // command), so the root's usage lists no -h.
  std::string usage = kRootUsage;
  const std::string help_line = "  -h, --help             help for tavrik\n";
  // The line must match kRootUsage exactly, padding included. If it does not, find returns npos
  // and erase throws std::out_of_range, so a change to the column width has to be made in both
  // places.
  usage.erase(usage.find(help_line), help_line.size());
  EXPECT_EQ(r.err, "Unknown help topic [`bogus`]\n" + usage);
}

TEST(CliTest, HelpNeedsNoGoWorkspace) {
  Sandbox box;
  // A stand-in Go tool that leaves a trace and knows no workspace.
  box.dir().WriteFile("bin/fake-go", "#!/bin/sh\ntouch \"$0.ran\"\necho\n",
                      0755);
  box.env()["GOPATH"] = "";
  // The script touches its own path plus ".ran", so running this tool leaves bin/fake-go.ran
  // behind as proof.
  box.env()["TAVRIK_GO_EXECUTABLE"] = box.root() + "/bin/fake-go";
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"--help"}, {"help"}, {"--version"}, {"init", "a", "b"}}) {
    SCOPED_TRACE(args.empty() ? "(no arguments)" : args[0]);
    RunResult r = box.Tavrik(args);
    // Only the init case with two names has three arguments, so the count picks out the one run
    // that must fail. Another three-argument case would be expected to fail too.
    EXPECT_EQ(r.status, args.size() == 3 ? 1 : 0);
    EXPECT_EQ(r.err, "");
  }
  // Must come before the next loop, whose runs do call the tool; the marker is not removed in
  // between.
  EXPECT_FALSE(std::filesystem::exists(box.root() + "/bin/fake-go.ran"));

  // A Go project's place needs the workspace.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"init", "app"}, {"add", "serve"}, {"init"}}) {
    SCOPED_TRACE(args[0]);
    RunResult r = box.Tavrik(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: $GOPATH is not set\n");
    EXPECT_EQ(r.err, "");
  }
  EXPECT_TRUE(std::filesystem::exists(box.root() + "/bin/fake-go.ran"));

  // Without any Go tool at all, help is the same.
  box.env().erase("TAVRIK_GO_EXECUTABLE");
  // Closes the second way to a Go tool, the search through PATH, after the override was erased
  // above.
  box.env()["PATH"] = box.root() + "/empty";
  RunResult r = box.Tavrik({"help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kRootHelp);
}

TEST(CliTest, CompletionRequestsPrintOnlyTheCandidates) {
  Sandbox box;
  // The configuration file is read (and announced when running) as usual.
  box.dir().WriteFile("home/.tavrik.yaml", "author: Jane Doe\n");
  // The last argument is the word being completed. Candidates come one per line, followed by a
  // line with a colon and the directive number; 4 is the one reported as NoFileComp on standard
  // error. __complete adds a tab and a description, as in "mit\tMIT License", and __completeNoDesc
  // leaves them out.
  const struct {
    std::vector<std::string> args;
    const char* out;
  } kCases[] = {
      {{"__completeNoDesc", ""}, "add\nhelp\ninit\n:4\n"},
      {{"__complete", "init", "--license", "m"}, "mit\tMIT License\n:4\n"},
      {{"__completeNoDesc", "add", "-l", "apache-"}, "apache-2.0\n:4\n"},
      {{"__completeNoDesc", "init", "--lang", ""}, "go\nc++\n:4\n"},
      {{"__completeNoDesc", "add", "--lang=c"}, "c++\n:4\n"},
      {{"__completeNoDesc", "add", "serve", "-p", ""}, ":4\n"},
      {{"__completeNoDesc", "init", "--pe"}, "--pellan\n:4\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args[1]);
    RunResult r = box.Tavrik(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    // The exact match also shows that the configuration file is not announced during completion.
    EXPECT_EQ(r.err, "Completion ended with directive: NoFileComp\n");
  }
  // Completing the arguments of init must not carry out init, so no project may appear in the
  // workspace.
  EXPECT_TRUE(std::filesystem::is_empty(box.gopath() + "/src"));
}

TEST(CliTest, WorkspaceFromTheGoTool) {
  Sandbox box;
  // The stand-in Go tool checks its arguments and prints a workspace.
  box.dir().WriteFile(
      "bin/fake-go",
      "#!/bin/sh\n[ \"$1 $2\" = \"env GOPATH\" ] || exit 3\necho " +
          box.gopath() + "\n",
      0755);
  box.env()["GOPATH"] = "";
  // The script exits with 3 unless its first two arguments are "env GOPATH", so a changed call
  // would make the run below fail.
  box.env()["TAVRIK_GO_EXECUTABLE"] = box.root() + "/bin/fake-go";
  RunResult r = box.Tavrik({"init", "app"});
  // Prints standard output on failure because that is where init reports its errors.
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(std::filesystem::exists(box.gopath() + "/src/app/main.go"));

  // A failing Go tool ends the run with the process error.
  box.dir().WriteFile("bin/fake-go", "#!/bin/sh\nexit 4\n", 0755);
  r = box.Tavrik({"init", "other"});
  EXPECT_EQ(r.status, 1);
  // The tool's exit code, 4, appears in the message, while tavrik itself ends with 1.
  EXPECT_EQ(r.out, "Error: exit status 4\n");

  // No Go tool at all.
  box.env().erase("TAVRIK_GO_EXECUTABLE");
  box.env()["PATH"] = box.root() + "/empty";
  r = box.Tavrik({"init", "other"});
  EXPECT_EQ(r.status, 1);
  // With the override erased, the plain name go is looked up, and that name appears in the
  // message.
  EXPECT_EQ(r.out, "Error: exec: \"go\": executable file not found in $PATH\n");
}

TEST(CliTest, PersistentFlagsAfterTheSubcommand) {
  Sandbox box;
  // Flags of the root are accepted after the subcommand; the action itself is
  // reached, so parsing succeeded.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"init", "--license", "mit", "-a", "NAME", "--pellan=false", "x"},
           {"add", "-a", "NAME", "-l", "mit", "--pellan", "x"}}) {
    RunResult r = box.Tavrik(args);
    // Parsing errors are written to standard error, so an empty one means the flags were accepted.
    // The status is left unchecked because the action may still fail for reasons of its own.
    EXPECT_EQ(r.err, "") << args[0];
  }
}

}  // namespace
}  // namespace tavrik::e2e
