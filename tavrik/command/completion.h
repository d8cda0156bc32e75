// Completion computed by the program itself: the directives that tell a
// shell what to do with the candidates, and the form of completion
// functions for positional arguments and flag values.
//
// A shell script (GenBashCompletionV2 and the others on Command) runs
// `PROG __complete WORDS... CURRENT` at every TAB. The program prints one
// candidate per line, "VALUE" or "VALUE<TAB>DESCRIPTION", then a line ":N"
// with the directive.
#ifndef TAVRIK_COMMAND_COMPLETION_H_
#define TAVRIK_COMMAND_COMPLETION_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/export.h"

namespace tavrik {

class Command;

// The first argument that turns a run into a completion request, with and
// without descriptions. Neither is a command: they are never listed,
// suggested or returned by Commands().
inline constexpr std::string_view kShellCompRequestCmd = "__complete";
inline constexpr std::string_view kShellCompNoDescRequestCmd =
    "__completeNoDesc";

// What the shell does with the candidates; a set of bits.
enum class ShellCompDirective : unsigned {
  // Candidates as given; with none, the shell completes file names.
  Default = 0,
  // Completion failed: the shell offers nothing.
  Error = 1,
  // No space after the completed word.
  NoSpace = 2,
  // No file names, even without candidates.
  NoFileComp = 4,
  // The candidates are file-name extensions: complete files with them.
  FilterFileExt = 8,
  // Complete directory names only; a candidate, if any, is the directory
  // to complete in.
  FilterDirs = 16,
  // Show the candidates in the order given instead of sorting them.
  KeepOrder = 32,
};

constexpr ShellCompDirective operator|(ShellCompDirective a,
                                       ShellCompDirective b) {
  return static_cast<ShellCompDirective>(static_cast<unsigned>(a) |
                                         static_cast<unsigned>(b));
}
constexpr ShellCompDirective operator&(ShellCompDirective a,
                                       ShellCompDirective b) {
  return static_cast<ShellCompDirective>(static_cast<unsigned>(a) &
                                         static_cast<unsigned>(b));
}
// True when every bit of `bits` is set in `d`.
constexpr bool HasDirective(ShellCompDirective d, ShellCompDirective bits) {
  return (d & bits) == bits && bits != ShellCompDirective::Default;
}

// The names of the set bits joined with ", " in declaration order, or
// "Default" when none is set: "NoSpace, NoFileComp".
TAVRIK_EXPORT std::string DirectiveNames(ShellCompDirective d);

// What a completion function returns. A candidate may carry a description
// after a tab: "staging\tthe staging cluster".
struct TAVRIK_EXPORT CompletionResult {
  std::vector<std::string> candidates;
  ShellCompDirective directive = ShellCompDirective::Default;
};

// Completes the word `toComplete` for `cmd`, given the positional arguments
// before it. The function filters by the prefix itself.
using CompletionFunc = std::function<CompletionResult(
    Command& cmd, const std::vector<std::string>& args,
    std::string_view toComplete)>;

}  // namespace tavrik

#endif  // TAVRIK_COMMAND_COMPLETION_H_
