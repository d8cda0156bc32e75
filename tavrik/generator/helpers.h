// Generator-wide helpers: the fatal-error function, file-system predicates,
// file writing that never overwrites, and turning texts into line comments.
#ifndef TAVRIK_GENERATOR_HELPERS_H_
#define TAVRIK_GENERATOR_HELPERS_H_

#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/result.h"
#include "tavrik/fs/os.h"

namespace tavrik::generator {

// An example import path shown in help texts.
inline constexpr std::string_view kExampleImportPath =
    "example.com/jane/newApp";

// Prints "Error: " and the message on standard output and exits with status
// 1, after running the cleanup set by SetCleanupOnError (if any).
[[noreturn]] void er(std::string_view message);
[[noreturn]] void er(const Error& err);

// What er runs before the process ends: a run that has begun to create files
// removes them again. An empty function clears it.
void SetCleanupOnError(std::function<void()> cleanup);

// The operating system's file system, through which the generator reads and
// creates files and directories.
fs::OsFs& Os();

// The working directory: $PWD when that is an absolute path of this very
// directory (so a path through a symbolic link is kept), else the physical
// path; or an error such as "getwd: no such file or directory".
[[nodiscard]] Result<std::string> Getwd();

// Creates `path` and every missing ancestor with mode `perm` (before the
// umask); an existing directory is not an error. When `created` is given, the
// directories this call made are appended to it, outermost first.
[[nodiscard]] Error MkdirAll(const std::string& path, unsigned perm,
                             std::vector<std::string>* created = nullptr);

// Whether something is at `path` (symbolic links followed, so a dangling link
// is not). An empty path is false. Ends the process through er on any failure
// other than "does not exist", such as "stat /x/y: permission denied".
bool exists(std::string_view path);

// Whether the regular file at `path` has no bytes, or the directory at `path`
// holds only names that start with ".". Ends the process through er when the
// path cannot be examined.
bool isEmpty(std::string_view path);

// Writes `data` to a new file at `path` (mode 0666 before the umask): all of
// it under a temporary name in the same directory first, then linked into
// place without replacing anything, so `path` never holds part of the data
// (fs::WriteFileAtomically, without flushing to storage). The errors name
// `path`: "write PATH: no space left on device", or "open PATH: file exists"
// when something took the name meanwhile.
[[nodiscard]] Error CreateFileWhole(const std::string& path,
                                    std::string_view data);

// Copies everything from `r` into a new file at `path` (CreateFileWhole),
// creating missing parent directories with mode 0777. Never replaces
// anything: an existing path gives "PATH already exists", and one that
// appears meanwhile is left alone as well.
[[nodiscard]] Error writeToFile(std::string_view path, std::istream& r);

// writeToFile with the text `s`.
[[nodiscard]] Error writeStringToFile(std::string_view path,
                                      std::string_view s);

// Turns every line of `in` into a line comment with `marker` ("//" or "#"):
// lines starting with the marker stay, other lines get the marker and a space
// in front, empty lines become the marker alone.
std::string CommentLines(std::string_view in, std::string_view marker);

// CommentLines with "//": the comments of Go and C++ files.
std::string commentifyString(std::string_view in);

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_HELPERS_H_
