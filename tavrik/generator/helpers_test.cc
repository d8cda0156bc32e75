// File writing that never overwrites, the file-system predicates, and
// turning texts into Go comments.
#include "tavrik/generator/helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tavrik/generator/test_util.h"

namespace tavrik::generator {
namespace {

using testing::ReadFile;
using testing::RunInChild;
using testing::ScratchDir;

// Each input is split at its newlines and every piece gets a marker of its own, so the number of
// lines never changes. Even the empty text is one line and becomes a bare marker.
TEST(CommentifyStringTest, TurnsEveryLineIntoAComment) {
  struct Case {
    std::string in, want;
  };
  // A blank line gets "//" with no trailing space. "a\n" splits into "a" and an empty last piece,
  // which gives "// a\n//". A line is left alone when its first two characters are "//", with or
  // without a space after them; a single "/" does not count, and in "  // indented" the leading
  // spaces hide the marker, so a second one is put in front.
  const Case kCases[] = {
      {"a\n\nb", "// a\n//\n// b"},
      {"// x\ny", "// x\n// y"},
      {"/", "// /"},
      {"", "//"},
      {"a\n", "// a\n//"},
      {"  // indented", "//   // indented"},
      {"//no space", "//no space"},
      {"one line", "// one line"},
  };
  for (const Case& c : kCases) {
    // Adds the input to a failure message, since all cases share the one expectation below.
    SCOPED_TRACE(c.in);
    EXPECT_EQ(commentifyString(c.in), c.want);
  }
}

TEST(WriteStringToFileTest, CreatesMissingDirectoriesWithTheUsualModes) {
  ScratchDir dir;
  // Neither "a" nor "a/b" exists yet, so one call has to make two levels of directories before the
  // file.
  const std::string file = dir / "a/b/c.go";
  // The modes checked below depend on the process-wide umask, so it is pinned: under 022 a request
  // for 0666 leaves 0644, and one for 0777 leaves 0755.
  mode_t mask = ::umask(022);
  // An Error tests true when it holds a failure, so false here means the file was written.
  ASSERT_FALSE(writeStringToFile(file, "package c\n"));
  ::umask(mask);
  EXPECT_EQ(ReadFile(file), "package c\n");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode carries beside the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat((dir / "a/b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(WriteStringToFileTest, NeverReplacesAnExistingFile) {
  ScratchDir dir;
  const std::string file = dir.WriteFile("x/root.go", "original");
  Error err = writeStringToFile(file, "replacement");
  // This message comes from the check made before anything is opened, which is why it names no
  // system call, unlike the one for the dangling link below.
  EXPECT_EQ(err.Message(), file + " already exists");
  EXPECT_EQ(ReadFile(file), "original");
  // A dangling link is "not there" for the check, but the exclusive creation
  // refuses to write through it.
  std::filesystem::create_symlink(dir / "nowhere", dir / "link");
  err = writeStringToFile(dir / "link", "x");
  // The "open" prefix shows that the existence check let the path pass and that the creating call
  // refused it. Exclusive creation fails on a symbolic link even when its target is missing.
  EXPECT_EQ(err.Message(), "open " + (dir / "link") + ": file exists");
  // Had the link been followed, the text would have landed in a new file at the link's target.
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

TEST(WriteStringToFileTest, ReportsADirectoryThatCannotBeMade) {
  ScratchDir dir;
  dir.WriteFile("file", "");
  // The path runs through a regular file: the existence check itself fails.
  testing::Exit exit =
      RunInChild([&] { (void)writeStringToFile(dir / "file/sub/x.go", ""); });
  // This failure is not handed back as an Error but ends the process, so the call runs in a child
  // whose exit status and output are examined here.
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.out,
            "Error: stat " + (dir / "file/sub/x.go") + ": not a directory\n");
  // MkdirAll returns its error, so it can be called in the test process itself. A regular file
  // that already sits at the path is a failure and does not pass for an existing directory.
  EXPECT_EQ(MkdirAll(dir / "file", 0777).Message(),
            "mkdir " + (dir / "file") + ": not a directory");
}

// Three outcomes are told apart: true for something found, false for a path that leads nowhere,
// and the end of the process for any other failure of the lookup, shown here by a path that runs
// through a file.
TEST(ExistsTest, FollowsLinksAndEndsOnUnexpectedFailures) {
  ScratchDir dir;
  dir.WriteFile("f", "");
  std::filesystem::create_symlink(dir / "missing", dir / "dangling");
  std::filesystem::create_symlink(dir / "f", dir / "good");
  // The empty path counts as absent, not as an error.
  EXPECT_FALSE(exists(""));
  EXPECT_TRUE(exists(dir / "f"));
  EXPECT_TRUE(exists(dir / "good"));
  // The link itself is there, but the answer is about its target, which is not.
  EXPECT_FALSE(exists(dir / "dangling"));
  EXPECT_FALSE(exists(dir / "missing"));
  // "f" is a regular file, so looking below it fails with "not a directory" instead of "no such
  // file", and that is not taken as a plain no.
  testing::Exit exit = RunInChild([&] { (void)exists(dir / "f/below"); });
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.out,
            "Error: stat " + (dir / "f/below") + ": not a directory\n");
}

// Covers both meanings of empty: a directory without visible names, and a regular file without
// content.
TEST(IsEmptyTest, CountsOnlyNamesWithoutALeadingDot) {
  ScratchDir dir;
  const std::string project = dir.Mkdir("p");
  EXPECT_TRUE(isEmpty(project));
  // Hidden entries do not count, whether directories or files, so initializeProject accepts a
  // directory that holds nothing but a fresh repository.
  dir.Mkdir("p/.git");
  dir.WriteFile("p/.gitignore", "*.o\n");
  EXPECT_TRUE(isEmpty(project));
  dir.WriteFile("p/README", "");
  EXPECT_FALSE(isEmpty(project));

  // WriteFile returns the path it wrote, which is passed straight on. For a regular file the
  // content decides, not a listing.
  EXPECT_TRUE(isEmpty(dir.WriteFile("empty", "")));
  EXPECT_FALSE(isEmpty(dir.WriteFile("full", "x")));

  // Unlike exists, isEmpty treats a missing path as a failure that ends the process, so a caller
  // has to ask exists first, as initializeProject does.
  testing::Exit exit = RunInChild([&] { (void)isEmpty(dir / "missing"); });
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.out, "Error: stat " + (dir / "missing") +
                          ": no such file or directory\n");
}

TEST(IsEmptyTest, EndsWhenTheDirectoryCannotBeOpened) {
  // Root may read a directory whatever its mode, so the open would succeed and there would be no
  // failure to observe.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  ScratchDir dir;
  const std::string locked = dir.Mkdir("locked");
  dir.WriteFile("locked/x", "");
  ::chmod(locked.c_str(), 0);
  // Mode 0 on the directory does not stop a stat of it, which needs only search permission on its
  // parents. The failure therefore comes from the open, as the expected message shows.
  testing::Exit exit = RunInChild([&] { (void)isEmpty(locked); });
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.out, "Error: open " + locked + ": permission denied\n");
}

// Getwd returns the text of PWD only when it is an absolute path to the directory the process is
// really in; otherwise it returns the real path.
TEST(GetwdTest, KeepsThePathThroughALinkWhilePwdNamesThisDirectory) {
  ScratchDir dir;
  const std::string real = dir.Mkdir("real");
  dir.Mkdir("other");
  std::filesystem::create_symlink(real, dir / "link");
  struct Case {
    std::string pwd, want;
  };
  // Each child runs in "real". The first entry is a different spelling of that same directory and
  // is kept as it stands, while the last three are turned down and give the real path.
  const Case kCases[] = {
      {dir / "link", dir / "link"},
      {real, real},
      {dir / "other", real},    // a different directory
      {"link", real},           // not absolute
      {dir / "missing", real},  // gone
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pwd);
    // The working directory and the environment belong to the whole process, so each case changes
    // them in a child and leaves the test and the next case untouched.
    testing::Exit exit = RunInChild([&] {
      // Returning early prints nothing, and since no expected value is empty, a failed chdir shows
      // up as a failed case.
      if (::chdir(real.c_str()) != 0) return;
      ::setenv("PWD", c.pwd.c_str(), 1);
      auto [wd, err] = Getwd();
      std::cout << (err ? "error: " + err.Message() : wd);
    });
    EXPECT_EQ(exit.out, c.want);
  }
}

TEST(GetwdTest, ReportsARemovedWorkingDirectory) {
  ScratchDir dir;
  const std::string gone = dir.Mkdir("gone");
  testing::Exit exit = RunInChild([&] {
    // Removing the directory the process stands in is allowed while it is empty, and leaves the
    // process in a directory that no longer has a path.
    if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) return;
    ::unsetenv("PWD");
    auto [wd, err] = Getwd();
    // The "no error: " prefix keeps an unexpected success from matching the expected message.
    std::cout << (err ? err.Message() : "no error: " + wd);
  });
  EXPECT_EQ(exit.out, "getwd: no such file or directory");
}

}  // namespace
}  // namespace tavrik::generator
