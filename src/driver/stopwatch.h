// The clock of a timed run (the benchmark): where a run's time went.
#pragma once

#include <chrono>

namespace dune {

// Where a run's time went, in seconds.
struct PhaseTimes {
  double reading = 0.0;      // the survey records and the tables
  double preparation = 0.0;  // the working grid, the A fit, the storm series
  double storm = 0.0;        // the storm model, from the time stepping to the volume
  double writing = 0.0;      // every output record
};

// Adds the time since the last lap to one phase; reads the clock only when
// it is on.
class Stopwatch {
 public:
  explicit Stopwatch(bool on) : on_(on) {
    if (on_) last_ = std::chrono::steady_clock::now();
  }
  void lap(double& phase) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    phase += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }

 private:
  bool on_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace dune
