// `tavrik add`: the command file compared byte for byte, where it goes, and
// every failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "generator_support.h"

namespace tavrik::e2e {
namespace {

// A sandbox holding a freshly initialised application "app" (apache).
class GeneratorAddTest : public ::testing::Test {
 protected:
  // Each test gets its own sandbox and project. The ASSERT stops a test whose project could not be
  // made, since its other checks would mean nothing.
  void SetUp() override {
    RunResult r = box_.Tavrik({"init", "-a", kAuthor, "app"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  std::string app() const { return box_.src() + "/app"; }

  GeneratorSandbox box_;
};

// The tail of the message for a refused command name; the quoted name goes in front of it.
const std::string kGoRule =
    ": it must give a Go identifier (letters, digits and _, not starting with "
    "a digit)";

// `s` in double quotes with backslash escapes, as error messages quote names.
std::string Quoted(const std::string& s) {
  // For example, a"b becomes "a\"b", and a line break becomes a backslash and an n, so the message
  // stays on one line.
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The separator in serve-config is dropped and the next letter raised, which gives serveConfig for
// the file, the message and the code.
TEST_F(GeneratorAddTest, WritesTheCommandFileFromTheRootOrTheCommandDirectory) {
  const std::string file = app() + "/cmd/serveConfig.go";
  RunResult r = box_.TavrikIn(app(), {"add", "-a", kAuthor, "serve-config"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "serveConfig created at " + file + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(file), Golden("serve.go.apache"));

  // From inside the command directory the file lands in the same place.
  r = box_.TavrikIn(app() + "/cmd", {"add", "other"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "other created at " + app() + "/cmd/other.go\n");
  EXPECT_TRUE(Exists(app() + "/cmd/other.go"));

  // The same name again is refused and the first file stays as it was.
  r = box_.TavrikIn(app() + "/cmd", {"add", "serve_config"});
  EXPECT_EQ(r.status, 1);
  // serve_config also turns into serveConfig, so it meets the file that serve-config made: the
  // check is on the converted name, not on the argument as typed.
  EXPECT_EQ(r.out, "Error: " + file + " already exists\n");
  EXPECT_EQ(ReadFile(file), Golden("serve.go.apache"));
}

TEST_F(GeneratorAddTest, ParentAndTargetPackage) {
  RunResult r = box_.TavrikIn(app(), {"add", "serve", "-p", "configCmd"});
  EXPECT_EQ(r.status, 0);
  const std::string serve = ReadFile(app() + "/cmd/serve.go");
  // The pattern starts with a line break and runs to the end of the AddCommand line, so it proves
  // that the call is the first statement of init and that the parent is the name given with -p.
  EXPECT_NE(serve.find("\nfunc init() {\n\tconfigCmd.AddCommand(serveCmd)\n"),
            std::string::npos)
      << serve;

  // -t names the project regardless of the working directory.
  r = box_.Tavrik({"add", "-t", "app", "status"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "status created at " + app() + "/cmd/status.go\n");
  // A project that does not exist yet goes under the first source path.
  r = box_.Tavrik({"add", "--package", "example.com/jane/later", "serve"});
  EXPECT_EQ(r.status, 0);
  // Neither the project nor its parent directories existed before; add creates the whole path and
  // falls back to cmd as the command directory.
  EXPECT_EQ(r.out, "serve created at " + box_.src() +
                       "/example.com/jane/later/cmd/serve.go\n");
  EXPECT_NE(ReadFile(box_.src() + "/example.com/jane/later/cmd/serve.go")
                .find("package cmd\n"),
            std::string::npos);
}

// The directory's name also becomes the package name, so the new file must say "package commands"
// to compile beside root.go.
TEST(GeneratorAddDirectoryTest, UsesTheExistingCommandDirectory) {
  // Only a commands directory: that is where new commands go, under its name.
  GeneratorSandbox box;
  box.dir().WriteFile("go/src/tool/commands/root.go", "package commands\n");
  RunResult r = box.TavrikIn(box.src() + "/tool", {"add", "-l", "none", "x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "x created at " + box.src() + "/tool/commands/x.go\n");
  EXPECT_TRUE(ReadFile(box.src() + "/tool/commands/x.go")
                  .starts_with(
                      "// Copyright \u00a9 2031 NAME HERE <EMAIL ADDRESS>\n\n\n"
                      "package commands\n"));
}

// Every case must end with status 1, exactly one error on standard output and nothing on standard
// error. The cases share one project, so the checks after the loop can tell whether any of them
// left a file behind.
TEST_F(GeneratorAddTest, Failures) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string cwd;
    // The text between "Error: " and the final line break, which the loop adds.
    std::string message;
  };
  // Two cases name this directory in their message: one runs in it, and the other reaches it with
  // "../..", which is taken from go/src and not from the working directory.
  const std::string root = box_.root();
  const Case kCases[] = {
      {"no name", {"add"}, app(), "add needs a name for the command"},
      {"an empty name", {"add", ""}, app(), "add needs a name for the command"},
      {"unknown license",
       {"add", "-l", "bogus", "x"},
       app(),
       "unknown license: bogus"},
      {"outside every workspace",
       {"add", "x"},
       root,
       root + " is not inside a Go source path (" + root +
           "/go/src); a Go project must lie inside $GOPATH/src"},
      {"a package that leads out of the workspace",
       {"add", "-t", "../..", "x"},
       app(),
       root + " is not inside a Go source path (" + root +
           "/go/src); a Go project must lie inside $GOPATH/src"},
      {"a path",
       {"add", "../evil"},
       app(),
       "invalid command name " + Quoted("../evil") + kGoRule},
      {"a nested path",
       {"add", "a/b"},
       app(),
       "invalid command name " + Quoted("a/b") + kGoRule},
      {"a dot",
       {"add", "."},
       app(),
       "invalid command name " + Quoted(".") + kGoRule},
      {"two dots",
       {"add", ".."},
       app(),
       "invalid command name " + Quoted("..") + kGoRule},
      {"an absolute path",
       {"add", "/tmp/x"},
       app(),
       "invalid command name " + Quoted("/tmp/x") + kGoRule},
      {"a space",
       {"add", "x y"},
       app(),
       "invalid command name " + Quoted("x y") + kGoRule},
      {"a quote",
       {"add", "a\"b"},
       app(),
       "invalid command name " + Quoted("a\"b") + kGoRule},
      {"a backslash",
       {"add", "a\\b"},
       app(),
       "invalid command name " + Quoted("a\\b") + kGoRule},
      {"a line break",
       {"add", "a\nb"},
       app(),
       "invalid command name " + Quoted("a\nb") + kGoRule},
      {"a leading digit",
       {"add", "1x"},
       app(),
       "invalid command name " + Quoted("1x") + kGoRule},
      {"only separators",
       {"add", "-"},
       app(),
       "invalid command name " + Quoted("-") + kGoRule},
      {"a parent that is code",
       {"add", "x", "-p", "x); panic(1); ("},
       app(),
       "invalid parent name \"x); panic(1); (\": it must be the variable of a "
       "command, a Go identifier (letters, digits and _, not starting with a "
       "digit) that is not a keyword"},
      {"a parent that is a keyword",
       {"add", "x", "-p", "func"},
       app(),
       "invalid parent name \"func\": it must be the variable of a command, a "
       "Go identifier (letters, digits and _, not starting with a digit) that "
       "is not a keyword"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RunResult r = box_.TavrikIn(c.cwd, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: " + c.message + "\n");
    EXPECT_EQ(r.err, "");
  }
  // These are places where a refused name could have landed had it been used as a path: "../evil"
  // beside cmd, "a/b" in a new directory below it. x.go would come from a case whose license or
  // parent is wrong.
  EXPECT_FALSE(Exists(app() + "/cmd/x.go"));
  EXPECT_FALSE(Exists(app() + "/evil.go"));
  EXPECT_FALSE(Exists(app() + "/cmd/a"));
  EXPECT_FALSE(Exists(root + "/go/cmd"));
  // Counting the entries also catches a leftover under a name not listed above.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(app() + "/cmd"),
                          std::filesystem::directory_iterator()),
            1);  // root.go
}

// Go identifiers may hold letters of any script, so only the shape of the name matters here. A C++
// project refuses both of these kinds of name.
TEST_F(GeneratorAddTest, AKeywordOrLetterOfAnyScriptMakesACommand) {
  // A keyword is fine: it only appears inside fooCmd, texts and a file name.
  RunResult r = box_.TavrikIn(app(), {"add", "func"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(ReadFile(app() + "/cmd/func.go").find("var funcCmd = "),
            std::string::npos);
  r = box_.TavrikIn(app(), {"add", "caf\u00e9-\u00fcber"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Exists(app() + "/cmd/caf\u00e9\u00dcber.go"));
}

// Only the first argument names a command; the second is neither an error nor a second command.
TEST_F(GeneratorAddTest, ExtraArgumentsAreIgnored) {
  RunResult r = box_.TavrikIn(app(), {"add", "a", "b"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "a created at " + app() + "/cmd/a.go\n");
  EXPECT_FALSE(Exists(app() + "/cmd/b.go"));
}

}  // namespace
}  // namespace tavrik::e2e
