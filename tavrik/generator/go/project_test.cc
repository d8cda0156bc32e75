// The project model over a workspace of two GOPATH entries.
#include "tavrik/generator/go/project.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tavrik/generator/helpers.h"
#include "tavrik/generator/test_util.h"

namespace tavrik::generator::go {
namespace {

using testing::RunInChild;
using testing::ScratchDir;

// GOPATH must be set before the source paths are first resolved.
const ScratchDir& Workspace() {
  static const ScratchDir* dir = [] {
    auto* d = new ScratchDir;
    d->Mkdir("one/src");
    d->Mkdir("two/src");
    ::setenv("GOPATH", (d->path() + "/one:" + d->path() + "/two").c_str(), 1);
    return d;
  }();
  return *dir;
}
const bool kWorkspaceReady = (Workspace(), true);

std::string Src(int n) {
  return Workspace() / (n == 1 ? "one/src" : "two/src");
}

// Runs `fn` with `dir` as the working directory.
template <typename F>
auto InDir(const std::string& dir, F fn) {
  std::string old = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
  auto result = fn();
  std::filesystem::current_path(old);
  return result;
}

TEST(SrcPathsTest, OneSourceDirectoryPerEntryInOrder) {
  ASSERT_TRUE(kWorkspaceReady);
  EXPECT_EQ(srcPaths(), (std::vector<std::string>{Src(1), Src(2)}));
}

TEST(IsCmdDirTest, ComparesTheLastElement) {
  for (const char* yes :
       {"cmd", "cmds", "command", "commands", "/a/b/cmd", "a/commands/"}) {
    EXPECT_TRUE(isCmdDir(yes)) << yes;
  }
  for (const char* no : {"Cmd", "cmd.go", "mycmd", "cmd/x", "", "/"}) {
    EXPECT_FALSE(isCmdDir(no)) << no;
  }
}

TEST(FindCmdDirTest, PrefersTheFirstCandidateInByteOrder) {
  ScratchDir dir;
  EXPECT_EQ(findCmdDir(dir / "missing"), "cmd");
  EXPECT_EQ(findCmdDir(dir.Mkdir("empty")), "cmd");

  dir.Mkdir("p/commands");
  dir.WriteFile("p/main.go", "");
  EXPECT_EQ(findCmdDir(dir / "p"), "commands");
  dir.Mkdir("p/command");
  dir.Mkdir("p/cmds");
  EXPECT_EQ(findCmdDir(dir / "p"), "cmds");
  // Entries count by name alone: a regular file named cmd qualifies.
  dir.WriteFile("p/cmd", "");
  EXPECT_EQ(findCmdDir(dir / "p"), "cmd");

  // A non-empty command directory names itself; an empty one is "cmd".
  dir.WriteFile("q/commands/root.go", "");
  EXPECT_EQ(findCmdDir(dir / "q/commands"), "commands");
  EXPECT_EQ(findCmdDir(dir.Mkdir("r/cmds")), "cmd");
}

TEST(NewProjectTest, PlacesTheProjectInTheRightWorkspace) {
  // Found under the second source path only.
  std::filesystem::create_directories(Src(2) + "/host/only-two");
  Project found = NewProject("host/only-two");
  EXPECT_EQ(found.AbsPath(), Src(2) + "/host/only-two");
  EXPECT_EQ(found.Name(), "host/only-two");

  // Not found: the workspace holding the working directory decides...
  const std::string inside_two = Workspace().Mkdir("two/elsewhere");
  Project p = InDir(inside_two, [] { return NewProject("host/new"); });
  EXPECT_EQ(p.AbsPath(), Src(2) + "/host/new");
  // ...and outside every workspace it is the first.
  ScratchDir outside;
  p = InDir(outside.path(), [] { return NewProject("host/new"); });
  EXPECT_EQ(p.AbsPath(), Src(1) + "/host/new");
  EXPECT_EQ(p.SrcPath(), Src(1));
  EXPECT_EQ(p.CmdPath(), Src(1) + "/host/new/cmd");

  testing::Exit exit = RunInChild([] { (void)NewProject(""); });
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.out, "Error: can't create project with blank name\n");
}

TEST(NewProjectFromPathTest, NamesTheProjectByItsPathBelowTheSourceDirectory) {
  const std::string app = Src(1) + "/x/app";
  std::filesystem::create_directories(app);
  Project p = NewProjectFromPath(app);
  EXPECT_EQ(p.AbsPath(), app);
  EXPECT_EQ(p.Name(), "x/app");
  EXPECT_EQ(p.SrcPath(), Src(1));

  // A command directory with contents stands for its project.
  std::filesystem::create_directories(app + "/cmd");
  std::ofstream(app + "/cmd/root.go") << "package cmd\n";
  Project from_cmd = NewProjectFromPath(app + "/cmd");
  EXPECT_EQ(from_cmd.AbsPath(), app + "/");
  EXPECT_EQ(from_cmd.Name(), "x/app");
  EXPECT_EQ(from_cmd.CmdPath(), app + "/cmd");

  // A project whose name merely ends in "cmd" keeps its name.
  const std::string mycmd = Src(1) + "/x/mycmd";
  std::filesystem::create_directories(mycmd + "/cmd");
  std::ofstream(mycmd + "/cmd/root.go") << "package cmd\n";
  Project ends_in_cmd = NewProjectFromPath(mycmd);
  EXPECT_EQ(ends_in_cmd.AbsPath(), mycmd);
  EXPECT_EQ(ends_in_cmd.Name(), "x/mycmd");
}

TEST(NewProjectFromPathTest, FollowsOneSymbolicLink) {
  const std::string target = Src(2) + "/linked/app";
  std::filesystem::create_directories(target);
  ScratchDir dir;
  std::filesystem::create_symlink(target, dir / "abs");
  Project p = NewProjectFromPath(dir / "abs");
  EXPECT_EQ(p.AbsPath(), target);
  EXPECT_EQ(p.Name(), "linked/app");

  // A relative target is taken from the link's own directory.
  std::filesystem::create_symlink("app", Src(2) + "/linked/rel");
  ScratchDir elsewhere;
  p = InDir(elsewhere.path(),
            [&] { return NewProjectFromPath(Src(2) + "/linked/rel"); });
  EXPECT_EQ(p.AbsPath(), target);
  EXPECT_EQ(p.Name(), "linked/app");
}

TEST(NewProjectFromPathTest, Failures) {
  ScratchDir outside;
  struct Case {
    std::string path, want;
  };
  const Case kCases[] = {
      {"", "can't create project: absPath can't be blank"},
      {"rel/app", "can't create project: absPath is not absolute"},
      {outside / "missing", "can't read path info: lstat " +
                                (outside / "missing") +
                                ": no such file or directory"},
      {outside.path(), outside.path() + " is not inside a Go source path (" +
                           Src(1) + ", " + Src(2) +
                           "); a Go project must lie inside $GOPATH/src"},
      // A text prefix of a source path is not a directory below it.
      {Workspace().Mkdir("one/srcx/app"),
       Workspace() / "one/srcx/app" + " is not inside a Go source path (" +
           Src(1) + ", " + Src(2) +
           "); a Go project must lie inside $GOPATH/src"},
      {Src(1), Src(1) + " is not inside a Go source path (" + Src(1) + ", " +
                   Src(2) + "); a Go project must lie inside $GOPATH/src"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    testing::Exit exit = RunInChild([&] { (void)NewProjectFromPath(c.path); });
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.out, "Error: " + c.want + "\n");
  }
}

TEST(NewProjectTest, ANameCannotLeadOutOfItsSourcePath) {
  std::filesystem::create_directories(Src(2) + "/host");
  for (const char* name : {"..", "../..", "a/../../..", "host/../../x", "."}) {
    SCOPED_TRACE(name);
    testing::Exit exit = RunInChild([&] { (void)NewProject(name); });
    EXPECT_EQ(exit.status, 1);
    EXPECT_TRUE(
        exit.out.ends_with(" is not inside a Go source path (" + Src(1) +
                           "); a Go project must lie inside $GOPATH/src\n"))
        << exit.out;
  }
  // Found from the second source path, it is measured against that one.
  Workspace().Mkdir("two/beside");
  testing::Exit exit = RunInChild([] { (void)NewProject("../beside"); });
  EXPECT_EQ(exit.out, "Error: " + Workspace() / "two/beside" +
                          " is not inside a Go source path (" + Src(2) +
                          "); a Go project must lie inside $GOPATH/src\n");
  // A name that stays inside is cleaned.
  EXPECT_EQ(NewProject("host/../app").AbsPath(), Src(1) + "/app");
}

TEST(LiesInsideTest, ComparesWholeElementsWithLinksResolved) {
  ScratchDir dir;
  const std::string src = dir.Mkdir("real/go/src");
  std::filesystem::create_symlink(dir / "real", dir / "home");
  std::filesystem::create_symlink("/", dir / "real/go/src/escape");
  struct Case {
    std::string dir, src;
    bool want;
  };
  const Case kCases[] = {
      {src + "/app", src, true},
      {src + "/not/made/yet", src, true},
      {dir / "home/go/src/app", src, true},  // through a linked home
      {src + "/app", dir / "home/go/src", true},
      {src, src, false},
      {src + "x/app", src, false},
      {src + "/../app", src, false},
      {src + "/escape/etc", src, false},  // a link out of the workspace
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dir + " in " + c.src);
    EXPECT_EQ(liesInside(c.dir, c.src), c.want);
  }
}

TEST(TrimSrcPathTest, IsLexical) {
  EXPECT_EQ(trimSrcPath("/go/src/a/b/", "/go/src"), "a/b");
  EXPECT_EQ(trimSrcPath("/go/src/", "/go/src"), ".");
}

}  // namespace
}  // namespace tavrik::generator::go
