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

#include "tests/in_child.h"

namespace dune::testing {

// What `piece` returns, computed in this process, or as root in a child
// running as "nobody"; nothing when the test runs as root and there is no
// such user. The piece must not use the test framework's assertions.
inline std::optional<std::string> as_unprivileged(const std::function<std::string()>& piece) {
  if (geteuid() != 0) return piece();
  const passwd* user = getpwnam("nobody");
  if (user == nullptr) return std::nullopt;
  const uid_t uid = user->pw_uid;
  const gid_t gid = user->pw_gid;
  const std::optional<ChildEnd> end =
      in_child(piece, [=] { return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0; });
  if (!end) return std::nullopt;
  if (!WIFEXITED(end->status) || WEXITSTATUS(end->status) != 0) {
    return "the unprivileged child failed, status " + std::to_string(end->status);
  }
  return end->result;
}

}  // namespace dune::testing
