// Uses tavrik::convert: a lenient conversion.
#include <iostream>

#include "tavrik/convert/convert.h"

int main() {
  auto [n, err] = tavrik::convert::ToIntE(tavrik::convert::AnyValue("1"));
  std::cout << "convert " << n << "\n";
  return err ? 1 : 0;
}
