#include "tavrik/generator/helpers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "tavrik/base/path.h"
#include "tavrik/base/result.h"
#include "tavrik/base/standard_streams.h"
#include "tavrik/fs/atomic_write.h"
#include "tavrik/fs/errors.h"
#include "tavrik/fs/os.h"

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
  WriteStandardOutput("Error: " + std::string(message) + '\n');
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

Error CreateFileWhole(const std::string& path, std::string_view data) {
  static fs::OsFs os;
  // No flush to storage: a generated file can simply be written again.
  Error err = fs::WriteFileAtomically(
      os, path, data,
      fs::WriteOptions{.replace = false, .sync = false, .new_file_mode = 0666});
  if (!err) return err;
  // The user knows the file by its own name, not by its temporary one.
  if (const auto* e = err.As<fs::PathError>();
      e != nullptr && e->path() != path) {
    return Error(fs::PathError(e->op(), path, e->err()));
  }
  if (const auto* e = err.As<fs::LinkError>()) {
    return Error(fs::PathError(e->op(), path, e->err()));
  }
  return err;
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
