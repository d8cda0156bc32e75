// Writes the bash, zsh and fish completion scripts of the tavrik program at
// build time. The scripts ask tavrik itself at every TAB (tavrik __complete
// ...), so they only need the program's name; the tree is built as tavrik
// builds it at start-up.
//
// Usage: write_completions <bash script> <zsh script> <fish script>
#include <iostream>

#include "tavrik/command/command.h"
#include "tavrik/generator/root.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: write_completions <bash script> <zsh script> "
                 "<fish script>\n";
    return 2;
  }
  tavrik::generator::StartUp();
  tavrik::Command& root = tavrik::generator::rootCmd();

  const struct {
    const char* path;
    tavrik::Error (tavrik::Command::*write)(const std::string&, bool);
  } kScripts[] = {
      {argv[1], &tavrik::Command::GenBashCompletionFileV2},
      {argv[2], &tavrik::Command::GenZshCompletionFileV2},
      {argv[3], &tavrik::Command::GenFishCompletionFile},
  };
  for (const auto& script : kScripts) {
    if (tavrik::Error err = (root.*script.write)(script.path, true)) {
      std::cerr << script.path << ": " << err.Message() << "\n";
      return 1;
    }
  }
  return 0;
}
