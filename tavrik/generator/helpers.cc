#include "tavrik/generator/helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>

#include "tavrik/base/path.h"
#include "tavrik/base/result.h"
#include "tavrik/base/unicode.h"

extern char** environ;

namespace tavrik::generator {
namespace {

std::string GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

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
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    return Error(std::string("pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(),
                         environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (rc != 0) {
    ::close(pipe_fds[0]);
    return Error("fork/exec " + file + ": " + std::strerror(rc));
  }

  std::string output;
  char buffer[4096];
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

void er(std::string_view message) {
  std::cout << "Error: " << message << '\n' << std::flush;
  std::exit(1);
}

void er(const Error& err) { er(std::string_view(err.Message())); }

const std::vector<std::string>& srcPaths() {
  static const std::vector<std::string> paths = ResolveSrcPaths();
  return paths;
}

}  // namespace tavrik::generator

namespace tavrik::generator {
namespace {

// The system's message for `errnum`, starting in lower case ("no such file or
// directory") unless it starts with an acronym.
std::string ErrnoText(int errnum) {
  std::string text = std::strerror(errnum);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
      !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z')) {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

}  // namespace

Error PathError(std::string_view op, std::string_view path, int errnum) {
  std::string text = ErrnoText(errnum);
  std::string message;
  message.reserve(op.size() + path.size() + text.size() + 3);
  message.append(op).append(" ").append(path).append(": ").append(text);
  return Error(std::move(message));
}

Result<std::string> Getwd() {
  // The shell's $PWD keeps the path the user went through (a symbolic link to
  // the workspace, say); it is used when it still names this directory.
  if (const char* pwd = std::getenv("PWD"); pwd != nullptr && pwd[0] == '/') {
    struct stat logical, physical;
    if (::stat(pwd, &logical) == 0 && ::stat(".", &physical) == 0 &&
        logical.st_dev == physical.st_dev &&
        logical.st_ino == physical.st_ino) {
      return std::string(pwd);
    }
  }
  std::string buffer(256, '\0');
  while (true) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) return Error("getwd: " + ErrnoText(errno));
    buffer.resize(buffer.size() * 2);
  }
}

Error MkdirAll(const std::string& path, unsigned perm) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Error();
    return PathError("mkdir", path, ENOTDIR);
  }
  // Create the parent first, skipping trailing separators and the last element.
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  std::size_t start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  if (start > 1) {
    if (Error err = MkdirAll(path.substr(0, start - 1), perm)) return err;
  }
  if (::mkdir(path.c_str(), static_cast<mode_t>(perm)) != 0) {
    int mkdir_errno = errno;
    // Another process may have made it meanwhile, or it is "." or "..".
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Error();
    return PathError("mkdir", path, mkdir_errno);
  }
  return Error();
}

bool exists(std::string_view path) {
  if (path.empty()) return false;
  std::string p(path);
  struct stat st;
  if (::stat(p.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  er(PathError("stat", p, errno));
}

bool isEmpty(std::string_view path) {
  std::string p(path);
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) er(PathError("stat", p, errno));
  if (!S_ISDIR(st.st_mode)) return st.st_size == 0;

  DIR* dir = ::opendir(p.c_str());
  if (dir == nullptr) er(PathError("open", p, errno));
  bool empty = true;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) {
        int read_errno = errno;
        ::closedir(dir);
        er(PathError("readdirent", p, read_errno));
      }
      break;
    }
    if (entry->d_name[0] != '\0' && entry->d_name[0] != '.') {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty;
}

Error writeToFile(std::string_view path, std::istream& r) {
  std::string p(path);
  if (exists(p)) return Errorf("{} already exists", p);
  if (Error err = MkdirAll(path::Dir(p), 0777)) return err;

  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return PathError("open", p, errno);
  Error result;
  char buffer[16384];
  while (!result && r) {
    r.read(buffer, sizeof buffer);
    std::streamsize n = r.gcount();
    const char* data = buffer;
    while (n > 0) {
      ssize_t written = ::write(fd, data, static_cast<std::size_t>(n));
      if (written < 0) {
        if (errno == EINTR) continue;
        result = PathError("write", p, errno);
        break;
      }
      data += written;
      n -= written;
    }
  }
  if (!result && r.bad()) result = Error("read: the source stream failed");
  ::close(fd);
  return result;
}

Error writeStringToFile(std::string_view path, std::string_view s) {
  std::istringstream reader{std::string(s)};
  return writeToFile(path, reader);
}

std::string commentifyString(std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 16 + 8);
  std::size_t start = 0;
  while (true) {
    std::size_t end = in.find('\n', start);
    std::string_view line =
        in.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                       : end - start);
    if (line.substr(0, 2) == "//") {
      out.append(line);
    } else if (line.empty()) {
      out.append("//");
    } else {
      out.append("// ").append(line);
    }
    if (end == std::string_view::npos) break;
    out.push_back('\n');
    start = end + 1;
  }
  return out;
}

}  // namespace tavrik::generator
