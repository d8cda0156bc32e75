// `tavrik init`: the generated files compared byte for byte, the directory
// rules and every failure.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "generator_support.h"

namespace tavrik::e2e {
namespace {

TEST(GeneratorInitTest, WritesTheThreeFilesForEachLicense) {
  struct Case {
    // Doubles as the suffix of the golden names, so "mit" is compared with LICENSE.mit and
    // main.go.mit.
    std::string license;
    bool pellan;
    std::string root_golden;  // empty: the root command file is not compared
  };
  const Case kCases[] = {
      {"none", true, "root.go.none"},
      {"none", false, "root.go.none.nopellan"},
      {"apache", true, "root.go.apache"},
      {"apache", false, "root.go.apache.nopellan"},
      {"mit", true, ""},
      {"bsd", true, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.license + (c.pellan ? " with pellan" : " without pellan"));
    // A fresh sandbox per case is required: each one creates src/app, and init refuses a directory
    // that already has visible entries.
    GeneratorSandbox box;
    std::vector<std::string> args = {"init", "-a",      kAuthor,
                                     "-l",   c.license, "app"};
    // The flag follows the positional name, so this also relies on flags being parsed after
    // arguments. With pellan true nothing is passed and the default applies.
    if (!c.pellan) args.push_back("--pellan=false");
    RunResult r = box.Tavrik(args);
    const std::string app = box.src() + "/app";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, ReadyMessage(app));
    EXPECT_EQ(r.err, "");
    // If both files were missing the check would still fail, because ReadFile then returns a text
    // containing the path, and the two paths differ.
    EXPECT_EQ(ReadFile(app + "/LICENSE"), Golden("LICENSE." + c.license));
    EXPECT_EQ(ReadFile(app + "/main.go"), Golden("main.go." + c.license));
    if (!c.root_golden.empty()) {
      EXPECT_EQ(ReadFile(app + "/cmd/root.go"), Golden(c.root_golden));
    } else {
      EXPECT_TRUE(Exists(app + "/cmd/root.go"));
    }
  }
}

TEST(GeneratorInitTest, DefaultsToApacheAndTheAliasesWorkAlike) {
  for (const char* alias : {"init", "create", "initialize", "initialise"}) {
    SCOPED_TRACE(alias);
    GeneratorSandbox box;
    // Neither -l nor --pellan is given, so matching root.go.apache below pins both defaults.
    RunResult r = box.Tavrik({alias, "-a", kAuthor, "app"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, ReadyMessage(box.src() + "/app"));
    EXPECT_EQ(ReadFile(box.src() + "/app/LICENSE"), Golden("LICENSE.apache"));
    EXPECT_EQ(ReadFile(box.src() + "/app/cmd/root.go"),
              Golden("root.go.apache"));
  }
}

TEST(GeneratorInitTest, WithoutArgumentsUsesTheWorkingDirectory) {
  GeneratorSandbox box;
  const std::string proj = box.src() + "/example.com/jane/proj";
  // Only dot-entries: the directory counts as empty.
  std::filesystem::create_directories(proj + "/.git");
  box.dir().WriteFile("go/src/example.com/jane/proj/.gitignore", "bin/\n");
  RunResult r = box.TavrikIn(proj, {"init", "-l", "none"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ReadyMessage(proj));
  const std::string main_go = ReadFile(proj + "/main.go");
  // The import path is the project's path below src, plus /cmd. The newlines on both sides make
  // the match cover a whole line.
  EXPECT_NE(main_go.find("\nimport \"example.com/jane/proj/cmd\"\n"),
            std::string::npos)
      << main_go;
  const std::string root_go = ReadFile(proj + "/cmd/root.go");
  EXPECT_NE(root_go.find("\tUse:   \"proj\",\n"), std::string::npos);
  EXPECT_NE(root_go.find("pellan.SetConfigName(\".proj\")"), std::string::npos);
  // Without YEAR or an author setting: the current year and the registry's
  // default author.
  box.env().erase("YEAR");
  // The first project directory now holds generated files, so the second run needs an empty one.
  const std::string other = box.src() + "/other";
  std::filesystem::create_directories(other);
  r = box.TavrikIn(other, {"init"});
  EXPECT_EQ(r.status, 0);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // tm_year counts from 1900, so 2031 is stored as 131. The prefix runs on into the license text,
  // which also shows that Apache is chosen without -l.
  EXPECT_TRUE(
      ReadFile(other + "/main.go")
          .starts_with(
              "// Copyright \u00a9 " + std::to_string(local.tm_year + 1900) +
              " NAME HERE <EMAIL ADDRESS>\n//\n// Licensed under the Apache"));
}

TEST(GeneratorInitTest, AWorkspaceReachedThroughASymbolicLink) {
  // GOPATH names a link to the workspace, and the shell's PWD keeps the path
  // through it: the working directory lies under the source path as named.
  GeneratorSandbox box;
  std::filesystem::create_directory_symlink(box.gopath(),
                                            box.root() + "/golink");
  box.env()["GOPATH"] = box.root() + "/golink";
  const std::string proj = box.root() + "/golink/src/proj";
  std::filesystem::create_directories(proj);
  // The kernel reports a working directory with links resolved, so only PWD can carry the spelling
  // through golink.
  box.env()["PWD"] = proj;
  RunResult r = box.TavrikIn(proj, {"init"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ReadyMessage(proj));
  // Depends on the project the init run above has just made in the same directory.
  r = box.TavrikIn(proj, {"add", "serve"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "serve created at " + proj + "/cmd/serve.go\n");
  // Looks through the real path, proving that the link and the workspace hold the same file.
  EXPECT_TRUE(Exists(box.src() + "/proj/cmd/serve.go"));
}

TEST(GeneratorInitTest, AnImportPathNamesTheApplicationByItsLastElement) {
  GeneratorSandbox box;
  RunResult r = box.Tavrik({"init", "example.com/jane/app"});
  const std::string app = box.src() + "/example.com/jane/app";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ReadyMessage(app));
  EXPECT_NE(
      ReadFile(app + "/main.go").find("import \"example.com/jane/app/cmd\""),
      std::string::npos);
  const std::string root_go = ReadFile(app + "/cmd/root.go");
  EXPECT_NE(root_go.find("\tUse:   \"app\",\n"), std::string::npos);
  EXPECT_NE(root_go.find("$HOME/.app.yaml"), std::string::npos);
}

TEST(GeneratorInitTest, Failures) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string cwd;  // relative to the sandbox root
    std::string message;
  };
  // Shared by all the cases, so a run that wrote files could disturb later ones. It must exist
  // before the table, whose messages contain its root.
  GeneratorSandbox box;
  box.dir().WriteFile("go/src/full/README", "hello\n");
  // One byte is enough to make this a non-empty file; it also serves as the non-directory parent
  // in file/sub.
  box.dir().WriteFile("go/src/file", "x");
  std::filesystem::create_directories(box.root() + "/outside");
  const std::string root = box.root();
  // Expected messages hold the resolved path: a/../../.. starts in go/src, enters a, then climbs
  // through go/src and go to the sandbox root. The license "mit " keeps its trailing space, so
  // names are matched untrimmed.
  const Case kCases[] = {
      {"two arguments",
       {"init", "a", "b"},
       "",
       "please provide only one argument"},
      {"blank name", {"init", ""}, "", "can't create project with blank name"},
      {"missing relative path",
       {"init", "./missing"},
       "",
       "can't read path info: lstat " + root +
           "/missing: no such file or directory"},
      {"non-empty directory",
       {"init", "full"},
       "",
       "Tavrik will not create a new project in a non empty directory: " +
           root + "/go/src/full"},
      {"non-empty file",
       {"init", "file"},
       "",
       "Tavrik will not create a new project in a non empty directory: " +
           root + "/go/src/file"},
      {"non-empty working directory",
       {"init"},
       "go/src/full",
       "Tavrik will not create a new project in a non empty directory: " +
           root + "/go/src/full"},
      {"outside every workspace",
       {"init", root + "/outside"},
       "",
       root + "/outside is not inside a Go source path (" + root +
           "/go/src); a Go project must lie inside $GOPATH/src"},
      {"a name that leads out of the workspace",
       {"init", "a/../../.."},
       "",
       root + " is not inside a Go source path (" + root +
           "/go/src); a Go project must lie inside $GOPATH/src"},
      {"the source path itself",
       {"init", "."},
       "go/src",
       root + "/go/src is not inside a Go source path (" + root +
           "/go/src); a Go project must lie inside $GOPATH/src"},
      {"unknown license",
       {"init", "-l", "mit ", "lic"},
       "",
       "unknown license: mit "},
      {"a path through a regular file",
       {"init", "file/sub"},
       "",
       "stat " + root + "/go/src/file/sub: not a directory"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // An empty cwd gives the root itself, which is why ./missing is reported as missing directly
    // under it.
    RunResult r = box.TavrikIn(root + "/" + c.cwd, c.args);
    EXPECT_EQ(r.status, 1);
    // Errors are expected on standard output, with standard error left empty.
    EXPECT_EQ(r.out, "Error: " + c.message + "\n");
    EXPECT_EQ(r.err, "");
  }
  // Two cases name a: one with a second argument, one as the first step of a path that leaves the
  // workspace. Neither may create it.
  EXPECT_FALSE(Exists(root + "/go/src/a"));
  EXPECT_FALSE(Exists(root + "/go/src/full/main.go"));
  // The root is where a/../../.. ends up, so a license file here would mean the project was
  // written outside the workspace.
  EXPECT_FALSE(Exists(root + "/LICENSE"));
  EXPECT_FALSE(Exists(root + "/go/LICENSE"));
  // The license is resolved after the directory is made, before any file;
  // the failed run removes the directory it made.
  EXPECT_FALSE(Exists(root + "/go/src/lic"));
}

}  // namespace
}  // namespace tavrik::e2e
