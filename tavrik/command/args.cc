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
    return Errorf("unknown command {} for {}{}", Quote(args[0]),
                  Quote(cmd.CommandPath()), cmd.findSuggestions(args[0]));
  }
  return {};
}

Error NoArgs(Command& cmd, const std::vector<std::string>& args) {
  if (args.empty()) return {};
  return Errorf("unknown command {} for {}", Quote(args[0]),
                Quote(cmd.CommandPath()));
}

Error ArbitraryArgs(Command&, const std::vector<std::string>&) { return {}; }

Error OnlyValidArgs(Command& cmd, const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (!IsValidArg(cmd, arg)) {
      return Errorf("invalid argument {} for {}", Quote(arg),
                    Quote(cmd.CommandPath()));
    }
  }
  return {};
}

PositionalArgs MinimumNArgs(int n) {
  return [n](Command&, const std::vector<std::string>& args) -> Error {
    if (Count(args) >= n) return {};
    return Errorf("requires at least {} arg(s), only received {}", n,
                  args.size());
  };
}

PositionalArgs MaximumNArgs(int n) {
  return [n](Command&, const std::vector<std::string>& args) -> Error {
    if (Count(args) <= n) return {};
    return Errorf("accepts at most {} arg(s), received {}", n, args.size());
  };
}

PositionalArgs ExactArgs(int n) {
  return [n](Command&, const std::vector<std::string>& args) -> Error {
    if (Count(args) == n) return {};
    return Errorf("accepts {} arg(s), received {}", n, args.size());
  };
}

PositionalArgs RangeArgs(int min, int max) {
  return [min, max](Command&, const std::vector<std::string>& args) -> Error {
    if (Count(args) >= min && Count(args) <= max) return {};
    return Errorf("accepts between {} and {} arg(s), received {}", min, max,
                  args.size());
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
