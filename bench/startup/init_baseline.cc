// A plain C++ program that prints the same lines as `tavrik init app` and
// writes the same three files with the same bytes: the baseline of the
// whole-process init benchmark. The texts come from a real run at build time.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "init_output.h"

namespace {

void Write(const std::string& path, const char* bytes, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes, static_cast<std::streamsize>(size));
}

}  // namespace

int main() {
  const std::string app = TAVRIK_INIT_APP;
  std::filesystem::create_directories(app + "/cmd");
  Write(app + "/LICENSE", k_license, sizeof k_license);
  Write(app + "/main.go", k_main, sizeof k_main);
  Write(app + "/cmd/root.go", k_root, sizeof k_root);
  std::cout.write(k_stdout, sizeof k_stdout);
  return 0;
}
