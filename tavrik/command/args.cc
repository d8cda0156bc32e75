#include "tavrik/command/args.h"

#include "tavrik/base/quote.h"
#include "tavrik/command/command.h"

namespace tavrik {

Error legacyArgs(Command& cmd, const std::vector<std::string>& args) {
  if (!cmd.HasSubCommands()) return {};
  if (!cmd.HasParent() && !args.empty()) {
    return Errorf("unknown command {} for {}{}", Quote(args[0]),
                  Quote(cmd.CommandPath()), cmd.findSuggestions(args[0]));
  }
  return {};
}

}  // namespace tavrik
