// A piece of a test about permissions, run where permissions apply: root
// reads and writes any file, so as root the piece runs in a child process
// that has become the user "nobody".
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace dune::testing {

// What `piece` returns, computed in this process, or as root in a child
// running as "nobody"; nothing when the test runs as root and there is no
// such user. The piece must not use the test framework's assertions.
inline std::optional<std::string> as_unprivileged(const std::function<std::string()>& piece) {
  if (geteuid() != 0) return piece();
  const passwd* user = getpwnam("nobody");
  int pipe_ends[2];
  if (user == nullptr || pipe(pipe_ends) != 0) return std::nullopt;
  const uid_t uid = user->pw_uid;
  const gid_t gid = user->pw_gid;
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    close(pipe_ends[0]);
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
    const std::string result = piece();
    for (std::size_t done = 0; done < result.size();) {
      const ssize_t n = write(pipe_ends[1], result.data() + done, result.size() - done);
      if (n <= 0) _exit(3);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "the unprivileged child failed, status " + std::to_string(status);
  }
  return result;
}

}  // namespace dune::testing
