// Generator-wide helpers: the fatal-error function, the import paths that
// generated code uses, and the workspace's source paths.
#ifndef TAVRIK_GENERATOR_HELPERS_H_
#define TAVRIK_GENERATOR_HELPERS_H_

#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"

namespace tavrik::generator {

// Import paths written into generated Go code.
inline constexpr std::string_view kFrameworkImportPath = "tavrik.dev/tavrik";
inline constexpr std::string_view kConfigImportPath = "tavrik.dev/pellan";
inline constexpr std::string_view kHomedirImportPath = "tavrik.dev/homedir";
// An example import path shown in help texts.
inline constexpr std::string_view kExampleImportPath = "example.com/jane/newApp";

// Prints "Error: " and the message on standard output and exits with status 1.
[[noreturn]] void er(std::string_view message);
[[noreturn]] void er(const Error& err);

// The workspace's source directories ("<entry>/src" for every GOPATH entry).
// Resolved on first use: from GOPATH, or else by running the Go tool
// ($TAVRIK_GO_EXECUTABLE or "go" on the search path) with "env GOPATH".
// Ends the process through er when there is no workspace.
const std::vector<std::string>& srcPaths();

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_HELPERS_H_
