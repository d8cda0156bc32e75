// Generator-wide helpers: the fatal-error function, the import paths that
// generated code uses, the workspace's source paths, file writing that never
// overwrites, and turning texts into Go line comments.
#ifndef TAVRIK_GENERATOR_HELPERS_H_
#define TAVRIK_GENERATOR_HELPERS_H_

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/result.h"

namespace tavrik::generator {

// Import paths written into generated Go code.
inline constexpr std::string_view kFrameworkImportPath = "tavrik.dev/tavrik";
inline constexpr std::string_view kConfigImportPath = "tavrik.dev/pellan";
inline constexpr std::string_view kHomedirImportPath = "tavrik.dev/homedir";
// An example import path shown in help texts.
inline constexpr std::string_view kExampleImportPath =
    "example.com/jane/newApp";

// Prints "Error: " and the message on standard output and exits with status 1.
[[noreturn]] void er(std::string_view message);
[[noreturn]] void er(const Error& err);

// The workspace's source directories ("<entry>/src" for every GOPATH entry).
// Resolved on first use: from GOPATH, or else by running the Go tool
// ($TAVRIK_GO_EXECUTABLE or "go" on the search path) with "env GOPATH".
// Ends the process through er when there is no workspace.
const std::vector<std::string>& srcPaths();

// An error that reads like a failed system call on a path: "OP PATH: TEXT",
// for example "stat /x: no such file or directory".
Error PathError(std::string_view op, std::string_view path, int errnum);

// The working directory: $PWD when that is an absolute path of this very
// directory (so a path through a symbolic link is kept), else the physical
// path; or an error such as "getwd: no such file or directory".
[[nodiscard]] Result<std::string> Getwd();

// Creates `path` and every missing ancestor with mode `perm` (before the
// umask); an existing directory is not an error.
[[nodiscard]] Error MkdirAll(const std::string& path, unsigned perm);

// Whether something is at `path` (symbolic links followed, so a dangling link
// is not). An empty path is false. Ends the process through er on any failure
// other than "does not exist", such as "stat /x/y: permission denied".
bool exists(std::string_view path);

// Whether the regular file at `path` has no bytes, or the directory at `path`
// holds only names that start with ".". Ends the process through er when the
// path cannot be examined.
bool isEmpty(std::string_view path);

// Copies everything from `r` into a new file at `path` (mode 0666 before the
// umask), creating missing parent directories with mode 0777. Never replaces
// anything: an existing path gives "PATH already exists", and the file is
// created exclusively, so one that appears meanwhile is left alone as well.
[[nodiscard]] Error writeToFile(std::string_view path, std::istream& r);

// writeToFile with the text `s`.
[[nodiscard]] Error writeStringToFile(std::string_view path,
                                      std::string_view s);

// Turns every line of `in` into a Go line comment: lines starting with "//"
// stay, other lines get "// " in front, empty lines become "//".
std::string commentifyString(std::string_view in);

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_HELPERS_H_
