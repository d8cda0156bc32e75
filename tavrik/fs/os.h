// OsFs: the Fs of the operating system, each operation a thin call of the
// system's own; and OsFile, the operating system's open file. Failures are
// PathError or LinkError values wrapping the system's Errno, e.g.
// "open /x/y: no such file or directory"; test them with IsNotExist and
// IsExist.
#ifndef TAVRIK_FS_OS_H_
#define TAVRIK_FS_OS_H_

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "tavrik/base/export.h"
#include "tavrik/base/path.h"
#include "tavrik/fs/errors.h"
#include "tavrik/fs/fs.h"

namespace tavrik::fs {

// An open file descriptor with its name. Operations after Close return a
// PathError wrapping ErrFileClosed(). Not safe for concurrent Readdir calls.
class TAVRIK_EXPORT OsFile final : public File {
 public:
  // Takes ownership of `fd`.
  OsFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~OsFile() override;
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  // The descriptor, or -1 once closed.
  int Fd() const { return fd_; }

  [[nodiscard]] Error Close() override;
  const std::string& Name() const override { return name_; }
  Result<std::size_t> Read(std::span<char> buf) override;
  Result<std::size_t> ReadAt(std::span<char> buf, std::int64_t offset) override;
  Result<std::vector<FileInfo>> Readdir(int count) override;
  Result<std::vector<std::string>> Readdirnames(int count) override;
  Result<std::int64_t> Seek(std::int64_t offset, int whence) override;
  Result<FileInfo> Stat() override;
  [[nodiscard]] Error Sync() override;
  [[nodiscard]] Error Truncate(std::int64_t size) override;
  Result<std::size_t> Write(std::string_view data) override;
  // Refused on a file opened with O_APPEND, where the system would append.
  Result<std::size_t> WriteAt(std::string_view data,
                              std::int64_t offset) override;
  Result<std::size_t> WriteString(std::string_view s) override {
    return Write(s);
  }

 private:
  struct DirStream;
  // Reads up to `count` entries, describing them when `infos` is not null.
  [[nodiscard]] Error ReadDirectory(int count, std::vector<std::string>* names,
                                    std::vector<FileInfo>* infos);
  [[nodiscard]] Error Fail(const char* op, int code) const;
  [[nodiscard]] Error Closed(const char* op) const;
  void CloseDir();

  int fd_;
  std::string name_;
  DirStream* dir_ = nullptr;
};

class TAVRIK_EXPORT OsFs final : public Fs, public LinkingFs {
 public:
  [[nodiscard]] Error Chmod(const std::string& name, FileMode mode) override;
  [[nodiscard]] Error Chtimes(
      const std::string& name, std::chrono::system_clock::time_point atime,
      std::chrono::system_clock::time_point mtime) override;
  Result<std::unique_ptr<File>> Create(const std::string& name) override;
  [[nodiscard]] Error Mkdir(const std::string& name, FileMode perm) override;
  [[nodiscard]] Error MkdirAll(const std::string& path, FileMode perm) override;
  std::string Name() const override { return "OsFs"; }
  Result<std::unique_ptr<File>> Open(const std::string& name) override;
  Result<std::unique_ptr<File>> OpenFile(const std::string& name, int flag,
                                         FileMode perm) override;
  [[nodiscard]] Error Remove(const std::string& name) override;
  // Removes what it can and returns the first error; never follows symbolic
  // links. Refuses a path whose last element is ".".
  [[nodiscard]] Error RemoveAll(const std::string& path) override;
  [[nodiscard]] Error Rename(const std::string& old_name,
                             const std::string& new_name) override;
  Result<FileInfo> Stat(const std::string& name) override;

  // Describes `name` itself when it is a symbolic link.
  [[nodiscard]] Result<FileInfo> Lstat(const std::string& name) override;
  // The target of the symbolic link `name`.
  [[nodiscard]] Result<std::string> Readlink(const std::string& name) override;
  // link(2): a hard link, never replacing `new_name`.
  [[nodiscard]] Error Link(const std::string& old_name,
                           const std::string& new_name) override;
  // fsync(2) of the directory; a file system that cannot sync directories
  // (EINVAL) is no error.
  [[nodiscard]] Error SyncDir(const std::string& dir) override;
};

// The former name of path::Base, kept for one release.
[[deprecated("use tavrik::path::Base")]] inline std::string BaseName(
    std::string_view path) {
  return path::Base(path);
}

}  // namespace tavrik::fs

#endif  // TAVRIK_FS_OS_H_
