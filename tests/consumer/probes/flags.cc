// Uses tavrik::flags: parses a flag.
#include <iostream>

#include "tavrik/flags/flag_set.h"

int main() {
  tavrik::flags::FlagSet flags("probe", tavrik::flags::HandleByReturn);
  // Int hands back a pointer to the flag's value, so *n is 1 only after Parse.
  auto* n = flags.Int("n", 0, "a number");
  tavrik::Error err = flags.Parse({"--n=1"});
  std::cout << "flags " << *n << "\n";
  return err ? 1 : 0;
}
