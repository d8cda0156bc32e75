/*
 * Generates completion scripts for small command trees and compares their text; no shell is run.
 * Helpers cut the script at known function boundaries, so that most tests look only at the part
 * that depends on the commands and not at the fixed library. A shared fixture builds a tree with
 * one example of each flag and command variety, and its tests adjust the tree before generating.
 * The last test covers failing streams and file output for both the bash and the zsh generator.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tavrik/base/test_temp_dir.h"
#include "tavrik/command/annotations.h"
#include "tavrik/command/command.h"

namespace tavrik {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Args = std::vector<std::string>;

// Gives a command a Run function; a childless command without one, such as the fixture's topic, is
// left out of the script.
void Nothing(Command&, const Args&) {}

// Takes the command by non-const reference because generating sorts its word lists.
std::string Script(Command& root) {
  std::ostringstream out;
  EXPECT_FALSE(root.GenBashCompletion(out));
  return out.str();
}

// What follows the fixed function library: the root's own shell code, the
// per-command functions and the postscript.
std::string AfterPreamble(const std::string& script, const std::string& name) {
  // The leading newline and the "()" select the definition, since calls are indented and have no
  // parentheses. The first closing brace at the start of a line followed by an empty line then
  // ends that function, and the 4 skips those characters.
  std::size_t last = script.find("\n__" + name + "_handle_word()\n{\n");
  EXPECT_NE(last, std::string::npos);
  std::size_t end = script.find("\n}\n\n", last);
  EXPECT_NE(end, std::string::npos);
  return script.substr(end + 4);
}

// The per-command functions alone.
std::string Functions(const std::string& script, const std::string& name) {
  // Contains only functions if the root has no BashCompletionFunction; such code would come first
  // in the result.
  std::string rest = AfterPreamble(script, name);
  return rest.substr(0, rest.find("__start_"));
}

// The literal begins and ends with an empty line, as the script has one after the commands and one
// after the resets. The flag lines follow directly, and a further newline ends their section.
constexpr const char* kEmptyFlagResets = R"(
    flags=()
    two_word_flags=()
    local_nonpersistent_flags=()
    flags_with_completion=()
    flags_completion=()

)";

TEST(BashCompletionTest, RootWithoutChildren) {
  Command root;
  root.Use = "prog";
  root.Run = &Nothing;
  EXPECT_EQ(Functions(Script(root), "prog"),
            std::string("_root_command()\n{\n"
                        "    last_command=\"prog\"\n"
                        "    commands=()\n") +
                kEmptyFlagResets +
                "\n"
                "    must_have_one_flag=()\n"
                "    must_have_one_noun=()\n"
                "    noun_aliases=()\n"
                "}\n\n");
}

TEST(BashCompletionTest, HeaderPadsTheNameToThirtySixCharacters) {
  struct Case {
    std::string name;
    std::string header;
  };
  // Four characters leave 36 - 4 = 32 spaces, and one more belongs to the fixed text after the
  // field; 40 characters get no padding. The literal is split before "f" because a hex escape
  // takes every hex digit that follows, and "f" is one.
  const Case cases[] = {
      {"prog", "# bash completion for prog" + std::string(32, ' ') +
                   " -*- shell-script -*-\n"},
      // Padding counts characters, not bytes.
      {"pr\xC3\xBC"
       "f",
       "# bash completion for pr\xC3\xBC"
       "f" +
           std::string(32, ' ') + " -*- shell-script -*-\n"},
      {std::string(40, 'x'), "# bash completion for " + std::string(40, 'x') +
                                 " -*- shell-script -*-\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command root;
    root.Use = c.name;
    std::string script = Script(root);
    EXPECT_EQ(script.substr(0, script.find('\n') + 1), c.header);
  }
}

TEST(BashCompletionTest, PreambleFunctionsCarryTheRootName) {
  Command root;
  root.Use = "prog";
  const std::string script = Script(root);
  EXPECT_THAT(script, Not(HasSubstr("@ROOT@")));
  std::size_t at = 0;
  for (const char* fn :
       {"__prog_debug()", "__prog_init_completion()", "__prog_index_of_word()",
        "__prog_contains_word()", "__prog_handle_reply()",
        "__prog_handle_filename_extension_flag()",
        "__prog_handle_subdirs_in_dir_flag()", "__prog_handle_flag()",
        "__prog_handle_noun()", "__prog_handle_command()",
        "__prog_handle_word()"}) {
    SCOPED_TRACE(fn);
    // Each search starts where the last match was found, so the functions must also appear in the
    // order of the list. The surrounding newlines and brace make it match definitions, not calls.
    std::size_t next = script.find(std::string("\n") + fn + "\n{\n", at);
    ASSERT_NE(next, std::string::npos);
    at = next;
  }
}

// prog (persistent --config/-c for yaml and yml files, local --verbose/-v)
// with serve, which has required, hidden, deprecated, custom, subdirectory
// and file flags, positional words and a child with a colon in its name;
// plus commands that are left out: hidden, deprecated, a help topic and the
// help command.
class BashTreeTest : public ::testing::Test {
 protected:
  BashTreeTest() {
    root.Use = "prog";
    root.Run = &Nothing;
    // Persistent, so its lines are expected in the function of every listed command, not just in
    // the root's.
    root.PersistentFlags().StringP("config", "c", "", "config file");
    EXPECT_FALSE(root.MarkPersistentFlagFilename("config", {"yaml", "yml"}));
    root.Flags().BoolP("verbose", "v", false, "verbose output");

    serve.Use = "serve [env]";
    serve.Run = &Nothing;
    flags::FlagSet& f = serve.Flags();
    f.StringP("port", "p", "", "port");
    f.Bool("tls", false, "use TLS");
    f.String("secret", "", "hidden");
    f.String("old", "", "deprecated");
    f.String("theme", "", "custom completion");
    f.String("root", "", "a directory below /srv");
    f.String("any", "", "any file");
    serve.PersistentFlags().String("log", "", "log file");
    // One required flag with a value and one bool, to show the entries "--port=" and "--tls" side
    // by side.
    EXPECT_FALSE(serve.MarkFlagRequired("port"));
    EXPECT_FALSE(serve.MarkFlagRequired("tls"));
    EXPECT_FALSE(f.MarkHidden("secret"));
    EXPECT_FALSE(f.MarkDeprecated("old", "gone"));
    EXPECT_FALSE(serve.MarkFlagCustom("theme", "__prog_themes"));
    EXPECT_FALSE(
        f.SetAnnotation("root", std::string(kBashCompSubdirsInDir), {"/srv"}));
    // No extensions are given, so the expected handler is plain "_filedir".
    EXPECT_FALSE(serve.MarkFlagFilename("any"));
    // Both lists are out of order on purpose, so that the sorting can be seen in the script and in
    // the fields.
    serve.ValidArgs = {"staging", "prod"};
    serve.ArgAliases = {"stage", "production"};

    migrate.Use = "db:migrate";
    migrate.Run = &Nothing;
    serve.AddCommand(&migrate);

    hidden.Use = "hidden";
    hidden.Hidden = true;
    hidden.Run = &Nothing;
    // This child is runnable and not hidden itself; it must be missing because its parent is
    // skipped.
    hiddenChild.Use = "inner";
    hiddenChild.Run = &Nothing;
    hidden.AddCommand(&hiddenChild);
    old.Use = "old";
    old.Deprecated = "use serve";
    old.Run = &Nothing;
    // Has neither a Run function nor children, which makes it a help topic and not an available
    // command.
    topic.Use = "topic";
    root.AddCommand(&serve, &hidden, &old, &topic);
    // Adds the help command explicitly, since these tests do not execute the root, to check that
    // it is left out.
    root.InitDefaultHelpCmd();
  }
  // The tree refers to these objects by address, so they are members and live as long as the
  // fixture. A test can still change them after they were added.
  Command root, serve, migrate, hidden, hiddenChild, old, topic;
};

// Shared by the three expected functions: the root has the flag as its own, and the other two
// inherit it. The handler is repeated for "-c" because the shell looks up the spelling that was
// typed.
constexpr const char* kConfigLines =
    R"(    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__prog_handle_filename_extension_flag yaml|yml")
    two_word_flags+=("-c")
    flags_with_completion+=("-c")
    flags_completion+=("__prog_handle_filename_extension_flag yaml|yml")
)";

TEST_F(BashTreeTest, EverythingAfterThePreamble) {
  root.BashCompletionFunction = "__prog_themes() { COMPREPLY=(dark light); }";
  // Children come before parents, and own flags before inherited ones. "--secret" and "--old" are
  // missing as hidden and deprecated, and "--log=" has no local_nonpersistent_flags line because
  // it is persistent.
  const std::string expected =
      std::string(R"(__prog_themes() { COMPREPLY=(dark light); }
_prog_serve_db__migrate()
{
    last_command="prog_serve_db__migrate"
    commands=()
)") + kEmptyFlagResets +
      kConfigLines + R"(    flags+=("--log=")

    must_have_one_flag=()
    must_have_one_noun=()
    noun_aliases=()
}

_prog_serve()
{
    last_command="prog_serve"
    commands=()
    commands+=("db:migrate")
)" + kEmptyFlagResets +
      R"(    flags+=("--any=")
    flags_with_completion+=("--any")
    flags_completion+=("_filedir")
    local_nonpersistent_flags+=("--any=")
    flags+=("--log=")
    flags+=("--port=")
    two_word_flags+=("-p")
    local_nonpersistent_flags+=("--port=")
    flags+=("--root=")
    flags_with_completion+=("--root")
    flags_completion+=("__prog_handle_subdirs_in_dir_flag /srv")
    local_nonpersistent_flags+=("--root=")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__prog_themes")
    local_nonpersistent_flags+=("--theme=")
    flags+=("--tls")
    local_nonpersistent_flags+=("--tls")
)" + kConfigLines +
      R"(
    must_have_one_flag=()
    must_have_one_flag+=("--port=")
    must_have_one_flag+=("-p")
    must_have_one_flag+=("--tls")
    must_have_one_noun=()
    must_have_one_noun+=("prod")
    must_have_one_noun+=("staging")
    noun_aliases=()
    noun_aliases+=("production")
    noun_aliases+=("stage")
}

_root_command()
{
    last_command="prog"
    commands=()
    commands+=("serve")
)" + kEmptyFlagResets +
      kConfigLines + R"(    flags+=("--verbose")
    flags+=("-v")
    local_nonpersistent_flags+=("--verbose")

    must_have_one_flag=()
    must_have_one_noun=()
    noun_aliases=()
}

__start_prog()
{
    local cur prev words cword split
    declare -A flaghash 2>/dev/null || :
    if declare -F _init_completion >/dev/null 2>&1; then
        _init_completion -s || return
    else
        __prog_init_completion -n "=" || return
    fi

    local c=0
    local flags=()
    local two_word_flags=()
    local local_nonpersistent_flags=()
    local flags_with_completion=()
    local flags_completion=()
    local commands=("prog")
    local must_have_one_flag=()
    local must_have_one_noun=()
    local noun_aliases=()
    local last_command
    local nouns=()

    __prog_handle_word
}

if [[ $(type -t compopt) = "builtin" ]]; then
    complete -o default -F __start_prog prog
else
    complete -o default -o nospace -F __start_prog prog
fi

# ex: ts=4 sw=4 et filetype=sh
)";
  // Compares the whole text, so an extra line from a command or flag that should be left out fails
  // the test as well.
  EXPECT_EQ(AfterPreamble(Script(root), "prog"), expected);
  // The lists are sorted in place.
  EXPECT_THAT(serve.ValidArgs, ElementsAre("prod", "staging"));
  EXPECT_THAT(serve.ArgAliases, ElementsAre("production", "stage"));
}

TEST_F(BashTreeTest, RequiredFlagsOfEveryKind) {
  // Inherited required flags are not listed; a required bool has no "=".
  EXPECT_FALSE(root.MarkPersistentFlagRequired("config"));
  migrate.Flags().BoolP("dry-run", "n", false, "dry run");
  EXPECT_FALSE(migrate.MarkFlagRequired("dry-run"));
  std::string functions = Functions(Script(root), "prog");
  // The child's function is written first, so the text before "_prog_serve()" is that function
  // alone. The parentheses matter: "_prog_serve" without them also begins the child's own name.
  std::string migrateFn = functions.substr(0, functions.find("_prog_serve()"));
  // The match runs on to the next section, which shows that the inherited "--config" was not added
  // to the list.
  EXPECT_THAT(migrateFn, HasSubstr("    must_have_one_flag=()\n"
                                   "    must_have_one_flag+=(\"--dry-run\")\n"
                                   "    must_have_one_flag+=(\"-n\")\n"
                                   "    must_have_one_noun=()\n"));
  EXPECT_THAT(migrateFn, HasSubstr("    flags+=(\"--dry-run\")\n"
                                   "    flags+=(\"-n\")\n"));
  // The root's function is the last one, so the rest of the text from its name on belongs to it.
  std::string rootFn = functions.substr(functions.find("_root_command()"));
  // The same flag is demanded here, where it is the command's own; as it takes a value, its long
  // form keeps the "=".
  EXPECT_THAT(rootFn, HasSubstr("    must_have_one_flag=()\n"
                                "    must_have_one_flag+=(\"--config=\")\n"
                                "    must_have_one_flag+=(\"-c\")\n"));
}

TEST_F(BashTreeTest, ScriptForASubcommand) {
  // The command the script is made for is its root, named by its own name;
  // the stems keep the whole command path.
  const std::string functions = Functions(Script(serve), "serve");
  EXPECT_THAT(functions, ::testing::StartsWith("_prog_serve_db__migrate()\n"));
  // The function has the fixed name, but last_command holds the full path, which must agree with
  // the child's function name above.
  EXPECT_THAT(functions, HasSubstr("\n_root_command()\n{\n"
                                   "    last_command=\"prog_serve\"\n"));
  // The handler has to use the new name, because this script's library defines its functions with
  // "__serve_" and not "__prog_".
  EXPECT_THAT(functions, HasSubstr("(\"__serve_handle_filename_extension_flag "
                                   "yaml|yml\")"));
  // The command is written as _root_command instead, not in addition.
  EXPECT_THAT(functions, Not(HasSubstr("_prog_serve()")));
}

TEST(BashCompletionTest, WordsThatNeedQuoting) {
  Command root;
  root.Use = "prog";
  root.Run = &Nothing;
  // The entries cover spaces, double quotes, command substitution in both spellings, a backslash
  // and a tab. They are given unsorted, so the expected lines also show the byte order, in which
  // "$" comes before the letters.
  root.ValidArgs = {"two words",  "say \"hi\"", "$(touch x)",
                    "back`tick`", "a\\b",       "tab\there"};
  const std::string functions = Functions(Script(root), "prog");
  // The raw string needs its own delimiter because the expected lines contain `)` followed by a
  // double quote, which would end a plain one.
  EXPECT_THAT(functions, HasSubstr(R"SH(    must_have_one_noun=()
    must_have_one_noun+=("\$(touch x)")
    must_have_one_noun+=("a\\b")
    must_have_one_noun+=("back\`tick\`")
    must_have_one_noun+=("say \"hi\"")
    must_have_one_noun+=("tab\there")
    must_have_one_noun+=("two words")
)SH"));
}

TEST(BashCompletionTest, RootNameWithColon) {
  // The start function's name has "__" for ":", and it calls the preamble
  // under the root's own name, so the two meet.
  Command root;
  root.Use = "my:app";
  std::string rest = AfterPreamble(Script(root), "my:app");
  EXPECT_THAT(rest, HasSubstr("__start_my__app()\n{\n"));
  // The definition has "__" for the colon while the call inside keeps it, because the library's
  // functions are defined under the plain name.
  EXPECT_THAT(rest, HasSubstr("        __my:app_init_completion -n \"=\""));
  EXPECT_THAT(rest, HasSubstr("    __my:app_handle_word\n}\n"));
  EXPECT_THAT(rest, HasSubstr("    complete -o default -F __start_my__app "
                              "my:app\n"));
}

TEST(CompletionOutputTest, WriteErrorsAndFiles) {
  struct Generator {
    const char* name;
    // Pointers to member functions let both generators go through the same checks, each on a fresh
    // tree.
    Error (Command::*to_stream)(std::ostream&);
    Error (Command::*to_file)(const std::string&);
  };
  const Generator generators[] = {
      {"bash", &Command::GenBashCompletion, &Command::GenBashCompletionFile},
      {"zsh", &Command::GenZshCompletion, &Command::GenZshCompletionFile},
  };
  const test::TempDir temp;
  const std::filesystem::path dir = temp.path();
  for (const Generator& g : generators) {
    SCOPED_TRACE(g.name);
    Command root, child;
    root.Use = "prog";
    child.Use = "child";
    child.Run = &Nothing;
    root.AddCommand(&child);

    // A stream without a buffer is in a failed state from the start, so every write to it fails.
    std::ostream broken(nullptr);
    Error err = (root.*g.to_stream)(broken);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), "write: the output stream failed");

    std::ostringstream expected;
    // The text from a working stream is the reference for what the file must contain.
    EXPECT_FALSE((root.*g.to_stream)(expected));
    const std::string path = (dir / g.name).string();
    {
      // Leaves a file 100 characters longer than the script in place; if it were not truncated, a
      // tail of "x" would remain. The block closes the stream, and so flushes it, before the
      // generator opens the same path.
      std::ofstream longer(path);
      longer << std::string(expected.str().size() + 100, 'x');
    }
    EXPECT_FALSE((root.*g.to_file)(path));
    std::ifstream in(path);
    std::ostringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), expected.str());

    // The directory "missing" is not created, so opening the file fails; the message must name the
    // path and the reason.
    const std::string missing = (dir / "missing" / g.name).string();
    err = (root.*g.to_file)(missing);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), "open " + missing + ": no such file or directory");
  }
}

}  // namespace
}  // namespace tavrik
