// The command line's run of a county held in memory, timed alone, for
// bench/ensemble_bench.py to set a scenario of an ensemble against: the
// county read from its folder once, then run S times one after another on
// this thread, run k with the storm-tide offset k / S (the ensemble's
// scenarios), each making its eight files in memory as the program writes
// them to the folder; no process is started and no file written. Prints the
// best of R rounds: wall and CPU time a run, in microseconds. The heap a
// run frees is kept for the next: with glibc's default a process this
// small gives each run's file buffers back to the system at its end and
// faults them in again at the next, which made a run 2.5 times as long.
//
//   dune_in_memory [--scenarios S] [--rounds R] DIR
#include <malloc.h>
#include <time.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "driver/batch.h"
#include "driver/county_in_memory.h"
#include "driver/county_run.h"
#include "driver/option_table.h"
#include "records/diagnostics.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "dune_in_memory: %s\n", what.c_str());
  std::exit(1);
}

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The options of the command line's `--storm-tide-offset=OFFSET`.
dune::RunOptions offset_by(double offset) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, offset).ptr;
  dune::BatchOptions given;
  const std::optional<std::string> error =
      dune::option_named("--storm-tide-offset")->apply("--storm-tide-offset", std::string(text, end), given);
  if (error) fail(*error);
  return given.run;
}

}  // namespace

int main(int argc, char** argv) {
  int scenarios = 240, rounds = 3;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--scenarios" && i + 1 < argc) {
      scenarios = std::atoi(argv[++i]);
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (arg.empty() || arg[0] == '-' || !dir.empty()) {
      std::printf("usage: dune_in_memory [--scenarios S] [--rounds R] DIR\n");
      return arg == "--help" ? 0 : 2;
    } else {
      dir = arg;
    }
  }
  if (dir.empty() || scenarios < 1 || rounds < 1) fail("a county folder, and S and R of 1 or more");
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  dune::Diagnostics diagnostics;
  const dune::CountyInMemory county = dune::read_county_files(dir, diagnostics);
  std::vector<dune::RunOptions> options;
  for (int k = 0; k < scenarios; ++k) options.push_back(offset_by(static_cast<double>(k) / scenarios));
  double best_wall = 0.0, best_cpu = 0.0;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = thread_cpu_seconds();
    for (const dune::RunOptions& o : options) {
      dune::MemoryFiles files;
      const dune::CountyOutcome outcome = dune::run_county(county, o, files);
      if (outcome.status != 0) fail(dir + ": the run did not end cleanly: " + outcome.messages);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double used = thread_cpu_seconds() - cpu;
    if (r == 0 || wall < best_wall) best_wall = wall;
    if (r == 0 || used < best_cpu) best_cpu = used;
  }
  std::printf("%d profiles, %d runs a round, the best of %d rounds: %.2f us a run, %.2f us CPU\n",
              static_cast<int>(county.profiles.size()), scenarios, rounds, 1e6 * best_wall / scenarios,
              1e6 * best_cpu / scenarios);
  return 0;
}
