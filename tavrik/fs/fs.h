// The file-system interfaces: Fs (operations on paths), File (an open file)
// and FileInfo (what a stat call reports). OsFs in os.h is the operating
// system's implementation; other implementations can take its place.
#ifndef TAVRIK_FS_FS_H_
#define TAVRIK_FS_FS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"

namespace tavrik::fs {

// A POSIX mode word: the file type bits (S_IFMT) and the permission bits.
using FileMode = std::uint32_t;

// What stat reports about a path.
struct TAVRIK_EXPORT FileInfo {
  std::string name;  // base name
  std::int64_t size = 0;
  FileMode mode = 0;
  std::chrono::system_clock::time_point mod_time;

  bool IsDir() const;
  bool IsRegular() const;
  bool IsSymlink() const;
  // The permission bits (with set-user-id, set-group-id and sticky).
  FileMode Perm() const;
};

// A source of bytes. Read fills at most buf.size() bytes and returns the
// count; at the end of the data it returns 0 with ErrEOF(). A count above 0
// may come together with an error.
class TAVRIK_EXPORT Reader {
 public:
  virtual ~Reader() = default;
  [[nodiscard]] virtual Result<std::size_t> Read(std::span<char> buf) = 0;
};

// An open file. Destroying it closes it (ignoring the close error).
class TAVRIK_EXPORT File : public Reader {
 public:
  [[nodiscard]] virtual Error Close() = 0;
  // The name the file was opened with.
  virtual const std::string& Name() const = 0;
  // Reads buf.size() bytes at `offset`, or fewer together with an error
  // (ErrEOF() at the end of the file).
  [[nodiscard]] virtual Result<std::size_t> ReadAt(std::span<char> buf,
                                                   std::int64_t offset) = 0;
  // The next `count` directory entries (not "." and ".."), described without
  // following symbolic links, in directory order. count > 0: at most count
  // entries, and ErrEOF() when none are left; count <= 0: all remaining
  // entries and no end error.
  [[nodiscard]] virtual Result<std::vector<FileInfo>> Readdir(int count) = 0;
  // As Readdir, names only.
  [[nodiscard]] virtual Result<std::vector<std::string>> Readdirnames(
      int count) = 0;
  // whence: 0 from the start, 1 from the current offset, 2 from the end.
  [[nodiscard]] virtual Result<std::int64_t> Seek(std::int64_t offset,
                                                  int whence) = 0;
  [[nodiscard]] virtual Result<FileInfo> Stat() = 0;
  [[nodiscard]] virtual Error Sync() = 0;
  [[nodiscard]] virtual Error Truncate(std::int64_t size) = 0;
  // Writes all of `data`, or returns the count written with an error.
  [[nodiscard]] virtual Result<std::size_t> Write(std::string_view data) = 0;
  [[nodiscard]] virtual Result<std::size_t> WriteAt(std::string_view data,
                                                    std::int64_t offset) = 0;
  [[nodiscard]] virtual Result<std::size_t> WriteString(std::string_view s) = 0;
};

// Operations on paths. Open flags are the POSIX O_* values of <fcntl.h>.
// Operations that yield a File return a null pointer whenever they fail.
class TAVRIK_EXPORT Fs {
 public:
  virtual ~Fs() = default;
  [[nodiscard]] virtual Error Chmod(const std::string& name, FileMode mode) = 0;
  [[nodiscard]] virtual Error Chtimes(
      const std::string& name, std::chrono::system_clock::time_point atime,
      std::chrono::system_clock::time_point mtime) = 0;
  // Creates or truncates `name` for reading and writing (permission 0666
  // before the umask).
  [[nodiscard]] virtual Result<std::unique_ptr<File>> Create(
      const std::string& name) = 0;
  [[nodiscard]] virtual Error Mkdir(const std::string& name, FileMode perm) = 0;
  // Creates `path` and any missing parents; no error if it is a directory.
  [[nodiscard]] virtual Error MkdirAll(const std::string& path,
                                       FileMode perm) = 0;
  virtual std::string Name() const = 0;
  // Opens `name` for reading.
  [[nodiscard]] virtual Result<std::unique_ptr<File>> Open(
      const std::string& name) = 0;
  [[nodiscard]] virtual Result<std::unique_ptr<File>> OpenFile(
      const std::string& name, int flag, FileMode perm) = 0;
  // Removes a file or an empty directory.
  [[nodiscard]] virtual Error Remove(const std::string& name) = 0;
  // Removes `path` and everything below it; a missing path is no error.
  [[nodiscard]] virtual Error RemoveAll(const std::string& path) = 0;
  [[nodiscard]] virtual Error Rename(const std::string& old_name,
                                     const std::string& new_name) = 0;
  // Describes `name`, following symbolic links.
  [[nodiscard]] virtual Result<FileInfo> Stat(const std::string& name) = 0;
};

// Operations some file systems offer beside Fs, found with dynamic_cast. The
// atomic writer uses them, when present, to follow symbolic links, to put a
// file in place without replacing an existing one, and to make a rename
// durable; without them it keeps to what Fs offers.
class TAVRIK_EXPORT LinkingFs {
 public:
  virtual ~LinkingFs() = default;
  // Describes `name` itself when it is a symbolic link.
  [[nodiscard]] virtual Result<FileInfo> Lstat(const std::string& name) = 0;
  // The target of the symbolic link `name`.
  [[nodiscard]] virtual Result<std::string> Readlink(
      const std::string& name) = 0;
  // Gives the file `old_name` the second name `new_name`. Never replaces:
  // when `new_name` exists the error satisfies IsExist.
  [[nodiscard]] virtual Error Link(const std::string& old_name,
                                   const std::string& new_name) = 0;
  // Flushes the directory `dir` to storage, so that names created, renamed
  // or removed in it survive a crash.
  [[nodiscard]] virtual Error SyncDir(const std::string& dir) = 0;
};

}  // namespace tavrik::fs

#endif  // TAVRIK_FS_FS_H_
