// Files written whole or not at all, and a failed run that removes what it
// created and nothing else.
#include "tavrik/generator/project_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrik/generator/helpers.h"
#include "tavrik/generator/test_util.h"

namespace tavrik::generator {
namespace {

using testing::ReadFile;
using testing::RunInChild;
using testing::ScratchDir;

// The names below `dir`, relative and sorted (directories end in "/").
std::vector<std::string> Tree(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(dir)) {
    std::string name = std::filesystem::relative(entry.path(), dir).string();
    names.push_back(entry.is_directory() ? name + "/" : name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CreateFileWholeTest, LeavesTheFileOrNothingAndNoTemporaryFile) {
  ScratchDir dir;
  ASSERT_FALSE(CreateFileWhole(dir / "a.txt", "whole\n"));
  EXPECT_EQ(ReadFile(dir / "a.txt"), "whole\n");

  // Something is there already: it keeps its bytes.
  Error err = CreateFileWhole(dir / "a.txt", "other\n");
  EXPECT_EQ(err.Message(), "open " + (dir / "a.txt") + ": file exists");
  EXPECT_EQ(ReadFile(dir / "a.txt"), "whole\n");

  // A write that fails half-way (past a file-size limit) leaves nothing.
  testing::Exit exit = RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::cout << CreateFileWhole(dir / "big.txt", std::string(100000, 'x'))
                     .Message();
  });
  EXPECT_EQ(exit.out, "write " + (dir / "big.txt") + ": file too large");
  EXPECT_EQ(Tree(dir.path()), std::vector<std::string>{"a.txt"});
}

TEST(ProjectWriterTest, KeepsEverythingOnceCommitted) {
  ScratchDir dir;
  {
    ProjectWriter writer;
    ASSERT_FALSE(writer.MakeDirs(dir / "app"));
    ASSERT_FALSE(writer.Write(dir / "app/LICENSE", "license\n"));
    ASSERT_FALSE(writer.Write(dir / "app/src/cmd/root.cc", "root\n"));
    writer.Commit();
  }
  EXPECT_EQ(Tree(dir.path()),
            (std::vector<std::string>{"app/", "app/LICENSE", "app/src/",
                                      "app/src/cmd/", "app/src/cmd/root.cc"}));
}

TEST(ProjectWriterTest, AFailureRemovesWhatTheRunCreatedAndNothingElse) {
  ScratchDir dir;
  dir.WriteFile("app/.git/HEAD", "ref\n");
  dir.WriteFile("app/src/taken.cc", "mine\n");
  {
    ProjectWriter writer;
    ASSERT_FALSE(writer.Write(dir / "app/LICENSE", "license\n"));
    ASSERT_FALSE(writer.Write(dir / "app/src/cmd/root.cc", "root\n"));
    Error err = writer.Write(dir / "app/src/taken.cc", "new\n");
    EXPECT_EQ(err.Message(), (dir / "app/src/taken.cc") + " already exists");
  }
  EXPECT_EQ(Tree(dir.path()),
            (std::vector<std::string>{"app/", "app/.git/", "app/.git/HEAD",
                                      "app/src/", "app/src/taken.cc"}));
  EXPECT_EQ(ReadFile(dir / "app/src/taken.cc"), "mine\n");

  // Without a commit, going away is a failure too; a directory that
  // something else wrote into meanwhile stays, with that file.
  {
    ProjectWriter writer;
    ASSERT_FALSE(writer.Write(dir / "new/a/b.txt", "b\n"));
    dir.WriteFile("new/other.txt", "not ours\n");
  }
  EXPECT_EQ(Tree(dir / "new"), std::vector<std::string>{"other.txt"});
}

TEST(ProjectWriterTest, AnErrorThatEndsTheRunRemovesItsFiles) {
  ScratchDir dir;
  testing::Exit exit = RunInChild([&] {
    ProjectWriter writer;
    if (writer.MakeDirs(dir / "app") ||
        writer.Write(dir / "app/LICENSE", "license\n")) {
      return;
    }
    er("unknown license: nope");
  });
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.out, "Error: unknown license: nope\n");
  EXPECT_EQ(Tree(dir.path()), std::vector<std::string>{});

  // Once committed, a later error keeps the files.
  exit = RunInChild([&] {
    ProjectWriter writer;
    if (writer.Write(dir / "kept.txt", "kept\n")) return;
    writer.Commit();
    er("later");
  });
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(Tree(dir.path()), std::vector<std::string>{"kept.txt"});
}

}  // namespace
}  // namespace tavrik::generator
