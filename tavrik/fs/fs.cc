/*
 * Splits the POSIX mode word of a FileInfo into file type and the twelve permission bits.
 */
#include "tavrik/fs/fs.h"

#include <sys/stat.h>

namespace tavrik::fs {

bool FileInfo::IsDir() const { return S_ISDIR(mode); }
bool FileInfo::IsRegular() const { return S_ISREG(mode); }
bool FileInfo::IsSymlink() const { return S_ISLNK(mode); }
FileMode FileInfo::Perm() const { return mode & 07777; }

}  // namespace tavrik::fs
