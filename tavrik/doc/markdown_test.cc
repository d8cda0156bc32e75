/*
 * Compares generated Markdown pages with expected files stored under TAVRIK_DOC_TESTDATA. The
 * fixture gives each test a new temporary folder and removes it afterwards. One test generates the
 * whole tree and checks the file names and then the contents; the other renders a single command
 * to a stream and goes through the failing cases.
 */
#include "tavrik/doc/markdown.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tavrik/doc/test_tree.h"

namespace tavrik::doc {
namespace {

namespace stdfs = std::filesystem;
using ::testing::ElementsAre;

std::string ReadFile(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class MarkdownTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory of its own: test cases and other test runs may run at once.
    std::string pattern = ::testing::TempDir() + "tavrik-markdown-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { stdfs::remove_all(dir_); }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(dir_)) {
      // Only the file name is kept, since the folder's own name differs on every run.
      names.push_back(entry.path().filename().string());
    }
    // Sorting makes the result independent of the iteration order, which ElementsAre needs.
    std::sort(names.begin(), names.end());
    return names;
  }

  stdfs::path dir_;
};

TEST_F(MarkdownTreeTest, WritesOnePagePerAvailableCommand) {
  TestTree tree;
  ASSERT_FALSE(GenMarkdownTree(tree.root, dir_.string()));
  EXPECT_THAT(
      Files(),
      ElementsAre("prog-add.md", "prog-completion-bash.md",
                  "prog-completion-fish.md", "prog-completion-powershell.md",
                  "prog-completion-zsh.md", "prog-completion.md",
                  "prog-help.md", "prog-remote-add.md", "prog-remote.md",
                  "prog.md"));
  // These five pages are compared byte for byte; the completion pages are checked by name only.
  for (const char* page : {"prog.md", "prog-add.md", "prog-remote.md",
                           "prog-remote-add.md", "prog-help.md"}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(ReadFile(dir_ / page),
              ReadFile(stdfs::path(TAVRIK_DOC_TESTDATA) / page));
  }
}

TEST_F(MarkdownTreeTest, OneCommandsPageAndErrors) {
  TestTree tree;
  std::ostringstream out;
  ASSERT_FALSE(GenMarkdown(tree.add, out));
  // The expected text is the same file that the tree test uses, so a page must not depend on
  // whether it is generated alone or with the tree.
  EXPECT_EQ(out.str(),
            ReadFile(stdfs::path(TAVRIK_DOC_TESTDATA) / "prog-add.md"));

  // The same command is rendered a second time, now without the closing "Generated from" line.
  tree.add.DisableAutoGenTag = true;
  std::ostringstream untagged;
  ASSERT_FALSE(GenMarkdown(tree.add, untagged));
  EXPECT_EQ(untagged.str().find("Generated"), std::string::npos);

  std::ostringstream failed;
  failed.setstate(std::ios::badbit);
  EXPECT_EQ(GenMarkdown(tree.add, failed).Message(),
            "write: the output stream failed");
  // The subfolder was never created, and the generator reports an error.
  EXPECT_TRUE(GenMarkdownTree(tree.root, (dir_ / "missing").string()));
}

}  // namespace
}  // namespace tavrik::doc
