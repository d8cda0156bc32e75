/*
 * Gives the generator one way to fail and one way to create files. Fatal errors end in er, which
 * takes the cleanup out of a process-wide slot, runs it, prints the message and exits. The two
 * write functions check for an existing path, create the parent directories and hand the data to
 * CreateFileWhole; they return their own errors, while a failed existence check goes through er.
 */
#include "tavrik/generator/helpers.h"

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

// The single slot shared by er and SetCleanupOnError: setting a new cleanup replaces the previous
// one, they do not stack.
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
  // std::exit does not unwind the stack, so destructors of the callers' locals do not run; undoing
  // their work is left to the cleanup.
  std::exit(1);
}

void er(const Error& err) { er(std::string_view(err.Message())); }

void SetCleanupOnError(std::function<void()> cleanup) {
  CleanupOnError() = std::move(cleanup);
}

fs::OsFs& Os() {
  static fs::OsFs os;
  return os;
}

Result<std::string> Getwd() {
  // The shell's $PWD keeps the path the user went through (a symbolic link to
  // the workspace, say); it is used when it still names this directory.
  if (const char* pwd = std::getenv("PWD"); pwd != nullptr && pwd[0] == '/') {
    // PWD can be stale after a change of directory. Equal device and inode numbers prove that both
    // paths name the same directory.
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
    // ERANGE means the path did not fit, so the buffer grows from 256 to 512, 1024 and so on.
    if (errno != ERANGE) return Error("getwd: " + fs::Errno(errno).Message());
    buffer.resize(buffer.size() * 2);
  }
}

Error MkdirAll(const std::string& path, unsigned perm,
               std::vector<std::string>* created) {
  fs::OsFs& os = Os();
  if (auto [info, err] = os.Stat(path); !err) {
    if (info.IsDir()) return Error();
    return fs::PathError("mkdir", path, fs::Errno(ENOTDIR));
  }
  // Create the parent first, skipping trailing separators and the last element.
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  std::size_t start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  // Stops the recursion at "/" and at a single relative name. For "/a/b/c" with only "/a" present,
  // the calls go down to "/a", then make "/a/b" and "/a/b/c".
  if (start > 1) {
    if (Error err = MkdirAll(path.substr(0, start - 1), perm, created)) {
      return err;
    }
  }
  if (Error err = os.Mkdir(path, perm)) {
    // Another process may have made it meanwhile, or it is "." or "..".
    if (auto [info, lstat_err] = os.Lstat(path); !lstat_err && info.IsDir())
      return Error();
    return err;
  }
  // Only directories made by this call are recorded, even if a later step fails, so a caller can
  // remove them without touching others.
  if (created != nullptr) created->push_back(path);
  return Error();
}

bool exists(std::string_view path) {
  if (path.empty()) return false;
  auto [info, err] = Os().Stat(std::string(path));
  if (!err) return true;
  if (fs::IsNotExist(err)) return false;
  er(err);
}

bool isEmpty(std::string_view path) {
  std::string p(path);
  auto [info, err] = Os().Stat(p);
  if (err) er(err);
  if (!info.IsDir()) return info.size == 0;

  auto [dir, open_err] = Os().Open(p);
  if (open_err) er(open_err);
  while (true) {
    auto [names, read_err] = dir->Readdirnames(16);
    // Names are examined before the error, as a read may deliver both.
    for (const std::string& name : names) {
      if (!name.empty() && name[0] != '.') return false;
    }
    if (read_err == fs::ErrEOF()) return true;
    if (read_err) er(read_err);
  }
}

Error CreateFileWhole(const std::string& path, std::string_view data) {
  // No flush to storage: a generated file can simply be written again.
  Error err = fs::WriteFileAtomically(
      Os(), path, data,
      fs::WriteOptions{.replace = false, .sync = false, .new_file_mode = 0666});
  if (!err) return err;
  // The user knows the file by its own name, not by its temporary one.
  if (const auto* e = err.As<fs::PathError>();
      e != nullptr && e->path() != path) {
    return Error(fs::PathError(e->op(), path, e->err()));
  }
  // Linking the temporary file into place reports two names; only the operation and cause are
  // kept, under the user's path.
  if (const auto* e = err.As<fs::LinkError>()) {
    return Error(fs::PathError(e->op(), path, e->err()));
  }
  return err;
}

Error writeToFile(std::string_view path, std::istream& r) {
  std::string p(path);
  if (exists(p)) return Errorf("{} already exists", p);
  // The source is read to its end before anything is created, so a failing stream leaves no
  // directories or file behind.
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

// The text after the last newline counts as a line too: "a\n\n// b\n" becomes "// a\n//\n//
// b\n//", and empty input gives the marker alone.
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
