// Parses its arguments with the installed flag library and prints what it got.
#include <iostream>
#include <string>
#include <vector>

#include "tavrik/flags/flag_set.h"

int main(int argc, char** argv) {
  tavrik::flags::FlagSet flags("consumer", tavrik::flags::HandleByReturn);
  std::string* name = flags.StringP("name", "n", "world", "who to greet");
  bool* loud = flags.Bool("loud", false, "shout");
  std::vector<std::string> args(argv + 1, argv + argc);
  if (tavrik::Error err = flags.Parse(args)) {
    std::cerr << err.Message() << "\n";
    return 2;
  }
  std::cout << (*loud ? "HELLO " : "hello ") << *name << "\n";
  return 0;
}
