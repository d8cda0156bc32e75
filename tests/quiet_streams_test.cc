// A program that has not set up the iostreams writes its help and errors
// straight to the descriptors, after what C's stdio held and with nothing
// lost, whether the output is a pipe or a file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tavrik/base/test_temp_dir.h"

namespace {

struct Output {
  std::string out;
  std::string err;
  int status = -1;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with `args`; `through` comes between it and the
// captured standard output ("" for a file, "| cat" for a pipe).
Output RunQuiet(const std::string& args, const std::string& through) {
  tavrik::test::TempDir dir;
  const std::string out = dir / "out", err = dir / "err";
  // bash, so that a pipe's status is the program's.
  const std::string command = "bash -o pipefail -c '" +
                              std::string(QUIET_STREAMS_APP) + " " + args +
                              " 2>" + err + " " + through + " >" + out + "'";
  const int raw = std::system(command.c_str());
  return {ReadAll(out), ReadAll(err), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

constexpr const char* kUsage =
    "Usage:\n"
    "  quiet [flags]\n"
    "\n"
    "Flags:\n"
    "  -h, --help   help for quiet\n";

TEST(QuietStreamsTest, HelpAndErrorsReachTheStreamsInOrder) {
  for (const char* through : {"", "| cat"}) {
    SCOPED_TRACE(through);
    Output help = RunQuiet("--help", through);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, std::string("printed first\n") +
                            "Prints through the framework only\n\n" + kUsage);
    EXPECT_EQ(help.err, "");

    Output bad = RunQuiet("--bogus", through);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "printed first\n");
    EXPECT_EQ(bad.err,
              std::string("Error: unknown flag: --bogus\n") + kUsage + "\n");
  }
}

}  // namespace
