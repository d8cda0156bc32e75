// A program on the framework that never names the iostreams, so they are
// not set up before main: its help, usage and errors reach the standard
// streams through the framework alone. Whatever it printed through C's
// stdio first must come out first.
#include <cstdio>
#include <string>
#include <vector>

#include "tavrik/command/command.h"

int main() {
  tavrik::Command root;
  root.Use = "quiet";
  root.Short = "Prints through the framework only";
  root.Run = [](tavrik::Command&, const std::vector<std::string>&) {};
  std::printf("printed first\n");
  return root.Execute() ? 1 : 0;
}
