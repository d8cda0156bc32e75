// Test helpers for code that ends the process through er: run it in a child
// process and collect its standard output and exit status.
#ifndef TAVRIK_GENERATOR_TEST_UTIL_H_
#define TAVRIK_GENERATOR_TEST_UTIL_H_

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

#include "tavrik/base/test_temp_dir.h"

namespace tavrik::generator::testing {

struct Exit {
  int status = -1;  // exit status, -1 when the child did not exit normally
  std::string out;  // what the child wrote to standard output
};

// Runs `fn` in a forked child whose standard output is captured. A child
// that returns from `fn` exits with status 0.
inline Exit RunInChild(const std::function<void()>& fn) {
  std::cout.flush();
  std::fflush(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    fn();
    std::cout.flush();
    std::fflush(nullptr);
    ::_exit(0);
  }
  ::close(fds[1]);
  Exit result;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A fresh directory (symbolic links resolved) removed with its contents.
using ScratchDir = tavrik::test::TempDir;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

}  // namespace tavrik::generator::testing

#endif  // TAVRIK_GENERATOR_TEST_UTIL_H_
