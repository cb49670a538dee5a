// A piece of a test run in a child process of its own: made ready there
// (its limits, the user it runs as), run, its result sent back through a
// pipe, its end awaited. For a piece that may hang, exhaust its memory or
// must run without privileges, away from the test's own process.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace dune::testing {

struct ChildEnd {
  int status = 0;      // as waitpid gives it
  std::string result;  // what the piece returned, as far as the child sent it
};

// Runs `piece` in a child process once `ready` has made it ready, and
// waits for its end. A child that `ready` cannot make ready exits with
// status 2 without running the piece; one that cannot send the whole
// result, with status 3. Nothing when no child could be started. The
// piece must not use the test framework's assertions.
inline std::optional<ChildEnd> in_child(const std::function<std::string()>& piece,
                                        const std::function<bool()>& ready = [] { return true; }) {
  int ends[2];
  if (pipe(ends) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(ends[0]);
    if (!ready()) _exit(2);
    const std::string result = piece();
    for (std::size_t done = 0; done < result.size();) {
      const ssize_t n = write(ends[1], result.data() + done, result.size() - done);
      if (n <= 0) _exit(3);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(ends[1]);
  ChildEnd end;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) end.result.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  waitpid(child, &end.status, 0);
  return end;
}

}  // namespace dune::testing
