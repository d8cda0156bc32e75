// Uses tavrik::command: runs a command with one flag.
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "tavrik/command/command.h"

int main() {
  std::int64_t n = 0;
  tavrik::Command root;
  root.Use = "probe";
  // The lambda holds n by reference, so it prints the value parsed during Execute, here 1, and not
  // the initial 0.
  root.Run = [&](tavrik::Command& cmd, const std::vector<std::string>&) {
    cmd.OutOrStdout() << "command " << n << "\n";
  };
  root.Flags().IntVar(&n, "n", 0, "a number");
  root.SetArgs({"--n", "1"});
  return root.Execute() ? 1 : 0;
}
