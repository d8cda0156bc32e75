/*
 * Checks completion from both ends: the requests a shell sends to the program, and the scripts
 * that make the shell send them. Request tests build a fresh command tree, execute it with
 * `__complete` words and compare the printed candidates and the ":N" line, or the calls that the
 * completion functions recorded. Script tests generate text for each shell and look for the pieces
 * that must be there, without running a shell. The last test joins the two, executing the
 * ready-made command and comparing its output with what the generators write directly.
 */
#include "tavrik/command/completion.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tavrik/base/test_temp_dir.h"
#include "tavrik/command/command.h"
#include "tavrik/command/settings.h"

namespace tavrik {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Args = std::vector<std::string>;

// Empty body for commands that need something to run but whose run no test observes.
void Nothing(Command&, const Args&) {}

// What completion functions were called with.
struct Calls {
  // One entry per call, in call order: the positional arguments received, then the prefix to
  // complete.
  std::vector<std::pair<Args, std::string>> seen;
};

// prog [--config/-c FILE.yaml] [--verbose/-v]
//   serve (alias run): --port/-p, --tls, --tag (repeatable), --mode (a
//                      function), --out (directories), --in (subdirs of
//                      testdata), hidden --secret, deprecated --old
//   deploy: ValidArgs with a description
//   rm: ValidArgsFunction
//   remote: add, remove
//   raw: DisableFlagParsing with a function
//   internal (hidden), legacy (deprecated)
struct Tree {
  // The callbacks set in the constructor capture `this`, and the commands are linked by address,
  // so a Tree must stay where it was built: do not copy or move it.
  Command root, serve, deploy, rm, remote, remoteAdd, remoteRemove, raw,
      internal, legacy;
  Calls calls;
  // Set by the root's persistent pre-run hook and by serve's body. A completion request must leave
  // it false, since pressing TAB must not run the program's own work.
  bool hookRan = false;

  // Flags are defined before they are marked, annotated or given a function, because those calls
  // look the flag up by name and fail when it is missing.
  Tree() {
    root.Use = "prog";
    root.Run = &Nothing;
    root.PersistentPreRun = [this](Command&, const Args&) { hookRan = true; };
    root.PersistentFlags().StringP("config", "c", "", "config `file`");
    // The extensions come back as candidates with directive 8, which is why "--config" expects
    // "yaml\nyml\n:8\n".
    Check(root.MarkPersistentFlagFilename("config", {"yaml", "yml"}));
    root.Flags().BoolP("verbose", "v", false, "talk more");

    serve.Use = "serve";
    serve.Short = "Run the server";
    // "ru" matches no command name, so the alias "run" is offered; "r" already matches raw, remote
    // and rm, so it is not.
    serve.Aliases = {"run"};
    serve.Run = [this](Command&, const Args&) { hookRan = true; };
    // The usage has two lines on purpose: the protocol prints one candidate per line, so only
    // "port to listen on" may appear as the description.
    serve.Flags().IntP("port", "p", 80, "port to listen on\nsecond line");
    serve.Flags().Bool("tls", false, "use TLS");
    serve.Flags().StringSlice("tag", {}, "tags");
    serve.Flags().String("mode", "", "run mode");
    serve.Flags().String("out", "", "output directory");
    serve.Flags().String("in", "", "input");
    serve.Flags().String("secret", "", "hidden");
    serve.Flags().String("old", "", "replaced");
    Check(serve.Flags().MarkHidden("secret"));
    Check(serve.Flags().MarkDeprecated("old", "use --mode"));
    Check(serve.MarkFlagDirname("out"));
    // Once --out is given, --in must vanish from the offered flags, and --out itself too, as it
    // does not repeat.
    serve.MarkFlagsMutuallyExclusive("out", "in");
    // The annotation's value is the directory to complete in; it is printed as the single
    // candidate with directive 16.
    Check(serve.Flags().SetAnnotation(
        "in", "tavrik_annotation_bash_completion_subdirs_in_dir",
        {"testdata"}));
    Check(serve.RegisterFlagCompletionFunc(
        "mode", [this](Command&, const Args& args, std::string_view prefix) {
          calls.seen.emplace_back(args, std::string(prefix));
          // NoSpace differs from what other sources in this tree return, so ":2" in the output
          // shows that the function's own directive came through.
          CompletionResult r{{}, ShellCompDirective::NoSpace};
          for (std::string m : {"fast\tquick", "slow"}) {
            // The test runs on the whole string, description included, which works because the
            // value comes first: prefix "f" keeps "fast\tquick" and drops "slow".
            if (m.starts_with(prefix)) r.candidates.push_back(m);
          }
          return r;
        }));

    deploy.Use = "deploy [target]";
    deploy.Short = "Deploy";
    deploy.Run = &Nothing;
    // A plain list with no function, so the framework does the filtering: "st" leaves only
    // staging.
    deploy.ValidArgs = {"staging\tthe staging cluster", "prod"};
    deploy.Flags().EnumP("format", "f", "text", {"json", "yaml", "text"},
                         "output format");

    rm.Use = "rm ID";
    rm.Short = "Remove a note";
    rm.Run = &Nothing;
    // Ignores the prefix and returns n2 before n1, so the output shows that a function's
    // candidates are neither filtered nor sorted afterwards. NoFileComp and KeepOrder are 4 and
    // 32, hence ":36".
    rm.ValidArgsFunction = [this](Command&, const Args& args,
                                  std::string_view prefix) {
      calls.seen.emplace_back(args, std::string(prefix));
      return CompletionResult{
          {"n2\tsecond", "n1\tfirst"},
          ShellCompDirective::NoFileComp | ShellCompDirective::KeepOrder};
    };

    remote.Use = "remote";
    remote.Short = "Manage remotes";
    remoteAdd.Use = "add";
    remoteAdd.Run = &Nothing;
    remoteRemove.Use = "remove";
    remoteRemove.Run = &Nothing;
    remote.AddCommand(&remoteAdd, &remoteRemove);

    raw.Use = "raw";
    raw.Run = &Nothing;
    // With parsing off, a word such as "--x" must reach the function as a positional argument
    // instead of being taken as a flag.
    raw.DisableFlagParsing = true;
    raw.ValidArgsFunction = [this](Command&, const Args& args,
                                   std::string_view prefix) {
      calls.seen.emplace_back(args, std::string(prefix));
      return CompletionResult{};
    };

    // This command and legacy can both be run, yet must not be offered: one is hidden, the other
    // deprecated.
    internal.Use = "internal";
    internal.Hidden = true;
    internal.Run = &Nothing;
    legacy.Use = "legacy";
    legacy.Deprecated = "gone";
    legacy.Run = &Nothing;

    root.AddCommand(&serve, &deploy, &rm, &remote, &raw, &internal, &legacy);
  }

  // A separate void function because ASSERT_FALSE returns from the function it stands in, which a
  // constructor does not allow. A failure ends only this call; the constructor carries on.
  static void Check(const Error& err) { ASSERT_FALSE(err) << err.Message(); }

  // Runs `args` and returns standard output; `err` receives standard error.
  std::string Run(Args args, std::string* err = nullptr) {
    std::ostringstream out, errors;
    // The directive report goes to std::cerr itself, not to the stream given to SetOutput, so the
    // buffer of std::cerr is swapped for the run.
    std::streambuf* savedErr = std::cerr.rdbuf(errors.rdbuf());
    root.SetOutput(&out);
    root.SetArgs(std::move(args));
    auto [cmd, error] = root.ExecuteC();
    // Put back before anything else, since `errors` dies with this function and std::cerr must not
    // keep its buffer.
    std::cerr.rdbuf(savedErr);
    // Holds for requests that end in ":1" as well: a failed completion is told to the shell
    // through the directive, while the execution itself succeeds.
    EXPECT_FALSE(error) << error.Message();
    if (err != nullptr) *err = errors.str();
    return out.str();
  }
};

// `want` is the complete standard output, directive line included, so an extra or missing
// candidate fails the case.
struct Case {
  Args args;
  const char* want;
};

TEST(CompletionRequestTest, PrintsCandidatesAndDirectiveForEachSource) {
  // Reading a row: in "-vc" followed by an empty word, v takes no value and c needs one, so the
  // empty word is completed as the value of --config and yields the extensions. In "--tls --tag a
  // -p 1 --t" both --tag and --tls match the prefix, but --tls was given and does not repeat, so
  // --tag alone is left.
  const Case kCases[] = {
      // Subcommands with their Short, help at the root; no hidden,
      // deprecated or internal names.
      {{"__complete", ""},
       "deploy\tDeploy\nhelp\tHelp about any command\nraw\nremote\tManage "
       "remotes\nrm\tRemove a note\nserve\tRun the server\n:4\n"},
      {{"__completeNoDesc", ""}, "deploy\nhelp\nraw\nremote\nrm\nserve\n:4\n"},
      {{"__complete"},
       "deploy\tDeploy\nhelp\tHelp about any command\nraw\n"
       "remote\tManage remotes\nrm\tRemove a note\nserve\tRun "
       "the server\n:4\n"},
      {{"__complete", "se"}, "serve\tRun the server\n:4\n"},
      {{"__complete", "in"}, ":0\n"},
      // Aliases only when no name matches.
      {{"__complete", "ru"}, "run\tRun the server\n:4\n"},
      {{"__complete", "r"},
       "raw\nremote\tManage remotes\nrm\tRemove a note\n:4\n"},
      {{"__complete", "remote", ""}, "add\nremove\n:4\n"},
      {{"__complete", "-c", "x.yaml", "remote", "a"}, "add\n:4\n"},
      // The root's local flag is unknown below it, as when running.
      {{"__complete", "--verbose", "remote", "a"}, ":1\n"},
      // Flags: long names with their usage; hidden, deprecated and the
      // root's local flag left out; inherited ones in.
      {{"__complete", "serve", "--"},
       "--config\tconfig file\n--help\thelp for serve\n--in\tinput\n"
       "--mode\trun mode\n--out\toutput directory\n--port\tport to listen "
       "on\n--tag\ttags\n--tls\tuse TLS\n:4\n"},
      {{"__completeNoDesc", "serve", "-"},
       "--config\n-c\n--help\n-h\n--in\n--mode\n--out\n--port\n-p\n--tag\n"
       "--tls\n:4\n"},
      {{"__complete", "serve", "-p"}, "-p\tport to listen on\n:4\n"},
      {{"__complete", "-"},
       "--config\tconfig file\n-c\tconfig file\n--help\thelp for prog\n"
       "-h\thelp for prog\n--verbose\ttalk more\n-v\ttalk more\n:4\n"},
      // Given flags are left out unless they repeat.
      {{"__completeNoDesc", "serve", "--tls", "--tag", "a", "-p", "1", "--t"},
       "--tag\n:4\n"},
      // After one flag of a mutually exclusive group the others are left
      // out.
      {{"__completeNoDesc", "serve", "--out", "x", "--"},
       "--config\n--help\n--mode\n--port\n--tag\n--tls\n:4\n"},
      // Flag values from a registered function, with its directive; the
      // function gets the prefix after "=".
      {{"__complete", "serve", "--mode", ""}, "fast\tquick\nslow\n:2\n"},
      {{"__complete", "serve", "--mode=f"}, "fast\tquick\n:2\n"},
      // The choices of an Enum flag, filtered.
      {{"__completeNoDesc", "deploy", "-f", ""}, "json\nyaml\ntext\n:4\n"},
      {{"__completeNoDesc", "deploy", "--format=y"}, "yaml\n:4\n"},
      // File extensions, for the long and the short form and inherited.
      {{"__complete", "--config", ""}, "yaml\nyml\n:8\n"},
      {{"__complete", "serve", "-c", "x"}, "yaml\nyml\n:8\n"},
      {{"__complete", "serve", "--config=x"}, "yaml\nyml\n:8\n"},
      {{"__complete", "-vc", ""}, "yaml\nyml\n:8\n"},
      // Directories: anywhere, or below the annotation's directory.
      {{"__complete", "serve", "--out", ""}, ":16\n"},
      {{"__complete", "serve", "--in", "x"}, "testdata\n:16\n"},
      // A flag value without a source: the shell's default.
      {{"__complete", "serve", "--port", ""}, ":0\n"},
      // Positional words from ValidArgs, filtered by the value part.
      {{"__complete", "deploy", ""},
       "staging\tthe staging cluster\nprod\n:4\n"},
      {{"__completeNoDesc", "deploy", "st"}, "staging\n:4\n"},
      {{"__complete", "deploy", "x"}, ":4\n"},
      // A function's candidates and directive, unfiltered.
      {{"__complete", "rm", "n"}, "n2\tsecond\nn1\tfirst\n:36\n"},
      // After "--" every word is positional.
      {{"__complete", "serve", "--", "-"}, ":0\n"},
      {{"__complete", "serve", "--mode", "--", ""}, ":0\n"},
      // The help command completes command paths.
      {{"__completeNoDesc", "help", "re"}, "remote\n:4\n"},
      {{"__completeNoDesc", "help", "remote", ""}, "add\nremove\n:4\n"},
      // Failures: an unknown command at the root, a bad flag value.
      {{"__complete", "nosuch", ""}, ":1\n"},
      {{"__complete", "serve", "--port", "abc", ""}, ":1\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // A new tree per case keeps parsed flags, recorded calls and `hookRan` of one request out of
    // the next.
    Tree tree;
    EXPECT_EQ(tree.Run(c.args), c.want);
    EXPECT_FALSE(tree.hookRan);
  }
}

// The functions must see positional words only: from "rm x1 -c a.yaml n" the flag and its value
// are removed, leaving {"x1"} and the prefix "n". When a flag's value is completed, the function
// still gets the positional words before it.
TEST(CompletionRequestTest, FunctionsGetThePositionalArgumentsAndPrefix) {
  const struct {
    Args args;
    std::vector<std::pair<Args, std::string>> want;
  } kCases[] = {
      {{"__complete", "rm", "x1", "-c", "a.yaml", "n"}, {{{"x1"}, "n"}}},
      {{"__complete", "serve", "pos", "--mode", "s"}, {{{"pos"}, "s"}}},
      {{"__complete", "raw", "--x", "-"}, {{{"--x"}, "-"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Tree tree;
    tree.Run(c.args);
    // Comparing the whole vector also proves that the function ran exactly once per request.
    EXPECT_EQ(tree.calls.seen, c.want);
  }
}

TEST(CompletionRequestTest, ReportsTheDirectiveOnStandardError) {
  const struct {
    Args args;
    const char* want;
  } kCases[] = {
      {{"__complete", "serve", "--port", ""},
       "Completion ended with directive: Default\n"},
      {{"__complete", "rm", ""},
       "Completion ended with directive: NoFileComp, KeepOrder\n"},
  };
  for (const auto& c : kCases) {
    Tree tree;
    std::string err;
    tree.Run(c.args, &err);
    // Equality, not a substring match: the report must be the only thing on standard error.
    EXPECT_EQ(err, c.want);
  }
  // Sets all six bits to pin down each name, the separator and the declaration order.
  EXPECT_EQ(
      DirectiveNames(
          ShellCompDirective::Error | ShellCompDirective::NoSpace |
          ShellCompDirective::NoFileComp | ShellCompDirective::FilterFileExt |
          ShellCompDirective::FilterDirs | ShellCompDirective::KeepOrder),
      "Error, NoSpace, NoFileComp, FilterFileExt, FilterDirs, KeepOrder");
}

// Restores the framework-wide settings a test changes.
class SettingsRestorer {
 public:
  // Copies the settings by value; the destructor assigns them back, also when a failed ASSERT
  // leaves the test early.
  SettingsRestorer() : saved_(Settings()) {}
  ~SettingsRestorer() { Settings() = saved_; }

 private:
  FrameworkSettings saved_;
};

TEST(CompletionRequestTest, RunsInitializersWithStandardOutputMuted) {
  // The initializer registered below captures locals of this test by reference, so it must not
  // stay registered for later tests. Declared first, this object is destroyed last.
  SettingsRestorer restore;
  Tree tree;
  std::string configSeen;
  OnInitialize([&] {
    // Reads the flag inside the initializer to show that "-c x.yaml" was parsed before
    // initializers ran.
    configSeen = tree.root.Flags().GetString("config").value;
    std::cout << "Using config file: " << configSeen << "\n";
  });
  // The candidates go to std::cout itself, as in a real program.
  std::ostringstream out;
  // SetOutput is left unset here, so the initializer's line and the candidates both aim at
  // std::cout. Only the former may be muted, and output must work again by the time candidates are
  // printed.
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  tree.root.SetArgs({"__completeNoDesc", "-c", "x.yaml", "dep"});
  auto result = tree.root.ExecuteC();
  // Restored before the expectations and before `out` is destroyed, so std::cout never points to a
  // dead buffer.
  std::cout.rdbuf(saved);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(out.str(), "deploy\n:4\n");
  EXPECT_EQ(configSeen, "x.yaml");
}

TEST(CompletionRequestTest, RequestWordsAreNoCommands) {
  Tree tree;
  // Execute a request first, so that anything execution might add to the tree is present when it
  // is inspected.
  tree.Run({"__complete", ""});
  for (Command* child : tree.root.Commands()) {
    EXPECT_THAT(child->Name(), Not(HasSubstr("__complete")));
  }
  EXPECT_THAT(tree.root.UsageString(), Not(HasSubstr("__complete")));
  // One letter short of the request word, close enough to be suggested if the word were a known
  // command.
  EXPECT_THAT(tree.root.SuggestionsFor("__complet"), ElementsAre());
}

TEST(CompletionRegistrationTest, NeedsAFlagTheCommandCanSee) {
  Tree tree;
  auto none = [](Command&, const Args&, std::string_view) {
    return CompletionResult{};
  };
  EXPECT_EQ(tree.serve.RegisterFlagCompletionFunc("nope", none).Message(),
            "no such flag -nope");
  // The root's persistent flag is visible from serve.
  EXPECT_FALSE(tree.serve.RegisterFlagCompletionFunc("config", none));
  // The function belongs to the command it was registered on: serve finds it for "config", while
  // the root, which defines that flag, does not.
  EXPECT_NE(tree.serve.GetFlagCompletionFunc("config"), nullptr);
  EXPECT_EQ(tree.root.GetFlagCompletionFunc("config"), nullptr);
  EXPECT_NE(tree.serve.GetFlagCompletionFunc("mode"), nullptr);
  EXPECT_EQ(tree.serve.MarkFlagDirname("nope").Message(), "no such flag -nope");
  // The flag exists on serve but is local, so the persistent variant must not find it.
  EXPECT_EQ(tree.serve.MarkPersistentFlagDirname("port").Message(),
            "no such flag -port");
}

// The scripts of a root named "my-app.v2", in both variants.
struct Scripts {
  std::string bash, zsh, fish, powershell;
};

// Runs the four generators of any root into strings. A generator that fails marks the test as
// failed, but the texts are still returned.
Scripts ScriptsOf(Command& root, bool includeDesc) {
  Scripts s;
  std::ostringstream bash, zsh, fish, powershell;
  EXPECT_FALSE(root.GenBashCompletionV2(bash, includeDesc));
  EXPECT_FALSE(root.GenZshCompletionV2(zsh, includeDesc));
  EXPECT_FALSE(root.GenFishCompletion(fish, includeDesc));
  EXPECT_FALSE(root.GenPowerShellCompletion(powershell, includeDesc));
  return {bash.str(), zsh.str(), fish.str(), powershell.str()};
}

TEST(CompletionScriptTest, NameTheProgramAndTheRequest) {
  Command root;
  root.Use = "my-app.v2";
  const Scripts with = ScriptsOf(root, true);
  // A dash or dot cannot be relied on in a shell function name, so "my-app.v2" becomes "my_app_v2"
  // there, while the command being completed keeps its real name. The zsh function keeps the name
  // unchanged.
  EXPECT_THAT(with.bash,
              HasSubstr("\ncomplete -o default -F __my_app_v2_complete "
                        "my-app.v2\n"));
  EXPECT_THAT(with.zsh, ::testing::StartsWith("#compdef my-app.v2\n"));
  EXPECT_THAT(with.zsh, HasSubstr("\n_my-app.v2()\n{\n"));
  EXPECT_THAT(with.zsh, HasSubstr("\n    compdef _my-app.v2 my-app.v2\n"));
  EXPECT_THAT(with.fish, HasSubstr("\ncomplete -c my-app.v2 -f -k -a "
                                   "'(__my_app_v2_complete)'\n"));
  EXPECT_THAT(with.powershell,
              HasSubstr("Register-ArgumentCompleter -Native -CommandName "
                        "'my-app.v2', 'my-app.v2.exe' -ScriptBlock {"));
  for (const std::string* script :
       {&with.bash, &with.zsh, &with.fish, &with.powershell}) {
    // The surrounding spaces matter: "__complete" is also the beginning of "__completeNoDesc", and
    // only the spaces tell the two words apart.
    EXPECT_THAT(*script, HasSubstr(" __complete "));
    EXPECT_THAT(*script, Not(HasSubstr("__completeNoDesc")));
    // Text such as "@NAME@" would be a template placeholder that was not filled in.
    EXPECT_THAT(*script, Not(::testing::ContainsRegex("@[A-Z]+@")));
  }
  const Scripts without = ScriptsOf(root, false);
  for (const std::string* script :
       {&without.bash, &without.zsh, &without.fish, &without.powershell}) {
    EXPECT_THAT(*script, HasSubstr(" __completeNoDesc "));
  }
}

// PowerShell is not on the build machines: its script is checked by text.
TEST(CompletionScriptTest, PowerShellHandlesEveryDirective) {
  Command root;
  root.Use = "app";
  const std::string ps = ScriptsOf(root, true).powershell;
  // The numbers are the ShellCompDirective bits, written out because the script cannot see the
  // enum. 24 is FilterFileExt and FilterDirs together (8 + 16), both of which complete paths.
  // Changing a bit's value breaks the scripts and these lines.
  for (const char* part : {
           "$Out = @(& $Program __complete @Rest $Sent 2>$null)",
           "$Out[-1] -notmatch '^:(\\d+)$'",
           "if ($Directive -band 1) { return $KeepTyped }",
           "if (-not ($Directive -band 2)) { $Text += ' ' }",
           "if ($Directive -band 4) { return $KeepTyped }",
           "if ($Directive -band 24) {",
           "if (($Directive -band 16) -and $Lines.Count -gt 0)",
           "if (-not ($Directive -band 32)) {",
           "$Value, $Description = $Line -split \"`t\", 2",
       }) {
    EXPECT_THAT(ps, HasSubstr(part));
  }
  // Every brace and parenthesis opened is closed, outside quotes.
  int braces = 0, parens = 0;
  // The quote character that opened the current string, or 0 outside strings.
  char quote = 0;
  for (std::size_t i = 0; i < ps.size(); ++i) {
    const char ch = ps[i];
    if (ch == '#' && quote == 0) {
      // Skips a comment, whose apostrophes and brackets must not count. `i` lands on the newline
      // and the loop's increment steps past it; a comment that ends the text without a newline
      // ends the scan.
      i = ps.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (quote != 0) {
      // The backtick escapes the next character in double quotes only; in single quotes it is
      // ordinary text. A doubled quote needs no case of its own: it closes the string and opens it
      // again at once.
      if (ch == '`' && quote == '"') {
        ++i;
      } else if (ch == quote) {
        quote = 0;
      }
      continue;
    }
    if (ch == '\'' || ch == '"') quote = ch;
    braces += ch == '{' ? 1 : ch == '}' ? -1 : 0;
    parens += ch == '(' ? 1 : ch == ')' ? -1 : 0;
    // Checked at every step because the totals alone would accept "}{", which also ends at zero.
    // The message prints the script up to the offending character.
    ASSERT_GE(braces, 0) << ps.substr(0, i);
    ASSERT_GE(parens, 0) << ps.substr(0, i);
  }
  // A string left open would have hidden the brackets after it from the counts.
  EXPECT_EQ(quote, 0);
  EXPECT_EQ(braces, 0);
  EXPECT_EQ(parens, 0);
}

TEST(CompletionScriptTest, FileFormsWriteTheScriptAndReportErrors) {
  Command root;
  root.Use = "app";
  const test::TempDir dir;
  // One path serves all forms, so each must also replace the file the previous one wrote; appended
  // text would fail the comparison.
  const std::string path = dir / "script";
  const Scripts want = ScriptsOf(root, false);
  const struct {
    Error (Command::*write)(const std::string&, bool);
    const std::string* text;
  } kForms[] = {
      {&Command::GenBashCompletionFileV2, &want.bash},
      {&Command::GenZshCompletionFileV2, &want.zsh},
      {&Command::GenFishCompletionFile, &want.fish},
      {&Command::GenPowerShellCompletionFile, &want.powershell},
  };
  for (const auto& form : kForms) {
    ASSERT_FALSE((root.*form.write)(path, false));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), *form.text);
    // The parent directory does not exist, so the file cannot be opened and the form must return
    // an error.
    EXPECT_TRUE((root.*form.write)("/nonexistent/dir/script", false));
  }
  std::ostringstream failed;
  // With badbit set every write fails, and the generator must report that instead of returning
  // success.
  failed.setstate(std::ios::badbit);
  EXPECT_EQ(root.GenFishCompletion(failed, true).Message(),
            "write: the output stream failed");
}

TEST(CompletionCommandTest, PrintsEachShellsScript) {
  Command root, serve;
  root.Use = "app";
  serve.Use = "serve";
  serve.Run = &Nothing;
  root.AddCommand(&serve);
  Command& completion = root.AddCompletionCommand();
  // A second call returns the same command instead of adding another.
  EXPECT_EQ(&root.AddCompletionCommand(), &completion);
  EXPECT_EQ(completion.Parent(), &root);
  std::vector<std::string> names;
  for (Command* shell : completion.Commands()) {
    names.push_back(shell->Name());
    EXPECT_THAT(shell->Long, HasSubstr("current shell session"));
    EXPECT_THAT(shell->Long, HasSubstr("every new session"));
    EXPECT_THAT(shell->Long, HasSubstr("app completion " + shell->Name()));
    EXPECT_NE(shell->Flags().Lookup("no-descriptions"), nullptr);
  }
  // Sorted by name, unlike the order in which the shells are added (bash, zsh, fish, powershell).
  EXPECT_THAT(names, ElementsAre("bash", "fish", "powershell", "zsh"));
  // The help texts fit a terminal of 80 columns (and the lines of the manual
  // pages written from them stay within what manual-page lint accepts).
  std::vector<const Command*> withHelp = {&completion};
  withHelp.insert(withHelp.end(), completion.Commands().begin(),
                  completion.Commands().end());
  for (const Command* cmd : withHelp) {
    std::istringstream text(cmd->Long);
    for (std::string line; std::getline(text, line);) {
      EXPECT_LE(line.size(), 80u) << cmd->Name() << ": " << line;
    }
  }

  // Generated only after the commands were added, from the same root that runs below, so both
  // sides describe the same tree.
  const Scripts with = ScriptsOf(root, true);
  const Scripts without = ScriptsOf(root, false);
  const struct {
    Args args;
    const std::string* want;
  } kRuns[] = {
      {{"completion", "bash"}, &with.bash},
      {{"completion", "zsh", "--no-descriptions"}, &without.zsh},
      {{"completion", "fish"}, &with.fish},
      {{"completion", "powershell", "--no-descriptions"}, &without.powershell},
  };
  // The root is reused, but each row runs a different shell's command with its own flag set, so a
  // --no-descriptions given in one run does not carry over to the next.
  for (const auto& run : kRuns) {
    SCOPED_TRACE(::testing::PrintToString(run.args));
    std::ostringstream out;
    root.SetOutput(&out);
    root.SetArgs(run.args);
    EXPECT_FALSE(root.Execute());
    EXPECT_EQ(out.str(), *run.want);
  }

  std::ostringstream out;
  root.SetOutput(&out);
  root.SetArgs({"completion", "bash", "extra"});
  // The extra word is rejected by the command's argument check, which counts the words after
  // "bash".
  EXPECT_EQ(root.Execute().Message(), "accepts 0 arg(s), received 1");
  // `out` is declared after `root` and therefore destroyed before it, so the root must drop the
  // pointer first.
  root.SetOutput(nullptr);
}

}  // namespace
}  // namespace tavrik
