// What the generator writes is a Go program: vet and build a generated
// application with added commands, with and without the configuration
// library, against stand-in packages for the three imported libraries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "generator_support.h"

namespace tavrik::e2e {
namespace {

// The Go tool found on PATH, or "".
std::string FindGo() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(start, end - start)) / "go";
    if (!candidate.parent_path().empty() &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate.string();
    }
    start = end + 1;
  }
  return "";
}

TEST(GeneratorGoTest, GeneratedApplicationsVetAndBuild) {
  const std::string go = FindGo();
  if (go.empty()) GTEST_SKIP() << "no go on PATH";
  // One build cache for both projects: the standard library is compiled once.
  TempDir cache;
  for (bool pellan : {true, false}) {
    SCOPED_TRACE(pellan ? "with pellan" : "without pellan");
    GeneratorSandbox box;
    std::vector<std::string> init = {"init", "example.com/jane/app"};
    if (!pellan) init.push_back("--pellan=false");
    ASSERT_EQ(box.Tavrik(init).status, 0);
    const std::string app = box.src() + "/example.com/jane/app";
    ASSERT_EQ(box.TavrikIn(app, {"add", "serve-config"}).status, 0);
    ASSERT_EQ(box.TavrikIn(app, {"add", "-p", "serveConfigCmd", "-l", "mit",
                                 "status"})
                  .status,
              0);

    std::map<std::string, std::string> env = {
        {"PATH", box.env()["PATH"]},
        {"HOME", box.home()},
        {"GOPATH", box.gopath() + ":" + TestdataDir() + "/gopath"},
        {"GO111MODULE", "off"},
        {"GOFLAGS", ""},
        {"GOCACHE", cache.path()},
        {"CGO_ENABLED", "0"},
    };
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"vet", "./..."},
          std::vector<std::string>{"build", "-o", box.root() + "/app", "."}}) {
      RunResult r = e2e::Run(go, args, env, app);
      EXPECT_EQ(r.status, 0) << "go " << args[0] << ":\n" << r.out << r.err;
    }
    // The built program runs its configuration loader (when it has one)
    // before it finds that its root command has no action.
    box.dir().WriteFile("home/.app.yaml", "");
    RunResult run = e2e::Run(box.root() + "/app", {}, env, box.root());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.out,
        (pellan ? "Using config file: " + box.home() + "/.app.yaml\n" : "") +
            "app: no action\n");
  }
}

}  // namespace
}  // namespace tavrik::e2e
