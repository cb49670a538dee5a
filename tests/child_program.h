// The program run in a child process, as a shell or a batch system starts
// it: with arguments, variables of its own in the environment and a
// file-size limit; its standard error gathered; its end awaited.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace dune::testing {

// The environment that kills the program at step `step` of putting a run's
// files in place (tests/kill_at_rename.c): just before its rename number
// `step`, or with the number of files + 1 just after the last.
inline std::vector<std::string> killed_at_rename(std::size_t step) {
  // A sanitizer's runtime would refuse a library loaded before it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {std::string("LD_PRELOAD=") + DUNE_KILL_AT_RENAME_LIBRARY, "DUNE_KILL_AT_RENAME=" + std::to_string(step),
          std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
              "verify_asan_link_order=0"};
}

class ChildProgram {
 public:
  struct Setup {
    std::vector<std::string> args;
    std::vector<std::string> env{};  // NAME=VALUE, beside this process's
    rlim_t file_size = RLIM_INFINITY;
  };

  explicit ChildProgram(const Setup& setup) {
    std::vector<std::string> args{DUNE_EROSION_BINARY};
    args.insert(args.end(), setup.args.begin(), setup.args.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = setup.env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // As a shell leaves them: every signal at its default action.
      for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) std::signal(s, SIG_DFL);
      const rlimit limit{setup.file_size, setup.file_size};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
      dup2(ends[1], 2);
      close(ends[0]);
      close(ends[1]);
      execve(argv[0], argv.data(), envp.data());
      _exit(98);
    }
    close(ends[1]);
    err_fd_ = ends[0];
  }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;
  ~ChildProgram() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      wait();
    }
  }

  pid_t pid() const { return pid_; }

  // Waits for the end; the wait status (-1 when the child never started).
  int wait() {
    if (pid_ <= 0) return -1;
    char buf[4096];
    for (ssize_t n; (n = read(err_fd_, buf, sizeof buf)) > 0;) err_.append(buf, static_cast<std::size_t>(n));
    close(err_fd_);
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return status;
  }
  // Its standard error, once it ended.
  const std::string& err() const { return err_; }

 private:
  pid_t pid_ = -1;
  int err_fd_ = -1;
  bool waited_ = false;
  std::string err_;
};

}  // namespace dune::testing
