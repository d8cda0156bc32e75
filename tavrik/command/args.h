// The legacy rule for positional arguments, used for commands without an
// Args validator.
#ifndef TAVRIK_COMMAND_ARGS_H_
#define TAVRIK_COMMAND_ARGS_H_

#include <string>
#include <vector>

#include "tavrik/base/error.h"

namespace tavrik {

class Command;

// Only a root with children rejects words: the first command word gives
// "unknown command %q for %q" with the suggestions for it. Any other
// command accepts every word.
[[nodiscard]] Error legacyArgs(Command& cmd,
                               const std::vector<std::string>& args);

}  // namespace tavrik

#endif  // TAVRIK_COMMAND_ARGS_H_
