#include "tavrik/generator/helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <utility>

#include "tavrik/base/path.h"
#include "tavrik/base/result.h"

namespace tavrik::generator {
namespace {

std::function<void()>& CleanupOnError() {
  static std::function<void()> cleanup;
  return cleanup;
}

}  // namespace

void er(std::string_view message) {
  // Taken out first, so a failure during the cleanup cannot run it again.
  if (std::function<void()> cleanup = std::exchange(CleanupOnError(), {})) {
    cleanup();
  }
  std::cout << "Error: " << message << '\n' << std::flush;
  std::exit(1);
}

void er(const Error& err) { er(std::string_view(err.Message())); }

void SetCleanupOnError(std::function<void()> cleanup) {
  CleanupOnError() = std::move(cleanup);
}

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

Error MkdirAll(const std::string& path, unsigned perm,
               std::vector<std::string>* created) {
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
    if (Error err = MkdirAll(path.substr(0, start - 1), perm, created)) {
      return err;
    }
  }
  if (::mkdir(path.c_str(), static_cast<mode_t>(perm)) != 0) {
    int mkdir_errno = errno;
    // Another process may have made it meanwhile, or it is "." or "..".
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Error();
    return PathError("mkdir", path, mkdir_errno);
  }
  if (created != nullptr) created->push_back(path);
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

namespace {

// Writes all of `data` to `fd`; false with errno set on failure.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Creates `path` exclusively and writes `data` into it in place: for file
// systems that can neither rename without replacing nor link. A failure
// half-way removes the file again.
Error CreateInPlace(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return PathError("open", path, errno);
  if (!WriteAll(fd, data)) {
    int write_errno = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return PathError("write", path, write_errno);
  }
  if (::close(fd) != 0) {
    int close_errno = errno;
    ::unlink(path.c_str());
    return PathError("close", path, close_errno);
  }
  return Error();
}

// A name for the temporary file of `path` in the same directory. It starts
// with a dot, so a project directory holding only a leftover of a killed
// run still counts as empty, and it never ends in the target's extension,
// so no build picks it up.
std::string TemporaryName(const std::string& path) {
  static unsigned counter = 0;
  return path::Join({path::Dir(path), "." + path::Base(path) + ".tmp-" +
                                          std::to_string(::getpid()) + "-" +
                                          std::to_string(counter++)});
}

}  // namespace

Error CreateFileWhole(const std::string& path, std::string_view data) {
  std::string temporary;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0; ++attempt) {
    temporary = TemporaryName(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) {
      return PathError("open", path, errno);
    }
  }
  if (!WriteAll(fd, data)) {
    int write_errno = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return PathError("write", path, write_errno);
  }
  if (::close(fd) != 0) {
    int close_errno = errno;
    ::unlink(temporary.c_str());
    return PathError("close", path, close_errno);
  }
  // Into place without replacing: one rename where the file system has the
  // flag, else a hard link and removing the temporary name, else (no links
  // either) an exclusive creation written in place.
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return Error();
  }
  int rename_errno = errno;
  if (rename_errno != EINVAL && rename_errno != ENOSYS &&
      rename_errno != ENOTSUP) {
    ::unlink(temporary.c_str());
    return PathError("open", path, rename_errno);
  }
  if (::link(temporary.c_str(), path.c_str()) == 0) {
    ::unlink(temporary.c_str());
    return Error();
  }
  int link_errno = errno;
  ::unlink(temporary.c_str());
  if (link_errno == EPERM || link_errno == ENOTSUP || link_errno == EMLINK) {
    return CreateInPlace(path, data);
  }
  return PathError("open", path, link_errno);
}

Error writeToFile(std::string_view path, std::istream& r) {
  std::string p(path);
  if (exists(p)) return Errorf("{} already exists", p);
  std::string data(std::istreambuf_iterator<char>(r), {});
  if (r.bad()) return Error("read: the source stream failed");
  if (Error err = MkdirAll(path::Dir(p), 0777)) return err;
  return CreateFileWhole(p, data);
}

Error writeStringToFile(std::string_view path, std::string_view s) {
  std::string p(path);
  if (exists(p)) return Errorf("{} already exists", p);
  if (Error err = MkdirAll(path::Dir(p), 0777)) return err;
  return CreateFileWhole(p, s);
}

std::string CommentLines(std::string_view in, std::string_view marker) {
  std::string out;
  out.reserve(in.size() + in.size() / 16 + 8);
  std::size_t start = 0;
  while (true) {
    std::size_t end = in.find('\n', start);
    std::string_view line =
        in.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                       : end - start);
    if (line.substr(0, marker.size()) == marker) {
      out.append(line);
    } else if (line.empty()) {
      out.append(marker);
    } else {
      out.append(marker).append(" ").append(line);
    }
    if (end == std::string_view::npos) break;
    out.push_back('\n');
    start = end + 1;
  }
  return out;
}

std::string commentifyString(std::string_view in) {
  return CommentLines(in, "//");
}

}  // namespace tavrik::generator
