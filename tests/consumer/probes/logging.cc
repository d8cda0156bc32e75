// Uses tavrik::logging: one notepad writing into a buffer.
#include <iostream>
#include <sstream>

#include "tavrik/logging/notepad.h"

int main() {
  namespace logging = tavrik::logging;
  std::ostringstream out;
  auto notepad = logging::NewNotepad(logging::kLevelInfo, logging::kLevelInfo,
                                     &out, nullptr, "", 0);
  notepad.INFO.Println("line", 1);
  std::cout << "logging " << out.str();
  return 0;
}
