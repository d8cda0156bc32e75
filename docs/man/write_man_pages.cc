// Writes tavrik's manual pages at build time: one page per command of the
// tree tavrik builds at start-up (tavrik.1, tavrik-init.1, tavrik-add.1,
// tavrik-help.1), each with the hand-written parts of NAME.man, if there is
// one, in the folder given.
//
// A NAME.man file holds man(7) text in up to three parts, each started by a
// comment line: ".\" @description" (continues DESCRIPTION), ".\" @sections"
// (whole sections placed before SEE ALSO) and ".\" @see-also PAGE(N) ..."
// (more references for SEE ALSO). Lines before the first part are comments.
//
// Usage: write_man_pages <folder of NAME.man> <output folder> <version>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "tavrik/command/command.h"
#include "tavrik/doc/man.h"
#include "tavrik/generator/root.h"

namespace {

tavrik::doc::ManExtras ReadExtras(const std::string& path) {
  tavrik::doc::ManExtras extras;
  std::ifstream in(path);
  std::string* part = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line == ".\\\" @description") {
      part = &extras.Description;
    } else if (line == ".\\\" @sections") {
      part = &extras.Sections;
    } else if (line.starts_with(".\\\" @see-also")) {
      part = nullptr;
      std::istringstream pages(line.substr(13));
      for (std::string page; pages >> page;) extras.SeeAlso.push_back(page);
    } else if (part != nullptr) {
      *part += line + "\n";
    }
  }
  return extras;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: write_man_pages <folder of NAME.man> <output folder> "
                 "<version>\n";
    return 2;
  }
  const std::string extrasDir = argv[1];
  tavrik::generator::StartUp();

  tavrik::doc::GenManHeader header;
  header.Source = std::string("tavrik ") + argv[3];
  header.Manual = "User Commands";
  header.Extras = [&extrasDir](const tavrik::Command& cmd) {
    std::string name = cmd.CommandPath();
    for (char& ch : name) {
      if (ch == ' ') ch = '-';
    }
    return ReadExtras(extrasDir + "/" + name + ".man");
  };
  if (tavrik::Error err = tavrik::doc::GenManTree(tavrik::generator::rootCmd(),
                                                  header, argv[2])) {
    std::cerr << argv[2] << ": " << err.Message() << "\n";
    return 1;
  }
  return 0;
}
