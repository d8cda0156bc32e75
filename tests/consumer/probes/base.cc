// Uses tavrik::base, with its Unicode tables (utf8proc).
#include <iostream>

#include "tavrik/base/error.h"
#include "tavrik/base/unicode.h"

int main() {
  tavrik::Error err = tavrik::Errorf("{} {}", "base", tavrik::unicode::ToUpper("ok"));
  std::cout << err.Message() << "\n";
  return 0;
}
