// A plain C++ program that prints the same bytes as `tavrik --help`: the
// baseline of the whole-process start-up benchmark, built linked as usual
// and linked exactly like tavrik.
#include <iostream>

#include "help_text.h"

int main() {
  std::cout << kHelp;
  return 0;
}
