// The add command: adds a command file to an existing application.
#include <string>
#include <vector>

#include "tavrik/generator/helpers.h"
#include "tavrik/generator/root.h"

namespace tavrik::generator {
namespace {

void addAction(Command&, const std::vector<std::string>&) {
  er("the add command is not available yet");
}

}  // namespace

std::string& packageName() {
  static std::string value;
  return value;
}

std::string& parentName() {
  static std::string value;
  return value;
}

Command& addCmd() {
  static Command cmd = [] {
    Command c;
    c.Use = "add [command name]";
    c.Aliases = {"command"};
    c.Short = "Add a command to a Tavrik Application";
    c.Long =
        "Add (tavrik add) will create a new command, with a license and\n"
        "the appropriate structure for a Tavrik-based CLI application,\n"
        "and register it to its parent (default rootCmd).\n"
        "\n"
        "If you want your command to be public, pass in the command name\n"
        "with an initial uppercase letter.\n"
        "\n"
        "Example: tavrik add server -> resulting in a new cmd/server.go";
    c.Run = addAction;
    return c;
  }();
  return cmd;
}

void initAddFlags() {
  flags::FlagSet& f = addCmd().Flags();
  f.StringVarP(&packageName(), "package", "t", "",
               "target package name (e.g. " + std::string(kExampleImportPath) + ")");
  f.StringVarP(&parentName(), "parent", "p", "rootCmd",
               "variable name of parent command for this command");
}

}  // namespace tavrik::generator
