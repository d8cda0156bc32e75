// Running the tavrik binary the way a user does, in a scratch HOME and GOPATH.
#ifndef TAVRIK_TESTS_E2E_SUPPORT_H_
#define TAVRIK_TESTS_E2E_SUPPORT_H_

#include <map>
#include <string>
#include <vector>

#include "tavrik/base/test_temp_dir.h"

namespace tavrik::e2e {

struct RunResult {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, or -1 when the process did not exit normally
};

// A temporary directory removed (recursively) when the object goes away.
using TempDir = tavrik::test::TempDir;

// Runs `program` with `args` and exactly the environment `env`, in `cwd`.
RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env,
              const std::string& cwd);

// A sandbox for tavrik runs: HOME and GOPATH inside one temporary directory,
// PATH kept from the test's environment.
class Sandbox {
 public:
  Sandbox();
  const std::string& root() const { return dir_.path(); }
  std::string home() const { return root() + "/home"; }
  std::string gopath() const { return root() + "/go"; }
  std::map<std::string, std::string>& env() { return env_; }
  const TempDir& dir() const { return dir_; }

  RunResult Tavrik(const std::vector<std::string>& args) const;
  RunResult TavrikIn(const std::string& cwd,
                     const std::vector<std::string>& args) const;

 private:
  TempDir dir_;
  std::map<std::string, std::string> env_;
};

}  // namespace tavrik::e2e

#endif  // TAVRIK_TESTS_E2E_SUPPORT_H_
