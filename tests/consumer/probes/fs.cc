// Uses tavrik::fs: reads this program's own file through the OS file system.
#include <iostream>

#include "tavrik/fs/ioutil.h"
#include "tavrik/fs/os.h"

int main(int, char** argv) {
  tavrik::fs::OsFs fs;
  auto [bytes, err] = tavrik::fs::ReadFile(fs, argv[0]);
  std::cout << "fs " << (!err && !bytes.empty()) << "\n";
  return err ? 1 : 0;
}
