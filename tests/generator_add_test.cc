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
  void SetUp() override {
    RunResult r = box_.Tavrik({"init", "-a", kAuthor, "app"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  std::string app() const { return box_.src() + "/app"; }

  GeneratorSandbox box_;
};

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
  EXPECT_EQ(r.out, "Error: " + file + " already exists\n");
  EXPECT_EQ(ReadFile(file), Golden("serve.go.apache"));
}

TEST_F(GeneratorAddTest, ParentAndTargetPackage) {
  RunResult r = box_.TavrikIn(app(), {"add", "serve", "-p", "configCmd"});
  EXPECT_EQ(r.status, 0);
  const std::string serve = ReadFile(app() + "/cmd/serve.go");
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
  EXPECT_EQ(r.out, "serve created at " + box_.src() +
                       "/example.com/jane/later/cmd/serve.go\n");
  EXPECT_NE(ReadFile(box_.src() + "/example.com/jane/later/cmd/serve.go")
                .find("package cmd\n"),
            std::string::npos);
}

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

TEST_F(GeneratorAddTest, Failures) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string cwd;
    std::string message;
  };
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
       "Rel: can't make " + root + " relative to "},
      {"a path",
       {"add", "../evil"},
       app(),
       "invalid command name \"../evil\": a command name cannot contain \"/\" "
       "or be \".\" or "
       "\"..\""},
      {"a nested path",
       {"add", "a/b"},
       app(),
       "invalid command name \"a/b\": a command name cannot contain \"/\" or "
       "be \".\" or \"..\""},
      {"a dot",
       {"add", "."},
       app(),
       "invalid command name \".\": a command name cannot contain \"/\" or be "
       "\".\" or \"..\""},
      {"two dots",
       {"add", ".."},
       app(),
       "invalid command name \"..\": a command name cannot contain \"/\" or be "
       "\".\" or \"..\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RunResult r = box_.TavrikIn(c.cwd, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: " + c.message + "\n");
    EXPECT_EQ(r.err, "");
  }
  EXPECT_FALSE(Exists(app() + "/cmd/x.go"));
  EXPECT_FALSE(Exists(app() + "/evil.go"));
  EXPECT_FALSE(Exists(app() + "/cmd/a"));
}

TEST_F(GeneratorAddTest, ExtraArgumentsAreIgnored) {
  RunResult r = box_.TavrikIn(app(), {"add", "a", "b"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "a created at " + app() + "/cmd/a.go\n");
  EXPECT_FALSE(Exists(app() + "/cmd/b.go"));
}

}  // namespace
}  // namespace tavrik::e2e
