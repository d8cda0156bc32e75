// Writes the bash and zsh completion scripts of the tavrik program at build
// time. It builds the same command tree as tavrik does at start-up, with the
// help command and help flags that dispatch would add, and hands it to the
// framework's completion generators.
//
// Usage: write_completions <bash script> <zsh script>
#include <iostream>

#include "tavrik/command/command.h"
#include "tavrik/generator/root.h"

namespace {

// Defines the help flag on `cmd` and its descendants, as dispatch does on the
// command it runs.
void AddFlagsForHelp(tavrik::Command& cmd) {
  cmd.InitDefaultFlagForHelp();
  for (tavrik::Command* child : cmd.Commands()) AddFlagsForHelp(*child);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_completions <bash script> <zsh script>\n";
    return 2;
  }
  tavrik::generator::StartUp();

  tavrik::Command& root = tavrik::generator::rootCmd();
  root.InitDefaultHelpCmd();
  AddFlagsForHelp(root);

  if (tavrik::Error err = root.GenBashCompletionFile(argv[1])) {
    std::cerr << argv[1] << ": " << err.Message() << "\n";
    return 1;
  }
  if (tavrik::Error err = root.GenZshCompletionFile(argv[2])) {
    std::cerr << argv[2] << ": " << err.Message() << "\n";
    return 1;
  }
  return 0;
}
