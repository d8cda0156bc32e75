/*
 * Runs a program as a child process and collects its output and exit status, and gives tests a
 * scratch environment to run the tavrik binary in. Run connects two pipes, spawns the child, reads
 * both pipes until they close and then reaps the child. Sandbox sets up its directories and
 * environment once, and its run methods hand that environment to Run, so a change made through
 * env() reaches the next run.
 */
#include "e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tavrik::e2e {

RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env,
              const std::string& cwd) {
  int out_pipe[2], err_pipe[2];
  // Close-on-exec leaves the child only the copies made by dup2 below, so end of file arrives once
  // those are closed.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);

  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // The pointers refer into env_strings, which must be complete by now: growing it later could
  // move the strings.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // posix_spawn has no portable chdir action in glibc 2.36's public API,
  // so change directory around the spawn.
  std::string old_cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(cwd);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                         envp.data());
  // The working directory belongs to the whole process, so it is restored before a failed spawn
  // can throw.
  std::filesystem::current_path(old_cwd);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (rc != 0)
    throw std::runtime_error(std::string("spawn failed: ") + std::strerror(rc));

  RunResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  // Both pipes are drained together; reading one to its end first could deadlock with a child
  // blocked on the other, full one.
  while (open_fds > 0) {
    if (::poll(fds, 2, 60000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[8192];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips entries with a negative descriptor.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) ::close(f.fd);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

Sandbox::Sandbox() {
  std::filesystem::create_directories(home());
  std::filesystem::create_directories(gopath() + "/src");
  const char* path = std::getenv("PATH");
  env_["PATH"] = path != nullptr ? path : "/usr/bin:/bin";
  env_["HOME"] = home();
  env_["GOPATH"] = gopath();
  // Sanitizer settings reach the binary when the tests run under them.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* v = std::getenv(name)) env_[name] = v;
  }
}

RunResult Sandbox::Tavrik(const std::vector<std::string>& args) const {
  return TavrikIn(root(), args);
}

RunResult Sandbox::TavrikIn(const std::string& cwd,
                            const std::vector<std::string>& args) const {
  return Run(TAVRIK_BINARY, args, env_, cwd);
}

}  // namespace tavrik::e2e
