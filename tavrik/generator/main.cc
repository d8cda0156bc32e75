// The tavrik executable: start-up, then the root command.
#include <csignal>

#include "tavrik/base/process_args.h"
#include "tavrik/generator/root.h"

int main(int argc, char** argv) {
  // Past a file-size limit a write then fails with "file too large", which
  // is reported like any other write error, instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  tavrik::SetProcessArgs(argc, argv);
  tavrik::generator::StartUp();
  // The framework has printed what went wrong with the command line.
  return tavrik::generator::Execute() ? 1 : 0;
}
