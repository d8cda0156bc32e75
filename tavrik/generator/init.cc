// The init command: creates a new application.
#include <string>
#include <vector>

#include "tavrik/generator/helpers.h"
#include "tavrik/generator/root.h"

namespace tavrik::generator {
namespace {

void initAction(Command&, const std::vector<std::string>&) {
  er("the init command is not available yet");
}

}  // namespace

Command& initCmd() {
  static Command cmd = [] {
    Command c;
    c.Use = "init [name]";
    c.Aliases = {"initialize", "initialise", "create"};
    c.Short = "Initialize a Tavrik Application";
    c.Long =
        "Initialize (tavrik init) will create a new application, with a license\n"
        "and the appropriate structure for a Tavrik-based CLI application.\n"
        "\n"
        "  * If a name is provided, it will be created in the current directory;\n"
        "  * If no name is provided, the current directory will be assumed;\n"
        "  * If a relative path is provided, it will be created inside $GOPATH\n"
        "    (e.g. " +
        std::string(kExampleImportPath) +
        ");\n"
        "  * If an absolute path is provided, it will be created;\n"
        "  * If the directory already exists but is empty, it will be used.\n"
        "\n"
        "Init will not use an existing directory with contents.";
    c.Run = initAction;
    return c;
  }();
  return cmd;
}

}  // namespace tavrik::generator
