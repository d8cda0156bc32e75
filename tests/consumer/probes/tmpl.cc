// Uses tavrik::tmpl: parses and runs a template.
#include <iostream>

#include "tavrik/tmpl/template.h"

int main() {
  namespace convert = tavrik::convert;
  auto [t, err] = tavrik::tmpl::Template::Parse("probe", "tmpl {{.n}}\n");
  if (err) return 1;
  return t->Execute(std::cout, convert::StringMap{{"n", 1}}) ? 1 : 0;
}
