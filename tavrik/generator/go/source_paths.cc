// The Go workspace's source directories, from GOPATH or from the Go tool.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tavrik/base/path.h"
#include "tavrik/base/result.h"
#include "tavrik/base/unicode.h"
#include "tavrik/generator/go/project.h"
#include "tavrik/generator/helpers.h"

// POSIX leaves this declaration to the program. Passing environ to posix_spawn gives the child
// this process's environment.
extern char** environ;

namespace tavrik::generator::go {
namespace {

std::string GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

// The regular-file test matters because directories usually carry execute permission too. stat
// follows symbolic links, so a linked tool counts.
bool IsExecutableFile(const std::string& file) {
  struct stat st;
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(file.c_str(), X_OK) == 0;
}

// Finds `name` the way a shell would: as given when it holds a slash,
// otherwise in the directories of PATH.
Result<std::string> LookPath(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (IsExecutableFile(name)) return name;
    int err = errno;
    return Error("exec: \"" + name + "\": " +
                 (err != 0 ? std::strerror(err) : "not an executable file"));
  }
  for (const std::string& dir : path::SplitList(GetEnv("PATH"))) {
    // An empty PATH entry means the working directory. The first match wins, and posix_spawn gets
    // this result because it does no PATH search itself.
    std::string candidate = path::Join({dir.empty() ? "." : dir, name});
    if (IsExecutableFile(candidate)) return candidate;
  }
  return Error("exec: \"" + name + "\": executable file not found in $PATH");
}

// Runs `program` with `args` (no shell) and returns its standard output;
// standard error is discarded. A start failure or a failure status is an error.
Result<std::string> RunCaptured(const std::string& program,
                                const std::vector<std::string>& args) {
  auto [file, look_err] = LookPath(program);
  if (look_err) return look_err;

  int pipe_fds[2];
  // Both ends close on exec, but the copy that dup2 puts on the child's standard output does not,
  // so the child holds the pipe only there.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    return Error(std::string("pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);

  // The pointers borrow from program and args, which outlive the spawn. The child sees the name as
  // given in argv[0], not the resolved file.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(),
                         environ);
  // The parent's write end has to be closed before reading starts, or read would never report end
  // of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (rc != 0) {
    ::close(pipe_fds[0]);
    // posix_spawn returns the error number instead of setting errno, and there is no child to wait
    // for here.
    return Error("fork/exec " + file + ": " + std::strerror(rc));
  }

  std::string output;
  char buffer[4096];
  // The pipe is drained before waitpid, since a child blocked on a full pipe would never exit. An
  // interrupted read is retried; another read error ends the loop with what has arrived.
  while (true) {
    ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_fds[0]);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return {output,
            Error("exit status " + std::to_string(WEXITSTATUS(status)))};
  }
  if (WIFSIGNALED(status)) {
    return {output,
            Error(std::string("signal: ") + ::strsignal(WTERMSIG(status)))};
  }
  return output;
}

std::vector<std::string> ResolveSrcPaths() {
  std::vector<std::string> entries = path::SplitList(GetEnv("GOPATH"));
  if (entries.empty()) {
    std::string go = GetEnv("TAVRIK_GO_EXECUTABLE");
    if (go.empty()) go = "go";
    auto [output, err] = RunCaptured(go, {"env", "GOPATH"});
    if (err) er(err);
    // The tool ends its output with a newline, which would otherwise become part of the last
    // entry.
    entries = path::SplitList(unicode::TrimSpace(output));
    if (entries.empty()) er("$GOPATH is not set");
  }
  std::vector<std::string> paths;
  paths.reserve(entries.size());
  for (const std::string& entry : entries)
    paths.push_back(path::Join({entry, "src"}));
  return paths;
}

}  // namespace

const std::vector<std::string>& srcPaths() {
  // Resolved once per process, so a later change of GOPATH has no effect and the returned
  // reference stays valid.
  static const std::vector<std::string> paths = ResolveSrcPaths();
  return paths;
}

}  // namespace tavrik::generator::go
