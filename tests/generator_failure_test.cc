// The generator under failing file systems and environments: read-only
// directories, a file-size limit, no home directory, a GOPATH entry that is
// a file and a symbolic-link loop. Every run must end with one "Error: "
// line and exit status 1 (never a signal) and leave existing files alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generator_support.h"

namespace tavrik::e2e {
namespace {

namespace fs = std::filesystem;

// A file's bytes and modification time, to show it was not touched.
struct Snapshot {
  explicit Snapshot(const std::string& path)
      : content(ReadFile(path)), mtime(fs::last_write_time(path)) {}
  bool operator==(const Snapshot&) const = default;

  std::string content;
  fs::file_time_type mtime;
};

void ExpectError(const RunResult& r, const std::string& message) {
  EXPECT_EQ(r.status, 1) << "-1 means the process was ended by a signal";
  EXPECT_EQ(r.out, "Error: " + message + "\n");
  EXPECT_EQ(r.err, "");
}

std::string SetprivPath() {
  for (const char* p : {"/usr/bin/setpriv", "/bin/setpriv"}) {
    if (::access(p, X_OK) == 0) return p;
  }
  return "";
}

// Runs tavrik with `args` through a wrapper program: `wrapper` and its own
// arguments come first, the tavrik binary and `args` after them.
RunResult Wrapped(Sandbox& box, const std::string& cwd,
                  std::vector<std::string> wrapper,
                  const std::vector<std::string>& args) {
  const std::string program = wrapper.front();
  wrapper.erase(wrapper.begin());
  wrapper.emplace_back(TAVRIK_BINARY);
  wrapper.insert(wrapper.end(), args.begin(), args.end());
  return Run(program, wrapper, box.env(), cwd);
}

// Runs tavrik so that permission bits apply to it: as root, without the
// capabilities that override them. Null when that is not possible here.
std::optional<RunResult> WithoutOverride(Sandbox& box, const std::string& cwd,
                                         const std::vector<std::string>& args) {
  if (::geteuid() != 0) return box.TavrikIn(cwd, args);
  const std::string setpriv = SetprivPath();
  if (setpriv.empty()) return std::nullopt;
  return Wrapped(box, cwd,
                 {setpriv, "--bounding-set=-dac_override,-dac_read_search"},
                 args);
}

// Runs tavrik with a file-size limit of one 512-byte block, as `ulimit -f 1`
// in a shell sets it: the first write past it fails.
RunResult WithFileSizeLimit(Sandbox& box, const std::string& cwd,
                            const std::vector<std::string>& args) {
  return Wrapped(box, cwd,
                 {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\""}, args);
}

// Every file below `dir`, relative and sorted.
std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_directory()) {
      files.push_back(fs::relative(entry.path(), dir).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A generated application "app" with its three files.
std::string InitApp(GeneratorSandbox& box) {
  RunResult r = box.Tavrik({"init", "app"});
  EXPECT_EQ(r.status, 0) << r.out;
  return box.src() + "/app";
}

TEST(GeneratorFailureTest, ReadOnlyDirectories) {
  // A read-only workspace: the project directory cannot be made.
  {
    GeneratorSandbox box;
    box.dir().WriteFile("go/src/keep.txt", "kept\n");
    const Snapshot keep(box.src() + "/keep.txt");
    fs::permissions(box.src(), fs::perms(0555));
    std::optional<RunResult> r =
        WithoutOverride(box, box.root(), {"init", "app"});
    fs::permissions(box.src(), fs::perms(0755));
    if (!r) GTEST_SKIP() << "running as root without setpriv";
    ExpectError(*r, "mkdir " + box.src() + "/app: permission denied");
    EXPECT_FALSE(Exists(box.src() + "/app"));
    EXPECT_TRUE(keep == Snapshot(box.src() + "/keep.txt"));
  }
  // An existing, empty, read-only project directory: the first file fails.
  {
    GeneratorSandbox box;
    const std::string app = box.src() + "/app";
    fs::create_directory(app);
    fs::permissions(app, fs::perms(0555));
    std::optional<RunResult> r =
        WithoutOverride(box, box.root(), {"init", "app"});
    fs::permissions(app, fs::perms(0755));
    ASSERT_TRUE(r);
    ExpectError(*r, "open " + app + "/LICENSE: permission denied");
    EXPECT_TRUE(fs::is_empty(app));
  }
  // A read-only command directory: add writes nothing and changes nothing.
  {
    GeneratorSandbox box;
    const std::string app = InitApp(box);
    const Snapshot root_go(app + "/cmd/root.go");
    fs::permissions(app + "/cmd", fs::perms(0555));
    std::optional<RunResult> r = WithoutOverride(box, app, {"add", "serve"});
    fs::permissions(app + "/cmd", fs::perms(0755));
    ASSERT_TRUE(r);
    ExpectError(*r, "open " + app + "/cmd/serve.go: permission denied");
    EXPECT_FALSE(Exists(app + "/cmd/serve.go"));
    EXPECT_TRUE(root_go == Snapshot(app + "/cmd/root.go"));
  }
}

TEST(GeneratorFailureTest, FileSizeLimitReached) {
  // The license text is longer than the limit: init stops at that file.
  {
    GeneratorSandbox box;
    RunResult r = WithFileSizeLimit(box, box.root(), {"init", "app"});
    ExpectError(r, "write " + box.src() + "/app/LICENSE: file too large");
    // What the run made is gone, so the next run starts afresh.
    EXPECT_FALSE(Exists(box.src() + "/app"));
    EXPECT_TRUE(fs::is_empty(box.src()));
    EXPECT_EQ(box.Tavrik({"init", "app"}).status, 0);
  }
  // So for a C++ project in an existing directory, which stays as it was.
  {
    GeneratorSandbox box;
    box.dir().WriteFile("app/.git/HEAD", "ref\n");
    RunResult r =
        WithFileSizeLimit(box, box.root(), {"init", "--lang", "c++", "app"});
    ExpectError(r, "write " + box.root() + "/app/LICENSE: file too large");
    EXPECT_EQ(Files(box.root() + "/app"),
              std::vector<std::string>{".git/HEAD"});
    EXPECT_EQ(box.Tavrik({"init", "--lang", "c++", "app"}).status, 0);
  }
  // add fails on its own file; the application's files stay as they were.
  {
    GeneratorSandbox box;
    const std::string app = InitApp(box);
    const std::vector<std::string> files = {"LICENSE", "main.go",
                                            "cmd/root.go"};
    std::vector<Snapshot> before;
    for (const auto& f : files) before.emplace_back(app + "/" + f);
    RunResult r = WithFileSizeLimit(box, app, {"add", "serve"});
    ExpectError(r, "write " + app + "/cmd/serve.go: file too large");
    for (std::size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(files[i]);
      EXPECT_TRUE(before[i] == Snapshot(app + "/" + files[i]));
    }
  }
}

TEST(GeneratorFailureTest, FullDisk) {
  // A 16 KiB file system of its own, in a mount namespace of its own, holds
  // the first files of a project but not all of them. The script prints
  // what the failed run left, then runs again with room to spare.
  const std::string script =
      "mount -t tmpfs -o size=16k tmpfs \"$1\" 2>/dev/null || exit 77\n"
      "cd \"$1\" && shift\n"
      "\"$@\"; echo \"status $?\"\n"
      "find . | sort\n"
      "mount -o remount,size=1m \"$PWD\"\n"
      "\"$@\" >/dev/null; echo \"again $?\"\n";
  for (const std::string lang : {"go", "c++"}) {
    SCOPED_TRACE(lang);
    GeneratorSandbox box;
    const std::string disk = lang == "go" ? box.src() : box.root() + "/disk";
    fs::create_directories(disk);
    RunResult r = e2e::Run("/usr/bin/unshare",
                           {"--mount", "/bin/sh", "-c", script, "sh", disk,
                            TAVRIK_BINARY, "init", "--lang", lang, "app"},
                           box.env(), box.root());
    if (r.status == 77 || r.status == -1 ||
        r.err.find("unshare") != std::string::npos) {
      GTEST_SKIP() << "no mount namespace with a tmpfs here: " << r.err;
    }
    const std::string app = disk + "/app/";
    EXPECT_TRUE(r.out.starts_with("Error: write " + app)) << r.out;
    EXPECT_NE(r.out.find(": no space left on device\nstatus 1\n.\nagain 0\n"),
              std::string::npos)
        << r.out;
  }
}

TEST(GeneratorFailureTest, KilledAtAnyMoment) {
  // A run killed at some moment leaves only whole files: each one present
  // is the same as in a complete run.
  GeneratorSandbox box;
  const std::vector<std::string> args = {"init", "--lang", "c++", "app"};
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(box.TavrikIn(box.root(), args).status, 0);
  const double full =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  const std::string reference = box.root() + "/app";
  std::map<std::string, std::string> whole;
  for (const std::string& f : Files(reference)) {
    whole[f] = ReadFile(reference + "/" + f);
  }
  for (int i = 1; i <= 24; ++i) {
    const std::string dir = box.root() + "/run" + std::to_string(i);
    fs::create_directories(dir);
    char delay[32];
    std::snprintf(delay, sizeof delay, "%.4f", full * i / 16);
    std::vector<std::string> killer = {"/usr/bin/timeout", "-s", "KILL", delay};
    Wrapped(box, dir, killer, args);
    if (!Exists(dir + "/app")) continue;
    for (const std::string& f : Files(dir + "/app")) {
      SCOPED_TRACE(std::string(delay) + " s: " + f);
      // The temporary name of a file being written: a dot-file that a
      // project directory may hold.
      const std::string name = fs::path(f).filename().string();
      if (name.starts_with('.') && name.find(".tmp-") != std::string::npos) {
        continue;
      }
      ASSERT_TRUE(whole.count(f));
      EXPECT_EQ(ReadFile(dir + "/app/" + f), whole[f]);
    }
  }
}

TEST(GeneratorFailureTest, NoHomeDirectory) {
  // $HOME names a directory that does not exist: there is simply no
  // configuration file there, and nothing is created in its place.
  {
    GeneratorSandbox box;
    box.env()["HOME"] = box.root() + "/gone";
    RunResult r = box.Tavrik({"init", "app"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, ReadyMessage(box.src() + "/app"));
    EXPECT_FALSE(Exists(box.root() + "/gone"));
  }
  // No $HOME and no account entry for the user: the home directory cannot
  // be found. Only root can become a user without an entry.
  {
    GeneratorSandbox box;
    box.env().erase("HOME");
    const std::string setpriv = SetprivPath();
    if (::geteuid() != 0 || setpriv.empty()) {
      GTEST_SKIP() << "needs root and setpriv to run as a user without entry";
    }
    RunResult r = Wrapped(
        box, "/", {setpriv, "--reuid=54321", "--regid=54321", "--clear-groups"},
        {"init", "app"});
    ExpectError(r,
                "can't find the home directory: $HOME is not set and no home "
                "directory for user ID 54321");
    EXPECT_FALSE(Exists(box.src() + "/app"));
  }
}

TEST(GeneratorFailureTest, GopathEntryIsAFile) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    bool file_first;  // the file, then the real workspace
  };
  const Case kCases[] = {
      {"init", {"init", "app"}, false},
      {"init with a later workspace", {"init", "app"}, true},
      {"add to a named project", {"add", "serve", "-t", "host/app"}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GeneratorSandbox box;
    box.dir().WriteFile("gofile", "not a directory\n");
    const std::string file = box.root() + "/gofile";
    const Snapshot before(file);
    box.env()["GOPATH"] = c.file_first ? file + ":" + box.gopath() : file;
    RunResult r = box.Tavrik(c.args);
    const std::string project = c.args[0] == "init" ? "app" : "host/app";
    ExpectError(r, "stat " + file + "/src/" + project + ": not a directory");
    EXPECT_TRUE(before == Snapshot(file));
    EXPECT_TRUE(fs::is_empty(box.src()));
  }
}

TEST(GeneratorFailureTest, SymbolicLinkLoop) {
  // The project path is a link to itself.
  {
    GeneratorSandbox box;
    fs::create_symlink("loop", box.src() + "/loop");
    RunResult r = box.Tavrik({"init", "loop"});
    ExpectError(
        r, "stat " + box.src() + "/loop: too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(box.src() + "/loop"));
  }
  // The command directory of an application is a link to itself.
  {
    GeneratorSandbox box;
    const std::string app = InitApp(box);
    fs::rename(app + "/cmd", app + "/cmd.saved");
    fs::create_symlink("cmd", app + "/cmd");
    const Snapshot root_go(app + "/cmd.saved/root.go");
    RunResult r = box.TavrikIn(app, {"add", "serve"});
    ExpectError(
        r, "stat " + app + "/cmd/serve.go: too many levels of symbolic links");
    EXPECT_TRUE(root_go == Snapshot(app + "/cmd.saved/root.go"));
  }
}

}  // namespace
}  // namespace tavrik::e2e
