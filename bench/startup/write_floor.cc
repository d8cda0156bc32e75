// The floor of `tavrik --help`: a static program whose only work is one
// write(2) of the same bytes (no C++ runtime, no stdio).
#include <unistd.h>

#include "help_text.h"

int main() {
  return write(1, kHelp, sizeof kHelp - 1) == sizeof kHelp - 1 ? 0 : 1;
}
