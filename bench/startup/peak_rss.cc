// Runs a command and prints its peak resident set size in kilobytes, or with
// --faults first, the page faults it took (minor and major together).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool faults = argc > 1 && std::strcmp(argv[1], "--faults") == 0;
  char** command = argv + (faults ? 2 : 1);
  if (*command == nullptr) return 2;
  pid_t pid = fork();
  if (pid == 0) {
    FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  std::printf("%ld\n",
              faults ? usage.ru_minflt + usage.ru_majflt : usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
