// Whole-file and whole-directory reads through an Fs.
#ifndef TAVRIK_FS_IOUTIL_H_
#define TAVRIK_FS_IOUTIL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/fs/fs.h"

namespace tavrik::fs {

// The whole content of `filename`. The buffer is sized from the file's size
// plus 512 bytes, so an ordinary file is read without regrowing it. On
// failure the error is Open's, or the read error together with the bytes
// read before it. The file is closed on every path.
[[nodiscard]] TAVRIK_EXPORT Result<std::string> ReadFile(
    Fs& fs, const std::string& filename);

// Reads `r` to its end into a buffer of initial capacity `capacity`; reaching
// the end is not an error. A read error comes back with the bytes read
// before it; a buffer that cannot grow gives no bytes and ErrTooLarge().
[[nodiscard]] TAVRIK_EXPORT Result<std::string> readAll(Reader& r,
                                                        std::int64_t capacity);

// The entries of `dirname`, sorted by name, described without following
// symbolic links.
[[nodiscard]] TAVRIK_EXPORT Result<std::vector<FileInfo>> ReadDir(
    Fs& fs, const std::string& dirname);

}  // namespace tavrik::fs

#endif  // TAVRIK_FS_IOUTIL_H_
