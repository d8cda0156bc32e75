/*
 * Reads whole files and directories through the Fs interface. ReadFile opens the file, takes its
 * size as a hint and leaves the loop to readAll, which works on any Reader.
 */
#include "tavrik/fs/ioutil.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "tavrik/fs/errors.h"

namespace tavrik::fs {
namespace {

constexpr std::size_t kMinRead = 512;
constexpr std::int64_t kLargestHint = 1000000000;

}  // namespace

Result<std::string> readAll(Reader& r, std::int64_t capacity) {
  std::string buf;
  std::size_t used = 0;
  try {
    buf.resize(static_cast<std::size_t>(std::max<std::int64_t>(capacity, 0)));
    for (;;) {
      // Keeps at least 512 bytes free for each read: capacity 0 becomes 512, and a full 512
      // becomes 1024.
      if (buf.size() - used < kMinRead) {
        buf.resize(std::max(buf.size() * 2, used + kMinRead));
      }
      Result<std::size_t> n =
          r.Read(std::span<char>(buf.data() + used, buf.size() - used));
      // Counts the bytes before looking at the error, because both may arrive together.
      used += std::min(n.value, buf.size() - used);
      if (n.error) {
        buf.resize(used);
        if (n.error == ErrEOF()) return buf;
        return Result<std::string>(std::move(buf), n.error);
      }
    }
  } catch (const std::length_error&) {
    return ErrTooLarge();
  } catch (const std::bad_alloc&) {
    return ErrTooLarge();
  }
}

Result<std::string> ReadFile(Fs& fs, const std::string& filename) {
  auto [file, err] = fs.Open(filename);
  if (err) return err;
  std::int64_t hint = 0;
  // The size is only a hint: if Stat fails or reports a huge file, reading starts small and grows.
  if (auto info = file->Stat(); info.ok() && info.value.size < kLargestHint) {
    hint = info.value.size;
  }
  Result<std::string> content = readAll(*file, hint + kMinRead);
  (void)file->Close();
  return content;
}

Result<std::vector<FileInfo>> ReadDir(Fs& fs, const std::string& dirname) {
  auto [dir, err] = fs.Open(dirname);
  if (err) return err;
  // A negative count asks for all entries, with no end error.
  Result<std::vector<FileInfo>> list = dir->Readdir(-1);
  (void)dir->Close();
  if (list.error) return list.error;
  std::sort(
      list.value.begin(), list.value.end(),
      [](const FileInfo& a, const FileInfo& b) { return a.name < b.name; });
  return list;
}

}  // namespace tavrik::fs
