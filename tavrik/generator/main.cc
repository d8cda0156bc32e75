// The tavrik executable: start-up, then the root command.
#include "tavrik/base/process_args.h"
#include "tavrik/generator/root.h"

int main(int argc, char** argv) {
  tavrik::SetProcessArgs(argc, argv);
  tavrik::generator::StartUp();
  tavrik::generator::Execute();
  return 0;
}
