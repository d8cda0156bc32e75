// A plain C++ program that prints the same lines as `tavrik init --lang c++
// app` and writes the same files with the same bytes: the baseline of the
// whole-process benchmark of a C++ project's init. The texts come from a real
// run at build time.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "init_cpp_output.h"

int main() {
  const std::filesystem::path app = TAVRIK_INIT_APP;
  std::set<std::filesystem::path> made;
  for (const InitFile& file : kInitFiles) {
    const std::filesystem::path path = app / file.path;
    if (made.insert(path.parent_path()).second) {
      std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary);
    out.write(file.bytes, static_cast<std::streamsize>(file.size));
  }
  std::cout.write(k_stdout, sizeof k_stdout);
  return 0;
}
