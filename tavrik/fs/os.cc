/*
 * Carries out the path and open-file operations with POSIX calls. OsFs::OpenFile, which Open and
 * Create also use, turns a descriptor into an OsFile, and that object closes it. A negative fd_
 * marks a closed file, and the operations test for it before touching the descriptor. Failed
 * system calls become a PathError or LinkError around an Errno, so the predicates in errors.h can
 * classify them. Readdir and Readdirnames share one directory stream, which Seek and Close
 * discard.
 */
#include "tavrik/fs/os.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tavrik::fs {
namespace {

Error PathErr(const char* op, const std::string& path, int code) {
  return PathError(op, path, Errno(code));
}

FileInfo InfoFromStat(std::string name, const struct stat& st) {
  FileInfo info;
  info.name = std::move(name);
  info.size = static_cast<std::int64_t>(st.st_size);
  info.mode = static_cast<FileMode>(st.st_mode);
  // Seconds and nanoseconds are added first and then cast to the system clock's own resolution,
  // which may be coarser.
  info.mod_time = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(st.st_mtim.tv_sec) +
          std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
  return info;
}

timespec ToTimespec(std::chrono::system_clock::time_point t) {
  auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch())
          .count();
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1000000000);
  ts.tv_nsec = static_cast<long>(ns % 1000000000);
  // tv_nsec must not be negative, but division rounds toward zero for times before 1970. Minus 1.5
  // seconds gives -1 and -500000000, which becomes -2 and 500000000.
  if (ts.tv_nsec < 0) {
    ts.tv_nsec += 1000000000;
    ts.tv_sec -= 1;
  }
  return ts;
}

bool EndsWithDot(std::string_view path) {
  if (path == ".") return true;
  // "dir/." matches, while "dir." does not, because the character before the dot is no slash.
  return path.size() >= 2 && path.back() == '.' && path[path.size() - 2] == '/';
}

std::string Join(const std::string& dir, const char* name) {
  std::string path = dir;
  // Adds no second slash, so "/" and "tmp" give "/tmp".
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

// readdir lists both names; following them in a recursive removal would lead back to the directory
// itself or up to its parent.
bool IsDotOrDotDot(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

// ---- OsFile ----

struct OsFile::DirStream {
  // Owned by the OsFile that opened it and released in CloseDir.
  DIR* dir;
};

// After an explicit Close this second one finds fd_ negative and closes nothing.
OsFile::~OsFile() { (void)Close(); }

// Takes the code as an argument so that a caller can save errno before a cleanup call changes it.
Error OsFile::Fail(const char* op, int code) const {
  return PathErr(op, name_, code);
}

// Wraps the sentinel in place of an error number, giving texts such as "read /a: File is closed".
Error OsFile::Closed(const char* op) const {
  return PathError(op, name_, ErrFileClosed());
}

// Does nothing without a stream, so Close and Seek may call it at any time. closedir closes only
// the duplicate descriptor; fd_ stays open.
void OsFile::CloseDir() {
  if (dir_ == nullptr) return;
  closedir(dir_->dir);
  delete dir_;
  dir_ = nullptr;
}

Error OsFile::Close() {
  if (fd_ < 0) return Closed("close");
  CloseDir();
  int rc = ::close(fd_);
  int code = errno;
  // Cleared even when close failed: the number may soon belong to another file, and a second close
  // would hit that one.
  fd_ = -1;
  // After EINTR the descriptor is released on Linux; do not retry.
  if (rc != 0 && code != EINTR) return Fail("close", code);
  return Error();
}

Result<std::size_t> OsFile::Read(std::span<char> buf) {
  if (fd_ < 0) return Closed("read");
  // A read of zero bytes returns 0, which the code below would take for the end of the file.
  if (buf.empty()) return std::size_t{0};
  for (;;) {
    ssize_t n = ::read(fd_, buf.data(), buf.size());
    if (n > 0) return static_cast<std::size_t>(n);
    if (n == 0) return Result<std::size_t>(0, ErrEOF());
    if (errno != EINTR) return Fail("read", errno);
  }
}

// Uses pread, which leaves the file offset alone, and repeats until the buffer is full. With a
// 10-byte file, offset 6 and 8 bytes wanted, the first call gives 4 and the next gives 0, so the
// result is 4 with ErrEOF().
Result<std::size_t> OsFile::ReadAt(std::span<char> buf, std::int64_t offset) {
  if (fd_ < 0) return Closed("read");
  if (offset < 0) {
    return Error(PathError("readat", name_, Error("negative offset")));
  }
  std::size_t done = 0;
  while (done < buf.size()) {
    ssize_t n =
        ::pread(fd_, buf.data() + done, buf.size() - done,
                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return Result<std::size_t>(done, ErrEOF());
    } else if (errno != EINTR) {
      return Result<std::size_t>(done, Fail("read", errno));
    }
  }
  return done;
}

// Lists into either names or infos; the caller passes null for the other. The stream stays open
// between calls, so each call continues where the last one stopped.
Error OsFile::ReadDirectory(int count, std::vector<std::string>* names,
                            std::vector<FileInfo>* infos) {
  if (dir_ == nullptr) {
    // fdopendir takes over its descriptor and closedir closes it, so the stream gets a duplicate
    // and fd_ survives.
    int dup_fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (dup_fd < 0) return Fail("readdirent", errno);
    DIR* dir = ::fdopendir(dup_fd);
    if (dir == nullptr) {
      int code = errno;
      ::close(dup_fd);
      return Fail("readdirent", code);
    }
    dir_ = new DirStream{dir};
  }
  std::size_t found = 0;
  while (count <= 0 || found < static_cast<std::size_t>(count)) {
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared on each pass because a skipped entry leaves ENOENT behind.
    errno = 0;
    dirent* entry = ::readdir(dir_->dir);
    if (entry == nullptr) {
      if (errno != 0) return Fail("readdirent", errno);
      // With three entries and a count of 2, successive calls give two entries, then one, then
      // ErrEOF().
      if (count > 0 && found == 0) return ErrEOF();
      break;
    }
    if (IsDotOrDotDot(entry->d_name)) continue;
    if (infos != nullptr) {
      struct stat st;
      // Looks the entry up relative to the open directory, so the result does not depend on name_
      // still leading there.
      if (::fstatat(dirfd(dir_->dir), entry->d_name, &st,
                    AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry removed since it was listed is skipped.
        if (errno == ENOENT) continue;
        return PathErr("lstat", Join(name_, entry->d_name), errno);
      }
      infos->push_back(InfoFromStat(entry->d_name, st));
    } else {
      names->emplace_back(entry->d_name);
    }
    ++found;
  }
  return Error();
}

Result<std::vector<FileInfo>> OsFile::Readdir(int count) {
  if (fd_ < 0) return Closed("readdir");
  Result<std::vector<FileInfo>> result;
  // On failure the entries gathered so far are returned along with the error.
  result.error = ReadDirectory(count, nullptr, &result.value);
  return result;
}

Result<std::vector<std::string>> OsFile::Readdirnames(int count) {
  if (fd_ < 0) return Closed("readdir");
  Result<std::vector<std::string>> result;
  result.error = ReadDirectory(count, &result.value, nullptr);
  return result;
}

Result<std::int64_t> OsFile::Seek(std::int64_t offset, int whence) {
  if (fd_ < 0) return Closed("seek");
  // whence goes through unchanged: 0, 1 and 2 are SEEK_SET, SEEK_CUR and SEEK_END.
  off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (pos < 0) return Fail("seek", errno);
  // A directory listing restarts from the new offset.
  CloseDir();
  return static_cast<std::int64_t>(pos);
}

Result<FileInfo> OsFile::Stat() {
  if (fd_ < 0) return Closed("stat");
  struct stat st;
  if (::fstat(fd_, &st) != 0) return Fail("stat", errno);
  // fstat knows no name, so the base name comes from the path used to open the file.
  return InfoFromStat(path::Base(name_), st);
}

Error OsFile::Sync() {
  if (fd_ < 0) return Closed("sync");
  if (::fsync(fd_) != 0) return Fail("sync", errno);
  return Error();
}

Error OsFile::Truncate(std::int64_t size) {
  if (fd_ < 0) return Closed("truncate");
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    return Fail("truncate", errno);
  }
  return Error();
}

Result<std::size_t> OsFile::Write(std::string_view data) {
  if (fd_ < 0) return Closed("write");
  std::size_t done = 0;
  while (done < data.size()) {
    // write may accept only part of the data; the loop sends the rest, and after an error done
    // tells how much was written.
    ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      return Result<std::size_t>(done, Fail("write", errno));
    }
  }
  return done;
}

Result<std::size_t> OsFile::WriteAt(std::string_view data,
                                    std::int64_t offset) {
  if (fd_ < 0) return Closed("write");
  int fl = ::fcntl(fd_, F_GETFL);
  // On Linux, pwrite on an O_APPEND file appends whatever the offset, so the call is refused. This
  // test comes before the one for a negative offset.
  if (fl >= 0 && (fl & O_APPEND) != 0) {
    return Error("invalid use of WriteAt on file opened with O_APPEND");
  }
  if (offset < 0) {
    return Error(PathError("writeat", name_, Error("negative offset")));
  }
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n =
        ::pwrite(fd_, data.data() + done, data.size() - done,
                 static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      return Result<std::size_t>(done, Fail("write", errno));
    }
  }
  return done;
}

// ---- OsFs ----

Error OsFs::Chmod(const std::string& name, FileMode mode) {
  // The mask drops the file type bits, so a whole FileInfo mode can be passed: 0100644 becomes
  // 0644.
  if (::chmod(name.c_str(), static_cast<mode_t>(mode & 07777)) != 0) {
    return PathErr("chmod", name, errno);
  }
  return Error();
}

Error OsFs::Chtimes(const std::string& name,
                    std::chrono::system_clock::time_point atime,
                    std::chrono::system_clock::time_point mtime) {
  // utimensat expects the access time first and the modification time second.
  const timespec times[2] = {ToTimespec(atime), ToTimespec(mtime)};
  if (::utimensat(AT_FDCWD, name.c_str(), times, 0) != 0) {
    return PathErr("chtimes", name, errno);
  }
  return Error();
}

Result<std::unique_ptr<File>> OsFs::Create(const std::string& name) {
  return OpenFile(name, O_RDWR | O_CREAT | O_TRUNC, 0666);
}

Error OsFs::Mkdir(const std::string& name, FileMode perm) {
  if (::mkdir(name.c_str(), static_cast<mode_t>(perm & 07777)) != 0) {
    return PathErr("mkdir", name, errno);
  }
  return Error();
}

Error OsFs::MkdirAll(const std::string& path, FileMode perm) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Error();
    return PathErr("mkdir", path, ENOTDIR);
  }
  // Make sure the parent exists, then create this element.
  std::size_t i = path.size();
  while (i > 0 && path[i - 1] == '/') --i;
  // Finds where the last element starts. For "/a/b/", i is 4 after the trailing slash is dropped
  // and j is 3, so the parent is "/a".
  std::size_t j = i;
  while (j > 0 && path[j - 1] != '/') --j;
  // For "a" j is 0 and for "/a" it is 1: there is no parent to create, which ends the recursion.
  if (j > 1) {
    if (Error err = MkdirAll(path.substr(0, j - 1), perm)) return err;
  }
  if (Error err = Mkdir(path, perm)) {
    // Someone else may have created it meanwhile.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Error();
    return err;
  }
  return Error();
}

Result<std::unique_ptr<File>> OsFs::Open(const std::string& name) {
  return OpenFile(name, O_RDONLY, 0);
}

Result<std::unique_ptr<File>> OsFs::OpenFile(const std::string& name, int flag,
                                             FileMode perm) {
  for (;;) {
    // O_CLOEXEC keeps the descriptor from leaking into programs started later.
    int fd = ::open(name.c_str(), flag | O_CLOEXEC,
                    static_cast<mode_t>(perm & 07777));
    if (fd >= 0) {
      return Result<std::unique_ptr<File>>(std::make_unique<OsFile>(fd, name));
    }
    if (errno != EINTR) return PathErr("open", name, errno);
  }
}

Error OsFs::Remove(const std::string& name) {
  if (::unlink(name.c_str()) == 0) return Error();
  // Keeps unlink's reason before rmdir overwrites errno. For a directory with entries rmdir's
  // ENOTEMPTY is reported; for a plain file rmdir only says ENOTDIR, so unlink's reason stands.
  int code = errno;
  if (::rmdir(name.c_str()) == 0) return Error();
  // Report rmdir's reason unless the path was no directory at all.
  if (errno != ENOTDIR) code = errno;
  return PathErr("remove", name, code);
}

namespace {

// Removes `path` and its contents without following symbolic links. Keeps
// going after a failure and returns the first error.
Error RemoveTree(const std::string& path) {
  // unlink removes a symbolic link itself, not its target. A path already gone counts as removed.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return Error();
  const int unlink_code = errno;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return Error();
    return PathErr("unlinkat", path, errno);
  }
  if (!S_ISDIR(st.st_mode)) return PathErr("unlinkat", path, unlink_code);

  Error first;
  // With O_NOFOLLOW the open fails if a symbolic link has taken the directory's place since lstat.
  int fd =
      ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr) {
    if (fd >= 0) ::close(fd);
    first = PathErr("open", path, errno);
  } else {
    // All names are collected and the stream closed before descending, so a deep tree does not
    // hold one descriptor per level.
    std::vector<std::string> children;
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
      if (!IsDotOrDotDot(entry->d_name)) {
        children.push_back(Join(path, entry->d_name));
      }
    }
    if (errno != 0) first = PathErr("readdirent", path, errno);
    closedir(dir);
    for (const std::string& child : children) {
      Error err = RemoveTree(child);
      if (err && !first) first = err;
    }
  }
  // Reported only if nothing failed earlier: a child that could not be removed makes rmdir fail
  // too, and the child's error is the cause.
  if (::rmdir(path.c_str()) != 0 && errno != ENOENT && !first) {
    first = PathErr("unlinkat", path, errno);
  }
  return first;
}

}  // namespace

Error OsFs::RemoveAll(const std::string& path) {
  if (path.empty()) return Error();
  // rmdir refuses a path ending in ".", but only after the contents would be gone, so this is
  // checked first.
  if (EndsWithDot(path)) return PathErr("RemoveAll", path, EINVAL);
  return RemoveTree(path);
}

Error OsFs::Rename(const std::string& old_name, const std::string& new_name) {
  if (::rename(old_name.c_str(), new_name.c_str()) != 0) {
    return LinkError("rename", old_name, new_name, Errno(errno));
  }
  return Error();
}

Error OsFs::Link(const std::string& old_name, const std::string& new_name) {
  // link fails with EEXIST when new_name exists, which satisfies IsExist through the wrapped
  // Errno.
  if (::link(old_name.c_str(), new_name.c_str()) != 0) {
    return LinkError("link", old_name, new_name, Errno(errno));
  }
  return Error();
}

Error OsFs::SyncDir(const std::string& dir) {
  int fd;
  do {
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return PathErr("open", dir, errno);
  // The reason is saved before close can change errno.
  int code = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems answer EINVAL because they cannot sync a directory; that counts as success.
  if (code != 0 && code != EINVAL) return PathErr("sync", dir, code);
  return Error();
}

Result<FileInfo> OsFs::Stat(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return PathErr("stat", name, errno);
  // Keeps the base name that was asked for, even when a symbolic link led to another file.
  return InfoFromStat(path::Base(name), st);
}

Result<FileInfo> OsFs::Lstat(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return PathErr("lstat", name, errno);
  return InfoFromStat(path::Base(name), st);
}

Result<std::string> OsFs::Readlink(const std::string& name) {
  std::string target(128, '\0');
  for (;;) {
    ssize_t n = ::readlink(name.c_str(), target.data(), target.size());
    if (n < 0) return PathErr("readlink", name, errno);
    // readlink cuts a long target off without an error, so a completely filled buffer may be
    // incomplete. A target of exactly 128 bytes fills the first buffer and is read again with 256.
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace tavrik::fs
