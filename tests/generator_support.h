// Shared pieces of the generator's end-to-end tests: golden files, reading
// generated files, and the texts every run prints.
#ifndef TAVRIK_TESTS_GENERATOR_SUPPORT_H_
#define TAVRIK_TESTS_GENERATOR_SUPPORT_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e_support.h"

namespace tavrik::e2e {

inline const std::string kAuthor = "Jane Roe <jane@example.com>";
inline const std::string kYear = "2031";

inline std::string TestdataDir() {
  return (std::filesystem::path(__FILE__).parent_path() / "testdata").string();
}

// The whole content of a file, or "<missing PATH>" when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing " + path + ">";
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// An expected file of tests/testdata/generator.
inline std::string Golden(const std::string& name) {
  return ReadFile(TestdataDir() + "/generator/" + name);
}

inline bool Exists(const std::string& path) {
  return std::filesystem::exists(path);
}

// What init prints once the project at `abs_path` is ready.
inline std::string ReadyMessage(const std::string& abs_path) {
  return "Your Tavrik application is ready at\n" + abs_path +
         ".\n\nGive it a try by going there and running `go run main.go`.\n"
         "Add commands to it by running `tavrik add [cmdname]`.\n";
}

// A sandbox whose runs use a fixed year.
class GeneratorSandbox : public Sandbox {
 public:
  GeneratorSandbox() { env()["YEAR"] = kYear; }
  std::string src() const { return gopath() + "/src"; }
};

}  // namespace tavrik::e2e

#endif  // TAVRIK_TESTS_GENERATOR_SUPPORT_H_
