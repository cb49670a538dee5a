#include "driver/stop_signals.h"

#include <atomic>
#include <csignal>

namespace dune {
namespace {

// A signal handler reaches only what is static; it stores the signal there
// and nothing else (a lock-free atomic is async-signal-safe). Read by every
// run's thread.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void note_stop_signal(int signal) { caught.store(signal, std::memory_order_relaxed); }

}  // namespace

void handle_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  // Slow calls go on after the handler; the handler is the default again
  // after the first signal, so that a second one ends a run that seems stuck.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
}

int stop_signal() { return caught.load(std::memory_order_relaxed); }

void stop_if_asked() {
  if (const int signal = stop_signal()) throw Interrupted{signal};
}

}  // namespace dune
