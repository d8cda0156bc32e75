// Writing a whole file so that a reader, a crash or a full disk finds either
// the old content or the new one, never a mixture or a truncated file.
//
//   if (Error err = tavrik::fs::WriteFileAtomically(fs, "app.json", text)) ...
#ifndef TAVRIK_FS_ATOMIC_WRITE_H_
#define TAVRIK_FS_ATOMIC_WRITE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/fs/fs.h"

namespace tavrik::fs {

struct TAVRIK_EXPORT WriteOptions {
  // false: never replace an existing file (nor a symbolic link, even one
  // that leads nowhere); such a name fails with an error satisfying IsExist.
  bool replace = true;
  // Flush the file, and the directory once the name is in place, to storage.
  bool sync = true;
  // Permission bits of a new file, less the umask. A replaced file keeps its
  // own permission bits.
  std::uint32_t new_file_mode = 0644;
};

// Writes `data` to `path` completely or not at all: the bytes go to a new
// temporary file in the target's directory, which is then renamed over the
// target (or, without `replace`, linked into place). A symbolic link at
// `path` is followed and the file it leads to is replaced, not the link. On
// any failure the target keeps its old bytes and the temporary file is
// removed.
//
// Some targets cannot be replaced by a rename: a directory that refuses new
// files, a file bind-mounted on its own, or one that is not a regular file
// (a device, a pipe). Those are written in place, which is not atomic. The
// link, the symbolic-link lookup and the directory sync need the LinkingFs
// extension; a file system without it has its files renamed into place, and
// without `replace` created exclusively and written in place (removed again
// when writing fails).
[[nodiscard]] TAVRIK_EXPORT Error
WriteFileAtomically(Fs& fs, const std::string& path, std::string_view data,
                    const WriteOptions& options = {});

}  // namespace tavrik::fs

#endif  // TAVRIK_FS_ATOMIC_WRITE_H_
