/*
 * Tests WriteFileAtomically against the real file system and against one that injects errors. The
 * plain tests run in a temporary directory and check content, permission bits and the names left
 * behind. For failures, FaultyFs forwards calls to the operating system but returns chosen error
 * numbers, and wraps the files it creates in FaultyFile, which fails writes, syncs or closes.
 * LinkingFaultyFs adds the LinkingFs calls, so the same faults can be run through the code paths
 * with and without hard links. The last test kills a writing child process at random moments and
 * checks what the target holds.
 */
#include "tavrik/fs/atomic_write.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tavrik/fs/errors.h"
#include "tavrik/fs/ioutil.h"
#include "tavrik/fs/os.h"
#include "tavrik/fs/test_dir.h"

namespace tavrik::fs {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class AtomicWriteTest : public TempDirTest {
 protected:
  std::string Read(const std::string& name) {
    auto [content, err] = ReadFile(os_, Path(name));
    EXPECT_FALSE(err) << err.Message();
    return content;
  }
  // Names come back in the order ReadDir gives them. The tests list their expected names
  // alphabetically and ElementsAre compares position by position, so they rely on that order being
  // sorted.
  std::vector<std::string> Names() {
    auto [infos, err] = ReadDir(os_, dir_);
    EXPECT_FALSE(err) << err.Message();
    std::vector<std::string> names;
    for (const FileInfo& info : infos) names.push_back(info.name);
    return names;
  }
  FileMode Perm(const std::string& name) {
    return os_.Stat(Path(name)).value.Perm();
  }
};

TEST_F(AtomicWriteTest, CreatesAndReplacesKeepingPermissions) {
  ASSERT_FALSE(
      WriteFileAtomically(os_, Path("new"), "one", {.new_file_mode = 0666}));
  EXPECT_EQ(Read("new"), "one");
  // With a umask of 022, for example, the requested 0666 ends up as 0644.
  EXPECT_EQ(Perm("new"), 0666 & ~Umask());

  // The old text is longer than its replacement, so a tail left over from it would show up in the
  // comparison below.
  WriteFile("secret", "old content, longer than the new one");
  ASSERT_FALSE(os_.Chmod(Path("secret"), 0600));
  ASSERT_FALSE(WriteFileAtomically(os_, Path("secret"), "new"));
  EXPECT_EQ(Read("secret"), "new");
  EXPECT_EQ(Perm("secret"), 0600u);

  // Empty data still has to produce a file: the write of zero bytes counts as complete, and the
  // empty temporary file is renamed into place.
  ASSERT_FALSE(WriteFileAtomically(os_, Path("empty"), "", {.sync = false}));
  EXPECT_EQ(Read("empty"), "");
  // No temporary file stays behind.
  EXPECT_THAT(Names(), ElementsAre("empty", "new", "secret"));
}

TEST_F(AtomicWriteTest, WithoutReplaceNeverTouchesAnExistingName) {
  WriteFile("taken", "mine");
  // The link's target does not exist, so Stat would report the name as free. Only Lstat, which
  // looks at the link itself, shows that it is taken.
  ASSERT_EQ(::symlink("nowhere", Path("dangling").c_str()), 0);
  for (const char* name : {"taken", "dangling"}) {
    SCOPED_TRACE(name);
    Error err = WriteFileAtomically(os_, Path(name), "theirs",
                                    {.replace = false, .sync = false});
    ASSERT_TRUE(err);
    EXPECT_TRUE(IsExist(err)) << err.Message();
    EXPECT_EQ(err.Message(), "open " + Path(name) + ": file exists");
  }
  EXPECT_EQ(Read("taken"), "mine");
  EXPECT_TRUE(os_.Lstat(Path("dangling")).value.IsSymlink());
  // Had the link been followed, this file would have been created through it.
  EXPECT_TRUE(IsNotExist(os_.Stat(Path("nowhere")).error));

  // Here sync keeps its default of true, so the call also passes through the directory sync that
  // follows a successful Link.
  ASSERT_FALSE(WriteFileAtomically(os_, Path("fresh"), "x",
                                   {.replace = false, .new_file_mode = 0600}));
  EXPECT_EQ(Read("fresh"), "x");
  EXPECT_EQ(Perm("fresh"), 0600 & ~Umask());
  EXPECT_THAT(Names(), ElementsAre("dangling", "fresh", "taken"));
}

TEST_F(AtomicWriteTest, FollowsSymbolicLinks) {
  ASSERT_FALSE(os_.Mkdir(Path("real"), 0755));
  WriteFile("real/app.yaml", "old");
  // A chain: an absolute link to a relative one.
  ASSERT_EQ(::symlink("real/app.yaml", Path("relative").c_str()), 0);
  // FollowLinks takes two hops here: the absolute target replaces the path outright, then
  // "real/app.yaml" is appended to the directory that holds "relative". Lstat then finds a regular
  // file and the walk stops.
  ASSERT_EQ(::symlink(Path("relative").c_str(), Path("absolute").c_str()), 0);
  ASSERT_FALSE(WriteFileAtomically(os_, Path("absolute"), "new"));
  EXPECT_EQ(Read("real/app.yaml"), "new");
  EXPECT_TRUE(os_.Lstat(Path("absolute")).value.IsSymlink());
  EXPECT_TRUE(os_.Lstat(Path("relative")).value.IsSymlink());
  // The temporary file lived beside the real file, and is gone.
  EXPECT_THAT(ReadDir(os_, Path("real")).value.size(), 1u);

  // A link that leads nowhere yet: its target is created.
  ASSERT_EQ(::symlink("real/later.yaml", Path("pending").c_str()), 0);
  // FollowLinks ends at the first name Lstat cannot find and returns it. The Stat that follows
  // reports it as missing, so the file is made as a new one, with new_file_mode rather than kept
  // bits.
  ASSERT_FALSE(WriteFileAtomically(os_, Path("pending"), "made"));
  EXPECT_EQ(Read("real/later.yaml"), "made");

  // The link names itself, so each hop leads back to the same path until the limit of 40 is
  // reached and ELOOP is returned.
  ASSERT_EQ(::symlink("loop", Path("loop").c_str()), 0);
  Error err = WriteFileAtomically(os_, Path("loop"), "x");
  EXPECT_THAT(err.Message(), HasSubstr("too many levels of symbolic links"));
}

TEST_F(AtomicWriteTest, RefusesWhatCouldNotBeOpenedForWriting) {
  ASSERT_FALSE(os_.Mkdir(Path("dir"), 0755));
  // Stat succeeds but the directory is not a regular file, so the call goes straight to
  // WriteInPlace, whose open for writing gives this error.
  Error err = WriteFileAtomically(os_, Path("dir"), "x");
  EXPECT_EQ(err.Message(), "open " + Path("dir") + ": is a directory");
  // A missing parent looks like a new file at first. Creating the temporary file then fails with
  // ENOENT, which is not a reason to write in place, so the error is returned as it is.
  err = WriteFileAtomically(os_, Path("missing/file"), "x");
  EXPECT_TRUE(IsNotExist(err)) << err.Message();
  // Root may open a file for writing whatever its permission bits say, so the check only makes
  // sense for other users.
  if (geteuid() != 0) {
    WriteFile("readonly", "keep");
    ASSERT_FALSE(os_.Chmod(Path("readonly"), 0444));
    // A rename needs write permission on the directory, not on the file, so it could replace this
    // one. The probe that opens the target for writing is what refuses it.
    err = WriteFileAtomically(os_, Path("readonly"), "x");
    EXPECT_TRUE(IsPermission(err)) << err.Message();
    EXPECT_EQ(Read("readonly"), "keep");
  }
}

TEST_F(AtomicWriteTest, WritesIntoAPipeInsteadOfReplacingIt) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  std::string received;
  // Opening a pipe for writing blocks until a reader has it open, so the reader needs its own
  // thread. It finishes when the writer closes its end.
  std::thread reader([&] { received = ReadFile(os_, Path("pipe")).value; });
  Error err = WriteFileAtomically(os_, Path("pipe"), "through the pipe");
  // The join must come before `received` is read, since the other thread assigns it.
  reader.join();
  EXPECT_FALSE(err) << err.Message();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(S_ISFIFO(os_.Lstat(Path("pipe")).value.mode));
}

// An open file that can be told to fail.
class FaultyFile final : public File {
 public:
  FaultyFile(std::unique_ptr<File> inner, std::size_t write_limit,
             Error sync_err, Error close_err)
      : inner_(std::move(inner)),
        write_limit_(write_limit),
        sync_err_(std::move(sync_err)),
        close_err_(std::move(close_err)) {}
  // The inner file is closed even when an error is injected, so a simulated failure does not leak
  // the descriptor.
  Error Close() override {
    Error err = inner_->Close();
    return close_err_ ? close_err_ : err;
  }
  const std::string& Name() const override { return inner_->Name(); }
  Result<std::size_t> Read(std::span<char> buf) override {
    return inner_->Read(buf);
  }
  Result<std::size_t> ReadAt(std::span<char> b, std::int64_t o) override {
    return inner_->ReadAt(b, o);
  }
  Result<std::vector<FileInfo>> Readdir(int n) override {
    return inner_->Readdir(n);
  }
  Result<std::vector<std::string>> Readdirnames(int n) override {
    return inner_->Readdirnames(n);
  }
  Result<std::int64_t> Seek(std::int64_t o, int w) override {
    return inner_->Seek(o, w);
  }
  Result<FileInfo> Stat() override { return inner_->Stat(); }
  Error Sync() override { return sync_err_ ? sync_err_ : inner_->Sync(); }
  Error Truncate(std::int64_t size) override { return inner_->Truncate(size); }
  // Like a full disk: the bytes up to the limit are written.
  Result<std::size_t> Write(std::string_view data) override {
    // The limit applies to each call, not to a running total. With a limit of 3, "new settings"
    // puts "new" in the file and returns a count of 3 together with ENOSPC.
    if (data.size() <= write_limit_) return inner_->Write(data);
    Result<std::size_t> n = inner_->Write(data.substr(0, write_limit_));
    return Result<std::size_t>(n.value,
                               PathError("write", Name(), Errno(ENOSPC)));
  }
  Result<std::size_t> WriteAt(std::string_view d, std::int64_t o) override {
    return inner_->WriteAt(d, o);
  }
  // Goes through Write so that the limit holds here too.
  Result<std::size_t> WriteString(std::string_view s) override {
    return Write(s);
  }

 private:
  std::unique_ptr<File> inner_;
  std::size_t write_limit_;
  Error sync_err_, close_err_;
};

// The operating system's file system with faults injected into the files
// it creates and into its calls; without the extension unless `Linking`.
class FaultyFs : public Fs {
 public:
  // An error number of 0 means that the call is not made to fail.
  struct Faults {
    // npos is the largest size_t, so by default no write exceeds the limit.
    std::size_t write_limit = std::string::npos;  // for files created
    int sync_errno = 0, close_errno = 0;          // of files created
    int create_errno = 0;  // exclusive creation of a file fails
    int rename_errno = 0;
    int link_errno = 0;
  };
  explicit FaultyFs(Faults faults) : faults_(faults) {}

  Error Chmod(const std::string& n, FileMode m) override {
    return os_.Chmod(n, m);
  }
  Error Chtimes(const std::string& n, std::chrono::system_clock::time_point a,
                std::chrono::system_clock::time_point m) override {
    return os_.Chtimes(n, a, m);
  }
  Result<std::unique_ptr<File>> Create(const std::string& n) override {
    return OpenFile(n, O_RDWR | O_CREAT | O_TRUNC, 0666);
  }
  Error Mkdir(const std::string& n, FileMode p) override {
    return os_.Mkdir(n, p);
  }
  Error MkdirAll(const std::string& n, FileMode p) override {
    return os_.MkdirAll(n, p);
  }
  std::string Name() const override { return "FaultyFs"; }
  Result<std::unique_ptr<File>> Open(const std::string& n) override {
    return os_.Open(n);
  }
  Result<std::unique_ptr<File>> OpenFile(const std::string& name, int flag,
                                         FileMode perm) override {
    // Opens that cannot create a file, such as the probe of an existing target, get a plain file,
    // so the faults strike only later, in the files being written.
    if ((flag & O_CREAT) == 0) return os_.OpenFile(name, flag, perm);
    // O_EXCL tells the temporary file apart from WriteInPlace, which opens with O_CREAT alone.
    // Creation can thus fail while the fallback still works.
    if ((flag & O_EXCL) != 0 && faults_.create_errno != 0) {
      return Error(PathError("open", name, Errno(faults_.create_errno)));
    }
    ++files_created;
    auto [file, err] = os_.OpenFile(name, flag, perm);
    if (err) return err;
    auto as_error = [](int code) {
      return code == 0 ? Error() : Error(Errno(code));
    };
    return Result<std::unique_ptr<File>>(std::make_unique<FaultyFile>(
        std::move(file), faults_.write_limit, as_error(faults_.sync_errno),
        as_error(faults_.close_errno)));
  }
  Error Remove(const std::string& n) override { return os_.Remove(n); }
  Error RemoveAll(const std::string& n) override { return os_.RemoveAll(n); }
  Error Rename(const std::string& a, const std::string& b) override {
    // Fails before the real rename is tried, so both names stay as they were.
    if (faults_.rename_errno != 0) {
      return LinkError("rename", a, b, Errno(faults_.rename_errno));
    }
    return os_.Rename(a, b);
  }
  Result<FileInfo> Stat(const std::string& n) override { return os_.Stat(n); }

  int files_created = 0;

 protected:
  OsFs os_;
  Faults faults_;
};

// The second base makes the dynamic_cast in WriteFileAtomically succeed; with a plain FaultyFs it
// gives null and the calls for links are skipped.
class LinkingFaultyFs final : public FaultyFs, public LinkingFs {
 public:
  using FaultyFs::FaultyFs;
  Result<FileInfo> Lstat(const std::string& n) override { return os_.Lstat(n); }
  Result<std::string> Readlink(const std::string& n) override {
    return os_.Readlink(n);
  }
  Error Link(const std::string& a, const std::string& b) override {
    if (faults_.link_errno != 0) {
      return LinkError("link", a, b, Errno(faults_.link_errno));
    }
    return os_.Link(a, b);
  }
  Error SyncDir(const std::string& d) override { return os_.SyncDir(d); }
};

TEST_F(AtomicWriteTest, AFailedWriteKeepsTheOldFileAndLeavesNothing) {
  struct Case {
    const char* name;
    FaultyFs::Faults faults;
    const char* message;  // the end of the error
  };
  // The rename and creation cases use errors that CannotReplace does not list. EBUSY or EACCES
  // there would lead to a write in place and a successful result instead.
  const Case kCases[] = {
      {"full disk", {.write_limit = 3}, ": no space left on device"},
      {"sync", {.sync_errno = EIO}, "input/output error"},
      {"close", {.close_errno = EIO}, "input/output error"},
      {"rename", {.rename_errno = ENOENT}, ": no such file or directory"},
      {"no temporary file",
       {.create_errno = ENOSPC},
       ": no space left on device"},
  };
  for (const Case& c : kCases) {
    for (bool linking : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (linking ? " with links" : ""));
      WriteFile("config", "old settings");
      std::unique_ptr<FaultyFs> faulty =
          linking ? std::make_unique<LinkingFaultyFs>(c.faults)
                  : std::make_unique<FaultyFs>(c.faults);
      // The default options matter: with sync off, the injected sync error would not be reached.
      Error err = WriteFileAtomically(*faulty, Path("config"), "new settings");
      ASSERT_TRUE(err);
      EXPECT_THAT(err.Message(), testing::EndsWith(c.message));
      EXPECT_EQ(Read("config"), "old settings");
      EXPECT_THAT(Names(), ElementsAre("config"));
    }
  }
}

TEST_F(AtomicWriteTest, WithoutReplaceAFailedWriteLeavesNoFile) {
  // The two rounds clean up differently. With links, the partial "te" is in a temporary file that
  // is removed before Link is tried; without them, CreateInPlace has made LICENSE itself and must
  // remove it.
  for (bool linking : {false, true}) {
    SCOPED_TRACE(linking ? "with links" : "without links");
    FaultyFs::Faults faults{.write_limit = 2};
    std::unique_ptr<FaultyFs> faulty =
        linking ? std::make_unique<LinkingFaultyFs>(faults)
                : std::make_unique<FaultyFs>(faults);
    Error err = WriteFileAtomically(*faulty, Path("LICENSE"), "text",
                                    {.replace = false, .sync = false});
    EXPECT_THAT(err.Message(), HasSubstr("no space left on device"));
    EXPECT_THAT(Names(), ElementsAre());
  }
}

// Where no temporary file or rename can take the target's place, the
// content goes into the file itself, but only once it is complete.
TEST_F(AtomicWriteTest, FallsBackToWritingInPlace) {
  struct Case {
    const char* name;
    FaultyFs::Faults faults;
    bool replace;
  };
  // The first case fails at creating the temporary file, the next two at the rename, and the last
  // at Link, which leads to CreateInPlace rather than WriteInPlace.
  const Case kCases[] = {
      {"read-only directory", {.create_errno = EACCES}, true},
      {"bind-mounted file", {.rename_errno = EBUSY}, true},
      {"other file system", {.rename_errno = EXDEV}, true},
      {"no hard links", {.link_errno = EPERM}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteFile("target", "a long old content");
    // Without `replace` an existing target would be refused at once, and Link would not be
    // reached.
    if (!c.replace) {
      ASSERT_FALSE(os_.Remove(Path("target")));
    }
    LinkingFaultyFs faulty(c.faults);
    ASSERT_FALSE(WriteFileAtomically(faulty, Path("target"), "short",
                                     {.replace = c.replace}));
    // Shows that the in-place write also truncates: "short" over the 18 old bytes gives "shortg
    // old content" until the file is cut to 5.
    EXPECT_EQ(Read("target"), "short");
    EXPECT_THAT(Names(), ElementsAre("target"));
  }
}

// A writer killed at any moment leaves the old content or the new one,
// whole, and never a partial file under the target's name.
TEST_F(AtomicWriteTest, AKilledWriterLeavesOldOrNewContent) {
  // The two contents differ in both letter and length, so a mixture or a partial copy equals
  // neither.
  const std::string a(200000, 'a');
  const std::string b(300000, 'b');
  WriteFile("target", a);
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 20; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child loops until it is killed and so does not return into the test framework. It starts
    // with `b`, as the file holds `a` before the first round.
    if (child == 0) {
      OsFs os;
      for (int i = 0;; ++i) {
        (void)WriteFileAtomically(os, Path("target"), i % 2 == 0 ? b : a,
                                  {.sync = false});
      }
    }
    // A delay between 0.1 and 20 milliseconds lets the kill land at different stages of a write.
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<int>(100, 20000)(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting for the child ensures that it has ended before the target is read. A kill before the
    // rename can leave a temporary file behind, so only the target's content is checked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::string content = Read("target");
    ASSERT_TRUE(content == a || content == b)
        << "round " << round << ": " << content.size() << " bytes";
  }
}

}  // namespace
}  // namespace tavrik::fs
