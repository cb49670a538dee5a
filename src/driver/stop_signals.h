// Ctrl-C, `kill` and a closed terminal (SIGINT, SIGTERM, SIGHUP) stop the
// runs of the program at a record boundary: the handler only notes the
// signal; each run looks between profiles and ends as a failed run does,
// its partial files holding whole records, the earlier results untouched.
// A second such signal ends the process at once. SIGXFSZ is ignored, so
// that a file-size limit is the usual write error (EFBIG) of the file that
// reaches it.
#pragma once

namespace dune {

// Installs the handlers; for the program's main() only (a library's caller,
// Python for one, keeps its own).
void handle_stop_signals();

// The signal that asked the runs to stop, 0 while none has (nor ever where
// the handlers are not installed).
int stop_signal();

// The exit status of a program stopped by `signal`: 128 + its number.
inline int stopped_status(int signal) { return 128 + signal; }

// A signal asked the run to stop.
struct Interrupted {
  int signal;
};

// Ends the run when a signal asked it to stop: between two profiles, or
// before the replacement of the earlier files (which, once begun, is
// finished). Throws Interrupted.
void stop_if_asked();

}  // namespace dune
