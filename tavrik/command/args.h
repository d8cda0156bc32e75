// Validators of a command's positional arguments, for its Args field, and the
// legacy rule used for commands without one.
//
//   rm.Args = tavrik::ExactArgs(1);
//   add.Args = tavrik::MatchAll(tavrik::MinimumNArgs(1),
//   tavrik::OnlyValidArgs);
//
// A failing validator's error is reported like every other dispatch error:
// "Error: " and its text, then the command's usage.
#ifndef TAVRIK_COMMAND_ARGS_H_
#define TAVRIK_COMMAND_ARGS_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"

namespace tavrik {

class Command;

// Validates the positional arguments of a command; no error accepts them.
using PositionalArgs =
    std::function<Error(Command& cmd, const std::vector<std::string>& args)>;

// Only a root with children rejects words: the first command word gives
// "unknown command %q for %q" with the suggestions for it. Any other
// command accepts every word.
[[nodiscard]] TAVRIK_EXPORT Error
legacyArgs(Command& cmd, const std::vector<std::string>& args);

// Rejects any argument: `unknown command "ARG" for "PATH"`, naming the first
// argument and the command's path.
[[nodiscard]] TAVRIK_EXPORT Error NoArgs(Command& cmd,
                                         const std::vector<std::string>& args);

// Accepts every argument list.
[[nodiscard]] TAVRIK_EXPORT Error
ArbitraryArgs(Command& cmd, const std::vector<std::string>& args);

// Accepts only words of the command's ValidArgs (each entry up to its first
// tab, when it has one) or ArgAliases: `invalid argument "ARG" for "PATH"`
// for the first other word. With both lists empty every word is rejected.
[[nodiscard]] TAVRIK_EXPORT Error
OnlyValidArgs(Command& cmd, const std::vector<std::string>& args);

// At least n arguments: "requires at least N arg(s), only received M".
TAVRIK_EXPORT PositionalArgs MinimumNArgs(int n);

// At most n arguments: "accepts at most N arg(s), received M".
TAVRIK_EXPORT PositionalArgs MaximumNArgs(int n);

// Exactly n arguments: "accepts N arg(s), received M".
TAVRIK_EXPORT PositionalArgs ExactArgs(int n);

// From min to max arguments, both included:
// "accepts between MIN and MAX arg(s), received M".
TAVRIK_EXPORT PositionalArgs RangeArgs(int min, int max);

// Runs the validators in order; the first error wins.
TAVRIK_EXPORT PositionalArgs MatchAll(std::vector<PositionalArgs> validators);
template <typename... Validators>
PositionalArgs MatchAll(Validators&&... validators) {
  return MatchAll(std::vector<PositionalArgs>{
      PositionalArgs(std::forward<Validators>(validators))...});
}

}  // namespace tavrik

#endif  // TAVRIK_COMMAND_ARGS_H_
