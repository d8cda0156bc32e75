#include "tavrik/fs/atomic_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>

#include "tavrik/fs/errors.h"

namespace tavrik::fs {
namespace {

// How many symbolic links a path may pass through, as the kernel allows.
constexpr int kMaxLinkHops = 40;
// Room left in a file name for the temporary name's prefix and suffix.
constexpr std::size_t kMaxBaseInTempName = 200;
// Attempts at a fresh temporary name before giving up.
constexpr int kTempNameAttempts = 100;

// The error number that `err`, or an error it wraps, carries; 0 if none.
int ErrnoOf(Error err) {
  while (err) {
    if (const Errno* e = err.As<Errno>()) return e->code();
    err = tavrik::Unwrap(err);
  }
  return 0;
}

// Failures that mean "this directory or this name cannot take a temporary
// file or a rename", after which writing in place is the way left.
bool CannotReplace(const Error& err) {
  switch (ErrnoOf(err)) {
    case EACCES:
    case EPERM:
    case EBUSY:
    case EXDEV:
      return true;
    default:
      return false;
  }
}

// Failures of link(2) that mean the file system has no hard links here.
bool CannotLink(const Error& err) {
  switch (ErrnoOf(err)) {
    case EPERM:
    case EXDEV:
    case EMLINK:
    case ENOSYS:
    case EOPNOTSUPP:
      return true;
    default:
      return false;
  }
}

// Everything up to and including the last '/', or "" for a bare name.
std::string_view DirPrefix(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view()
                                         : path.substr(0, slash + 1);
}

// Follows symbolic links at the last element of `path` to the name of the
// file they lead to, which need not exist. Relative link targets are taken
// against the link's own directory without cleaning, so ".." means what the
// kernel makes of it.
Result<std::string> FollowLinks(LinkingFs& links, const std::string& path) {
  std::string target = path;
  for (int hops = 0;; ++hops) {
    Result<FileInfo> info = links.Lstat(target);
    if (info.error || !info.value.IsSymlink()) return target;
    if (hops == kMaxLinkHops)
      return Error(PathError("open", path, Errno(ELOOP)));
    auto [dest, err] = links.Readlink(target);
    if (err) return err;
    if (!dest.empty() && dest.front() == '/') {
      target = std::move(dest);
    } else {
      target = std::string(DirPrefix(target)) + dest;
    }
  }
}

std::string TempSuffix() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x =
      counter.fetch_add(1, std::memory_order_relaxed) * 0x9e3779b97f4a7c15u;
  x ^= static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  x ^= static_cast<std::uint64_t>(::getpid()) << 40;
  // splitmix64's finaliser spreads every input bit over the name.
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  x ^= x >> 31;
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 10; ++i) {
    suffix.push_back(kDigits[x % 36]);
    x /= 36;
  }
  return suffix;
}

// A hidden name beside `target` for the new content: ".NAME.tmp-XXXXXXXXXX".
std::string TempNameFor(std::string_view target) {
  std::string_view dir = DirPrefix(target);
  std::string_view base = target.substr(dir.size());
  if (base.size() > kMaxBaseInTempName)
    base = base.substr(0, kMaxBaseInTempName);
  std::string name(dir);
  name.push_back('.');
  name.append(base);
  name.append(".tmp-");
  name.append(TempSuffix());
  return name;
}

// Flushes `file` when asked and closes it, reporting the first failure;
// `err` is an earlier failure that only needs the file closed.
Error FinishAndClose(File& file, Error err, bool sync) {
  if (!err && sync) err = file.Sync();
  Error close_err = file.Close();
  return err ? err : close_err;
}

// Writes all of `data` to `file`.
Error WriteAll(File& file, std::string_view data) {
  Result<std::size_t> n = file.Write(data);
  if (n.error) return n.error;
  if (n.value != data.size()) {
    return PathError("write", file.Name(), Error("short write"));
  }
  return Error();
}

Error WriteAndClose(File& file, std::string_view data, bool sync) {
  return FinishAndClose(file, WriteAll(file, data), sync);
}

// Replaces the content of `target` through the file itself: the new bytes
// over the old ones, then the rest cut off, so a full disk strikes only when
// the new content is longer. Used where no rename can take the file's place;
// a file that is not regular (a device, a pipe) is truncated and written.
Error WriteInPlace(Fs& fs, const std::string& target, std::string_view data,
                   bool regular, const WriteOptions& options) {
  int flags = O_WRONLY | O_CREAT;
  if (!regular) flags |= O_TRUNC;
  auto [file, err] = fs.OpenFile(target, flags, options.new_file_mode);
  if (err) return err;
  Error write_err = WriteAll(*file, data);
  if (!write_err && regular) {
    write_err = file->Truncate(static_cast<std::int64_t>(data.size()));
  }
  return FinishAndClose(*file, write_err, options.sync && regular);
}

// Creates `target`, which must not exist, and writes it; a failed write
// removes the file again, since nobody else had it.
Error CreateInPlace(Fs& fs, const std::string& target, std::string_view data,
                    const WriteOptions& options) {
  auto [file, err] =
      fs.OpenFile(target, O_WRONLY | O_CREAT | O_EXCL, options.new_file_mode);
  if (err) return err;
  if (Error write_err = WriteAndClose(*file, data, options.sync)) {
    (void)fs.Remove(target);
    return write_err;
  }
  return Error();
}

struct TempFile {
  std::string name;
  std::unique_ptr<File> file;
};

Result<TempFile> CreateTemp(Fs& fs, const std::string& target, FileMode mode) {
  Error last;
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    std::string name = TempNameFor(target);
    auto [file, err] = fs.OpenFile(name, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (!err) return TempFile{std::move(name), std::move(file)};
    if (!IsExist(err)) return err;
    last = err;
  }
  return last;
}

Error SyncDirOf(LinkingFs* links, const std::string& target) {
  if (links == nullptr) return Error();
  std::string dir(DirPrefix(target));
  return links->SyncDir(dir.empty() ? "." : dir);
}

}  // namespace

Error WriteFileAtomically(Fs& fs, const std::string& path,
                          std::string_view data, const WriteOptions& options) {
  auto* links = dynamic_cast<LinkingFs*>(&fs);
  // Made only when returned: building an error costs its message.
  auto exists = [&path] {
    return Error(PathError("open", path, Errno(EEXIST)));
  };

  std::string target = path;
  bool existing = false;
  bool regular = true;
  FileMode perm = 0;
  if (options.replace) {
    if (links != nullptr) {
      auto [followed, err] = FollowLinks(*links, path);
      if (err) return err;
      target = std::move(followed);
    }
    Result<FileInfo> info = fs.Stat(target);
    if (!info.error) {
      existing = true;
      regular = info.value.IsRegular();
      perm = info.value.Perm() & 0777;
    } else if (!IsNotExist(info.error)) {
      return info.error;
    }
    // A device or a pipe is written, not replaced by a regular file; a
    // directory fails as opening it for writing does.
    if (!regular) return WriteInPlace(fs, target, data, false, options);
    if (existing) {
      // Only a file that could be opened for writing is replaced, with the
      // error that opening it gives otherwise.
      auto [probe, err] = fs.OpenFile(target, O_WRONLY, 0);
      if (err) return err;
      (void)probe->Close();
    }
  } else {
    Result<FileInfo> info =
        links != nullptr ? links->Lstat(path) : fs.Stat(path);
    if (!info.error) return exists();
    if (!IsNotExist(info.error)) return info.error;
    if (links == nullptr) return CreateInPlace(fs, path, data, options);
  }

  // A replaced file keeps its permission bits; a new one gets the requested
  // bits less the umask when the temporary file is created.
  auto [temp, temp_err] =
      CreateTemp(fs, target, existing ? FileMode{0600} : options.new_file_mode);
  if (temp_err) {
    if (!CannotReplace(temp_err)) return temp_err;
    return options.replace ? WriteInPlace(fs, target, data, true, options)
                           : CreateInPlace(fs, target, data, options);
  }
  Error err = WriteAndClose(*temp.file, data, options.sync);
  if (!err && existing) err = fs.Chmod(temp.name, perm);
  if (err) {
    (void)fs.Remove(temp.name);
    return err;
  }

  if (options.replace) {
    if (Error rename_err = fs.Rename(temp.name, target)) {
      (void)fs.Remove(temp.name);
      if (!CannotReplace(rename_err)) return rename_err;
      return WriteInPlace(fs, target, data, true, options);
    }
  } else {
    err = links->Link(temp.name, target);
    (void)fs.Remove(temp.name);
    if (err) {
      if (IsExist(err)) return exists();
      if (!CannotLink(err)) return err;
      return CreateInPlace(fs, target, data, options);
    }
  }
  if (options.sync) return SyncDirOf(links, target);
  return Error();
}

}  // namespace tavrik::fs
