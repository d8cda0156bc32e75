// Uses tavrik::doc: the Markdown page of a one-command tree.
#include <iostream>
#include <sstream>

#include "tavrik/command/command.h"
#include "tavrik/doc/markdown.h"

int main() {
  tavrik::Command root;
  root.Use = "probe";
  root.Short = "A probe";
  std::ostringstream page;
  if (tavrik::doc::GenMarkdown(root, page)) return 1;
  std::cout << "doc " << (page.str().find("probe") != std::string::npos) << "\n";
  return 0;
}
