#include "tavrik/command/args.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "tavrik/base/quote.h"
#include "tavrik/command/command.h"

namespace tavrik {
namespace {

// The number of arguments, as a signed count comparable with the limits.
std::int64_t Count(const std::vector<std::string>& args) {
  return static_cast<std::int64_t>(args.size());
}

// `arg` is a ValidArgs entry (up to its tab) or one of the ArgAliases.
bool IsValidArg(const Command& cmd, std::string_view arg) {
  for (std::string_view entry : cmd.ValidArgs) {
    if (entry.substr(0, entry.find('\t')) == arg) return true;
  }
  return std::find(cmd.ArgAliases.begin(), cmd.ArgAliases.end(), arg) !=
         cmd.ArgAliases.end();
}

}  // namespace

Error legacyArgs(Command& cmd, const std::vector<std::string>& args) {
  if (!cmd.HasSubCommands()) return {};
  if (!cmd.HasParent() && !args.empty()) {
    return Error("unknown command " + Quote(args[0]) + " for " +
                 Quote(cmd.CommandPath()) + cmd.findSuggestions(args[0]));
  }
  return {};
}

Error NoArgs(Command& cmd, const std::vector<std::string>& args) {
  if (args.empty()) return {};
  return Error("unknown command " + Quote(args[0]) + " for " +
               Quote(cmd.CommandPath()));
}

Error ArbitraryArgs(Command&, const std::vector<std::string>&) { return {}; }

Error OnlyValidArgs(Command& cmd, const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (!IsValidArg(cmd, arg)) {
      return Error("invalid argument " + Quote(arg) + " for " +
                   Quote(cmd.CommandPath()));
    }
  }
  return {};
}

PositionalArgs MinimumNArgs(int n) {
  return [n](Command&, const std::vector<std::string>& args) -> Error {
    if (Count(args) >= n) return {};
    return Error("requires at least " + std::to_string(n) +
                 " arg(s), only received " + std::to_string(args.size()));
  };
}

PositionalArgs MaximumNArgs(int n) {
  return [n](Command&, const std::vector<std::string>& args) -> Error {
    if (Count(args) <= n) return {};
    return Error("accepts at most " + std::to_string(n) + " arg(s), received " +
                 std::to_string(args.size()));
  };
}

PositionalArgs ExactArgs(int n) {
  return [n](Command&, const std::vector<std::string>& args) -> Error {
    if (Count(args) == n) return {};
    return Error("accepts " + std::to_string(n) + " arg(s), received " +
                 std::to_string(args.size()));
  };
}

PositionalArgs RangeArgs(int min, int max) {
  return [min, max](Command&, const std::vector<std::string>& args) -> Error {
    if (Count(args) >= min && Count(args) <= max) return {};
    return Error("accepts between " + std::to_string(min) + " and " +
                 std::to_string(max) + " arg(s), received " +
                 std::to_string(args.size()));
  };
}

PositionalArgs MatchAll(std::vector<PositionalArgs> validators) {
  return [validators = std::move(validators)](
             Command& cmd, const std::vector<std::string>& args) -> Error {
    for (const PositionalArgs& validate : validators) {
      if (!validate) continue;
      if (Error err = validate(cmd, args)) return err;
    }
    return {};
  };
}

}  // namespace tavrik
