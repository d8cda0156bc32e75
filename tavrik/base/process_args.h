// The process's command-line arguments, for code that has no access to main's
// argv (the process-wide flag set and command dispatch).
#ifndef TAVRIK_BASE_PROCESS_ARGS_H_
#define TAVRIK_BASE_PROCESS_ARGS_H_

#include <string>
#include <vector>

#include "tavrik/base/export.h"

namespace tavrik {

// All arguments, the program path first. Unless SetProcessArgs was called,
// they are read once from /proc/self/cmdline (empty when unavailable).
TAVRIK_EXPORT const std::vector<std::string>& ProcessArgs();

// Replaces what ProcessArgs returns; call it from main before anything reads
// the arguments, or from tests.
TAVRIK_EXPORT void SetProcessArgs(int argc, const char* const* argv);
TAVRIK_EXPORT void SetProcessArgs(std::vector<std::string> args);

}  // namespace tavrik

#endif  // TAVRIK_BASE_PROCESS_ARGS_H_
