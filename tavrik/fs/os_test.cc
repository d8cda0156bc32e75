/*
 * Runs OsFs and OsFile against the real file system, in the fixture's fresh directory. Tests set
 * up their state with the fixture's WriteFile, which itself goes through Create, WriteString and
 * Close, or with symlink(2) called directly, since the interface has no call to make one. They
 * then check both what an operation returns and what a later Stat, Lstat or read finds. An Error
 * is true when it holds a failure, so ASSERT_FALSE around a call means that it must succeed.
 */
#include "tavrik/fs/os.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tavrik/fs/ioutil.h"
#include "tavrik/fs/test_dir.h"

namespace tavrik::fs {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

class OsFsTest : public TempDirTest {};

TEST_F(OsFsTest, Name) { EXPECT_EQ(os_.Name(), "OsFs"); }

// Each row of the table runs one operation that must fail and gives the whole expected message, so
// a change of the operation word, the path or the system's text shows up here.
TEST_F(OsFsTest, FailuresNameOperationPathAndReason) {
  WriteFile("file", "x");
  ASSERT_FALSE(os_.Mkdir(Path("full"), 0777));
  WriteFile("full/inner", "y");
  const std::string missing = Path("missing");
  struct Case {
    const char* name;
    std::function<Error()> run;
    std::string message;
    // The answers expected of IsNotExist and IsExist. Both are false for errors such as "not a
    // directory" or "invalid argument", while "directory not empty" counts as exist.
    bool not_exist, exist;
  };
  // The lambdas capture by reference, which holds because they run before this function returns.
  // The path in a message is not always the one passed in: MkdirAll on file/a/b reports "file",
  // the element that stopped it.
  const Case kCases[] = {
      {"open", [&] { return os_.Open(missing).error; },
       "open " + missing + ": no such file or directory", true, false},
      {"exclusive create",
       [&] {
         return os_.OpenFile(Path("file"), O_WRONLY | O_CREAT | O_EXCL, 0666)
             .error;
       },
       "open " + Path("file") + ": file exists", false, true},
      {"stat", [&] { return os_.Stat(missing).error; },
       "stat " + missing + ": no such file or directory", true, false},
      {"lstat", [&] { return os_.Lstat(missing).error; },
       "lstat " + missing + ": no such file or directory", true, false},
      {"stat below a file", [&] { return os_.Stat(Path("file/x")).error; },
       "stat " + Path("file/x") + ": not a directory", false, false},
      {"mkdir existing", [&] { return os_.Mkdir(Path("full"), 0777); },
       "mkdir " + Path("full") + ": file exists", false, true},
      {"mkdir without parent", [&] { return os_.Mkdir(missing + "/a", 0777); },
       "mkdir " + missing + "/a: no such file or directory", true, false},
      {"mkdirall below a file",
       [&] { return os_.MkdirAll(Path("file/a/b"), 0777); },
       "mkdir " + Path("file") + ": not a directory", false, false},
      {"remove missing", [&] { return os_.Remove(missing); },
       "remove " + missing + ": no such file or directory", true, false},
      {"remove non-empty directory", [&] { return os_.Remove(Path("full")); },
       "remove " + Path("full") + ": directory not empty", false, true},
      {"rename missing", [&] { return os_.Rename(missing, Path("b")); },
       "rename " + missing + " " + Path("b") + ": no such file or directory",
       true, false},
      {"chmod missing", [&] { return os_.Chmod(missing, 0600); },
       "chmod " + missing + ": no such file or directory", true, false},
      {"chtimes missing",
       [&] {
         auto t = std::chrono::system_clock::now();
         return os_.Chtimes(missing, t, t);
       },
       "chtimes " + missing + ": no such file or directory", true, false},
      {"readlink of a file", [&] { return os_.Readlink(Path("file")).error; },
       "readlink " + Path("file") + ": invalid argument", false, false},
      {"removeall of dot", [&] { return os_.RemoveAll(dir_ + "/."); },
       "RemoveAll " + dir_ + "/.: invalid argument", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Error err = c.run();
    // Ends the whole test when an operation succeeds unexpectedly, so the rows after it do not
    // run; the trace above names the row.
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Message(), c.message);
    EXPECT_EQ(IsNotExist(err), c.not_exist);
    EXPECT_EQ(IsExist(err), c.exist);
  }
}

TEST_F(OsFsTest, FailedOpenYieldsNoFile) {
  auto [file, err] = os_.Open(Path("missing"));
  EXPECT_TRUE(err);
  EXPECT_EQ(file, nullptr);
}

TEST_F(OsFsTest, PermissionDenied) {
  // Root bypasses the permission bits, so the open below would succeed and the test would prove
  // nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root is not denied";
  WriteFile("secret", "x");
  // Mode 0 does not hinder the clean-up: unlinking a file needs write permission on its directory,
  // not on the file.
  ASSERT_FALSE(os_.Chmod(Path("secret"), 0));
  Error err = os_.Open(Path("secret")).error;
  EXPECT_EQ(err.Message(), "open " + Path("secret") + ": permission denied");
  EXPECT_TRUE(IsPermission(err));
}

TEST_F(OsFsTest, FileReadWriteSeek) {
  auto [f, err] = os_.Create(Path("data"));
  ASSERT_FALSE(err) << err.Message();
  EXPECT_EQ(f->Name(), Path("data"));
  EXPECT_EQ(f->WriteString("hello ").value, 6u);
  EXPECT_EQ(f->Write("world").value, 5u);
  // "hello " fills offsets 0 to 5, so offset 6 is the "w" of "world", which is overwritten in
  // place; the length stays 11.
  EXPECT_EQ(f->WriteAt("W", 6).value, 1u);
  EXPECT_EQ(f->Seek(0, SEEK_SET).value, 0);

  char buf[32];
  auto n = f->Read(buf);
  ASSERT_FALSE(n.error);
  EXPECT_EQ(std::string(buf, n.value), "hello World");
  // The first read returned 11 bytes for a buffer of 32 without an error. The end is reported only
  // by the next read, as zero bytes with ErrEOF.
  n = f->Read(buf);
  EXPECT_EQ(n.value, 0u);
  EXPECT_TRUE(n.error == ErrEOF());

  // ReadAt past the end returns what there is together with the end.
  n = f->ReadAt(std::span<char>(buf, 10), 6);
  EXPECT_EQ(std::string(buf, n.value), "World");
  EXPECT_TRUE(n.error == ErrEOF());
  // A buffer that is filled completely carries no end marker. The bytes come from offset 0
  // although the reads above left the file position at the end.
  n = f->ReadAt(std::span<char>(buf, 4), 0);
  EXPECT_FALSE(n.error);
  EXPECT_EQ(std::string(buf, n.value), "hell");
  EXPECT_EQ(f->ReadAt(buf, -1).error.Message(),
            "readat " + Path("data") + ": negative offset");

  // Cuts the 11 bytes to "hello"; the size from Stat and the offset from seeking to the end must
  // both then be 5.
  ASSERT_FALSE(f->Truncate(5));
  ASSERT_FALSE(f->Sync());
  auto info = f->Stat();
  ASSERT_FALSE(info.error);
  // Stat gives the last path element, whereas Name() returned the full path the file was opened
  // with.
  EXPECT_EQ(info.value.name, "data");
  EXPECT_EQ(info.value.size, 5);
  EXPECT_TRUE(info.value.IsRegular());
  EXPECT_EQ(f->Seek(0, SEEK_END).value, 5);

  ASSERT_FALSE(f->Close());
  // The path is still part of the message after Close, and a second Close is an error rather than
  // a silent success.
  EXPECT_EQ(f->Read(buf).error.Message(),
            "read " + Path("data") + ": File is closed");
  EXPECT_EQ(f->Close().Message(), "close " + Path("data") + ": File is closed");
}

TEST_F(OsFsTest, OpenFileFlags) {
  WriteFile("log", "a");
  {
    // The permission argument matters only when a file is created, so 0 is harmless without
    // O_CREAT.
    auto [f, err] = os_.OpenFile(Path("log"), O_WRONLY | O_APPEND, 0);
    ASSERT_FALSE(err);
    EXPECT_FALSE(f->WriteString("b").error);
    // Positioned writes would silently append here, so they are refused.
    EXPECT_TRUE(f->WriteAt("c", 0).error);
  }  // closed by the destructor
  {
    auto [f, err] =
        os_.OpenFile(Path("new"), O_WRONLY | O_CREAT | O_EXCL, 0640);
    ASSERT_FALSE(err);
    EXPECT_FALSE(f->WriteString("n").error);
  }
  auto log = os_.Open(Path("log"));
  ASSERT_FALSE(log.error);
  char buf[8];
  auto n = log.value->Read(buf);
  EXPECT_EQ(std::string(buf, n.value), "ab");
  EXPECT_TRUE(log.value->Write("x").error);  // opened read-only

  auto info = os_.Stat(Path("new"));
  ASSERT_FALSE(info.error);
  // The system clears the umask's bits from the requested mode: 0640 stays 0640 under 022 but
  // becomes 0600 under 077.
  EXPECT_EQ(info.value.Perm(), 0640u & ~Umask());
  EXPECT_EQ(info.value.size, 1);
}

TEST_F(OsFsTest, CreateTruncates) {
  WriteFile("f", "long content");
  // Without truncation the old 12 bytes would keep their length and only the first would change.
  WriteFile("f", "s");
  EXPECT_EQ(os_.Stat(Path("f")).value.size, 1);
}

TEST_F(OsFsTest, Readdir) {
  WriteFile("a", "1");
  WriteFile("b", "22");
  ASSERT_FALSE(os_.Mkdir(Path("c"), 0777));
  ASSERT_EQ(symlink("c", Path("d").c_str()), 0);

  auto [dir, err] = os_.Open(dir_);
  ASSERT_FALSE(err);
  auto all = dir->Readdir(-1);
  ASSERT_FALSE(all.error);
  std::vector<std::string> described;
  // Turns each entry into its name, a type mark and its size, so that one matcher checks all
  // three.
  for (const FileInfo& info : all.value) {
    described.push_back(info.name +
                        (info.IsDir()       ? "/"
                         : info.IsSymlink() ? "@"
                                            : "") +
                        std::to_string(info.size));
  }
  // The size of a link is the length of its target, 1 for "c", which shows that entries are
  // described without following links. A directory's size depends on the file system, so only its
  // prefix is compared.
  EXPECT_THAT(described, UnorderedElementsAre(
                             "a1", "b2", testing::StartsWith("c/"), "d@1"));

  // Batches of two, then the end.
  ASSERT_FALSE(dir->Seek(0, SEEK_SET).error);
  std::vector<std::string> names;
  for (int batch = 0; batch < 2; ++batch) {
    auto part = dir->Readdirnames(2);
    ASSERT_FALSE(part.error);
    EXPECT_EQ(part.value.size(), 2u);
    names.insert(names.end(), part.value.begin(), part.value.end());
  }
  // The order of entries is up to the system, so the batches are compared as a set; an entry lost
  // or repeated between batches would fail here.
  EXPECT_THAT(names, UnorderedElementsAre("a", "b", "c", "d"));
  auto end = dir->Readdirnames(2);
  EXPECT_TRUE(end.value.empty());
  EXPECT_TRUE(end.error == ErrEOF());
  // Without a count the end is no error.
  auto rest = dir->Readdir(0);
  EXPECT_FALSE(rest.error);
  EXPECT_TRUE(rest.value.empty());

  auto file = os_.Open(Path("a"));
  ASSERT_FALSE(file.error);
  // Opening a regular file works; it is the listing that fails, under the operation name
  // "readdirent".
  EXPECT_EQ(file.value->Readdirnames(-1).error.Message(),
            "readdirent " + Path("a") + ": not a directory");
}

TEST_F(OsFsTest, StatFollowsLinksLstatDoesNot) {
  WriteFile("target", "12345");
  ASSERT_EQ(symlink("target", Path("link").c_str()), 0);
  auto followed = os_.Stat(Path("link"));
  ASSERT_FALSE(followed.error);
  // The name comes from the path asked for, while type and size come from the target.
  EXPECT_EQ(followed.value.name, "link");
  EXPECT_TRUE(followed.value.IsRegular());
  EXPECT_EQ(followed.value.size, 5);
  auto itself = os_.Lstat(Path("link"));
  ASSERT_FALSE(itself.error);
  EXPECT_TRUE(itself.value.IsSymlink());
  EXPECT_EQ(os_.Readlink(Path("link")).value, "target");

  // A target is stored as text and need not exist, so 300 characters are allowed. The result must
  // come back whole, however long the buffer first tried.
  const std::string long_target(300, 'x');
  ASSERT_EQ(symlink(long_target.c_str(), Path("long").c_str()), 0);
  EXPECT_EQ(os_.Readlink(Path("long")).value, long_target);

  ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);
  // The link exists but its target does not, so only the call that follows links fails.
  EXPECT_TRUE(IsNotExist(os_.Stat(Path("dangling")).error));
  EXPECT_FALSE(os_.Lstat(Path("dangling")).error);
}

TEST_F(OsFsTest, MkdirAllChmodChtimes) {
  const std::string deep = Path("a/b/c/");
  ASSERT_FALSE(os_.MkdirAll(deep, 0777));
  // Unlike Mkdir, an existing directory is no error here.
  ASSERT_FALSE(os_.MkdirAll(deep, 0777));  // already there
  auto info = os_.Stat(Path("a/b/c"));
  ASSERT_FALSE(info.error);
  EXPECT_TRUE(info.value.IsDir());
  EXPECT_EQ(info.value.Perm(), 0777u & ~Umask());
  EXPECT_EQ(info.value.name, "c");

  ASSERT_FALSE(os_.Chmod(Path("a/b"), 0700));
  // Chmod sets the mode exactly; the umask applies only at creation.
  EXPECT_EQ(os_.Stat(Path("a/b")).value.Perm(), 0700u);

  // The 250 microseconds show that times are not cut to whole seconds on the way in or out.
  const auto when = std::chrono::system_clock::time_point(
      std::chrono::seconds(1234567890) + std::chrono::microseconds(250));
  ASSERT_FALSE(os_.Chtimes(Path("a"), when, when));
  EXPECT_EQ(os_.Stat(Path("a")).value.mod_time, when);
}

TEST_F(OsFsTest, RemoveAndRename) {
  WriteFile("f", "x");
  ASSERT_FALSE(os_.Mkdir(Path("empty"), 0777));
  ASSERT_FALSE(os_.Rename(Path("f"), Path("g")));
  EXPECT_TRUE(IsNotExist(os_.Stat(Path("f")).error));
  EXPECT_FALSE(os_.Stat(Path("g")).error);
  // Remove takes a file as well as an empty directory.
  ASSERT_FALSE(os_.Remove(Path("g")));
  ASSERT_FALSE(os_.Remove(Path("empty")));
  EXPECT_TRUE(IsNotExist(os_.Stat(Path("empty")).error));
}

TEST_F(OsFsTest, LinkNeverReplacesAndSyncDir) {
  WriteFile("a", "x");
  WriteFile("b", "y");
  ASSERT_FALSE(os_.Link(Path("a"), Path("c")));
  EXPECT_EQ(ReadFile(os_, Path("c")).value, "x");
  Error err = os_.Link(Path("a"), Path("b"));
  EXPECT_TRUE(IsExist(err));
  EXPECT_EQ(err.Message(),
            "link " + Path("a") + " " + Path("b") + ": file exists");
  // The refused link must leave the existing file's content alone.
  EXPECT_EQ(ReadFile(os_, Path("b")).value, "y");
  EXPECT_FALSE(os_.SyncDir(dir_));
  EXPECT_TRUE(IsNotExist(os_.SyncDir(Path("missing"))));
  // The extension is found on an Fs by its dynamic type.
  Fs& as_fs = os_;
  // Fs and LinkingFs are separate bases of OsFs, so this is a cross-cast that is resolved at run
  // time.
  EXPECT_NE(dynamic_cast<LinkingFs*>(&as_fs), nullptr);
}

TEST_F(OsFsTest, RemoveAllDoesNotFollowLinks) {
  ASSERT_FALSE(os_.MkdirAll(Path("keep"), 0777));
  WriteFile("keep/precious", "x");
  ASSERT_FALSE(os_.MkdirAll(Path("tree/a/b"), 0777));
  WriteFile("tree/a/b/f", "x");
  WriteFile("tree/g", "x");
  // The link points out of the tree by absolute path; a removal that followed it would delete
  // keep/precious.
  ASSERT_EQ(symlink(Path("keep").c_str(), Path("tree/a/link").c_str()), 0);

  ASSERT_FALSE(os_.RemoveAll(Path("tree")));
  // Lstat, so that even a dangling link left under this name would be noticed.
  EXPECT_TRUE(IsNotExist(os_.Lstat(Path("tree")).error));
  EXPECT_FALSE(os_.Stat(Path("keep/precious")).error);
  // Missing paths and single files are fine too.
  EXPECT_FALSE(os_.RemoveAll(Path("tree")));
  EXPECT_FALSE(os_.RemoveAll(Path("keep/precious")));
  EXPECT_FALSE(os_.RemoveAll(""));
  // Confirms that the call on a single file really removed it.
  EXPECT_TRUE(IsNotExist(os_.Stat(Path("keep/precious")).error));
}

}  // namespace
}  // namespace tavrik::fs
