// The benchmark: runs whole counties through run_county() and reports, for
// each folder, the profiles per second of the best of a few runs, where the
// time went (reading, preparation, storm model, writing), the heap
// allocations per profile, and the peak memory of the program itself run on
// the same folder as a separate process.
//
// With --release, the program and a release build of it run side by side on
// each county, alternately, each in a process of its own: wall and CPU time
// per profile of the whole run, against the time of the model alone
// (preparation and storm, the county read into memory first), each in a
// folder that holds only the inputs and again over the files of the run
// before. The release runs on a copy of the inputs in DIR.release, and its
// eight output files must be the program's byte for byte.
//
//   dune_bench [--repeat N] [--program PATH] [--release PATH] DIR...
//
// Each DIR holds COUNTY.IN, COUNTY.100 and efact5.dat (bench/make_county.py
// writes them); the eight output files are written there, as by the program.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/county_run.h"
#include "profile/conditioning.h"
#include "profile/dean_fit.h"
#include "profile/storm_setup.h"
#include "records/erosion_factors.h"
#include "records/parameters.h"
#include "records/survey.h"
#include "storm/erosion_factor.h"
#include "storm/placement.h"
#include "storm/scarp_balance.h"
#include "storm/time_stepping.h"
#include "storm/volume.h"

// ---------------------------------------------------------------------------
// Every heap allocation of the process is counted.

namespace {
std::atomic<unsigned long long> g_allocations{0};

void* counted(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}
void* counted(std::size_t size, std::align_val_t align) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  std::size_t a = static_cast<std::size_t>(align);
  std::size_t rounded = (size + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, std::align_val_t a) { return counted(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return counted(size, a); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

// ---------------------------------------------------------------------------

namespace {

struct Measurement {
  std::string dir;
  double profiles = 0.0;
  double seconds = 0.0;  // best whole run
  dune::PhaseTimes times;
  unsigned long long allocations = 0;
  long peak_kib = 0;
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "dune_bench: %s\n", what.c_str());
  std::exit(1);
}

// One run of a program on `dir` in a process of its own.
struct ProcessRun {
  double wall = 0.0;  // seconds from the start of the process to its end
  double cpu = 0.0;   // user and system time of the process, seconds
  long peak_kib = 0;  // peak resident set
};

double seconds_of(const struct timeval& t) {
  return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
}

// It must exit with status 0 (warnings are allowed). Started by
// posix_spawn, which does not copy this process's memory the way fork()
// does: this process holds a county in memory (ModelAlone), and a fork of it
// took several milliseconds more than a fork of a small one, a cost of the
// benchmark, not of the program.
ProcessRun run_program(const std::string& program, const std::string& dir) {
  int out[2];
  if (pipe(out) != 0) fail(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::string program_arg = program, dir_arg = dir;
  char* const args[] = {program_arg.data(), dir_arg.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) fail("cannot run " + program + ": " + std::strerror(spawned));
  close(out[1]);
  std::string printed;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    printed.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) fail(std::string("wait4: ") + std::strerror(errno));
  ProcessRun r;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(program + " " + dir + " did not end cleanly: " + printed);
  }
  r.cpu = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  r.peak_kib = usage.ru_maxrss;
  return r;
}

Measurement measure(const std::string& dir, int repeat, const std::string& program) {
  dune::RunOptions timed;
  timed.timed = true;
  Measurement m;
  m.dir = dir;
  for (int r = 0; r < repeat; ++r) {
    const unsigned long long before = g_allocations.load();
    const auto start = std::chrono::steady_clock::now();
    const dune::CountyOutcome outcome = dune::run_county(dir, timed);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const unsigned long long allocations = g_allocations.load() - before;
    if (outcome.status != 0) {
      fail(dir + ": the run did not end cleanly: " + outcome.messages);
    }
    if (r == 0 || seconds < m.seconds) {
      m.seconds = seconds;
      m.times = outcome.times;
    }
    m.profiles = outcome.profiles;
    m.allocations = allocations;  // the same in every run
  }
  if (!program.empty()) m.peak_kib = run_program(program, dir).peak_kib;
  return m;
}

void print(const std::vector<Measurement>& all, int repeat, bool with_memory) {
  std::printf("%-10s %9s %10s %12s | %8s %8s %8s %8s | %11s", "profiles", "best (s)",
              "profiles/s", "allocations", "reading", "prep.", "storm", "writing", "alloc/prof");
  if (with_memory) std::printf(" %10s", "peak MiB");
  std::printf("\n");
  for (const Measurement& m : all) {
    const dune::PhaseTimes& t = m.times;
    std::printf("%-10.0f %9.3f %10.0f %12llu | %8.3f %8.3f %8.3f %8.3f | %11.2f", m.profiles,
                m.seconds, m.profiles / m.seconds, m.allocations, t.reading, t.preparation,
                t.storm, t.writing, static_cast<double>(m.allocations) / m.profiles);
    if (with_memory) std::printf(" %10.1f", static_cast<double>(m.peak_kib) / 1024.0);
    std::printf("\n");
  }
  std::printf("(best of %d runs; phase times in seconds, from that run)\n", repeat);
  for (const Measurement& m : all) {
    const dune::PhaseTimes& t = m.times;
    const double sum = t.reading + t.preparation + t.storm + t.writing;
    std::printf("%-10.0f reading %4.1f%%  preparation %4.1f%%  storm %4.1f%%  writing %4.1f%%\n",
                m.profiles, 100.0 * t.reading / sum, 100.0 * t.preparation / sum,
                100.0 * t.storm / sum, 100.0 * t.writing / sum);
  }
  if (all.size() >= 2 && all.back().profiles != all.front().profiles) {
    const Measurement &a = all.front(), &b = all.back();
    std::printf("allocations per additional profile (%.0f to %.0f profiles): %.3f\n", a.profiles,
                b.profiles,
                (static_cast<double>(b.allocations) - static_cast<double>(a.allocations)) /
                    (b.profiles - a.profiles));
  }
}

// The model alone over a county read into memory once: each pass runs the
// preparation and the storm of every profile in the order of a run, and
// writes nothing.
class ModelAlone {
 public:
  explicit ModelAlone(const std::string& dir) {
    using namespace dune;
    auto open = [&](const char* file) {
      const std::string path = county_file(dir, file);
      return RecordReader::open(path, path);
    };
    RecordReader factors_in = open("efact5.dat");
    RecordReader parameters_in = open("COUNTY.100");
    RecordReader survey_in = open("COUNTY.IN");
    survey_name_ = survey_in.name();
    read_erosion_factors(factors_in, factors_);
    read_titles(parameters_in, par_);
    read_coefficients(parameters_in, par_);
    read_tables(parameters_in, par_);
    SurveyReader survey(survey_in);
    survey.read_county_code();
    auto p = std::make_unique<SurveyedProfile>();
    std::string why_not;
    while (survey.read_first_header(*p, why_not)) {
      survey.read_rest(*p);
      county_.push_back(*p);
    }
  }

  double profiles() const { return static_cast<double>(county_.size()); }

  // One pass, in seconds; `volume` is the total eroded volume, which must
  // be the run's.
  double pass(double& volume) const {
    using namespace dune;
    auto g = std::make_unique<WorkingGrid>();
    StormSeries series;
    CarriedIndices carried;
    float A = par_.A, efact = par_.efact;
    volume = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (const SurveyedProfile& s : county_) {
      clear_grid(*g);
      condition_profile(*g, s, survey_name_);
      if (par_.IAFIT == 1) A = fit_dean_A(*g, g->NELM, par_.A);
      set_up_storm(par_, s.header, *g, series);
      const EquilibriumShape shape = equilibrium_shape(A, par_.XMD, par_.K, par_.DT, par_.HBW);
      int ITOP = run_storm(*g, series, shape, A, par_.XMD, carried);
      const ErosionFactorResult factor = apply_erosion_factor(*g, factors_, ITOP, carried, efact);
      trim_and_balance(*g, par_.XMD, ITOP, factor.treated, factor.AREA1, carried);
      volume += eroded_volume(*g, ITOP);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  std::string survey_name_;
  dune::ErosionFactorTable factors_;
  dune::StormParameters par_;
  std::vector<dune::SurveyedProfile> county_;
};

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void copy_file(const std::string& from, const std::string& to) {
  std::ofstream out(to, std::ios::binary);
  out << file_bytes(from);
  if (!out.flush()) fail("cannot write " + to);
}

constexpr const char* kInputs[] = {"COUNTY.IN", "COUNTY.100", "efact5.dat"};

// The program and the release, side by side on one county: the best wall
// and the best CPU time of each (the peak memory is the first table's), run
// in a folder that holds only the inputs, as a county's first run is, and
// run over the files of its previous run.
struct SideBySide {
  double profiles = 0.0;
  ProcessRun program, release;
  ProcessRun program_over, release_over;
  double model = 0.0;  // the model alone, seconds
};

// Removes the eight files of an earlier run from `dir`.
void clear_outputs(const std::string& dir) {
  for (const char* file : dune::kEightFiles) std::remove((dir + "/" + file).c_str());
}

void keep_best(ProcessRun& best, const ProcessRun& run, bool first) {
  if (first || run.wall < best.wall) best.wall = run.wall;
  if (first || run.cpu < best.cpu) best.cpu = run.cpu;
}

SideBySide side_by_side(const std::string& dir, int repeat, const std::string& program,
                        const std::string& release) {
  const std::string copy = dir + ".release";
  mkdir(copy.c_str(), 0777);
  for (const char* file : kInputs) copy_file(dir + "/" + file, copy + "/" + file);
  SideBySide s;
  const ModelAlone model(dir);
  s.profiles = model.profiles();
  double volume = 0.0;
  for (int r = 0; r < repeat; ++r) {
    clear_outputs(dir);
    clear_outputs(copy);
    keep_best(s.program, run_program(program, dir), r == 0);
    keep_best(s.release, run_program(release, copy), r == 0);
    keep_best(s.program_over, run_program(program, dir), r == 0);
    keep_best(s.release_over, run_program(release, copy), r == 0);
    // In the same rounds, so that a slower spell of the machine falls on
    // the model alone as on the runs.
    const double seconds = model.pass(volume);
    if (r == 0 || seconds < s.model) s.model = seconds;
  }
  for (const char* file : dune::kEightFiles) {
    if (file_bytes(dir + "/" + file) != file_bytes(copy + "/" + file)) {
      fail(dir + ": " + file + " differs from the release's, in " + copy);
    }
  }
  const dune::CountyOutcome outcome = dune::run_county(dir);
  if (outcome.total_volume != volume) fail(dir + ": the model alone gave another total volume");
  return s;
}

void print(const std::vector<SideBySide>& all, int repeat) {
  const auto row = [](const SideBySide& s, const char* program, const ProcessRun& run, bool model) {
    const double us = 1e6 / s.profiles;
    if (model) {
      std::printf("%-10.0f %-18s %12.1f %12.1f %13.1f %11.2f\n", s.profiles, program, run.wall * us,
                  run.cpu * us, s.model * us, run.wall / s.model);
    } else {
      std::printf("%-10.0f %-18s %12.1f %12.1f %13s %11s\n", s.profiles, program, run.wall * us,
                  run.cpu * us, "", "");
    }
  };
  std::printf("\n%-10s %-18s %12s %12s %13s %11s\n", "profiles", "program", "wall us/prof",
              "CPU us/prof", "model us/prof", "wall/model");
  for (const SideBySide& s : all) {
    row(s, "this", s.program, true);
    row(s, "release", s.release, false);
    row(s, "this, replacing", s.program_over, true);
    row(s, "release, replacing", s.release_over, false);
  }
  std::printf("(best of %d runs each, alternately, in a folder holding only the inputs and, "
              "replacing, over the files of the run before; the model alone: preparation and "
              "storm, the county in memory)\n",
              repeat);
  for (const SideBySide& s : all) {
    std::printf("%-10.0f the release's wall time / this program's: %.2f (replacing %.2f); CPU "
                "time: %.2f (replacing %.2f); eight output files identical\n",
                s.profiles, s.release.wall / s.program.wall, s.release_over.wall / s.program_over.wall,
                s.release.cpu / s.program.cpu, s.release_over.cpu / s.program_over.cpu);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 3;
#ifdef DUNE_EROSION_BINARY
  std::string program = DUNE_EROSION_BINARY;
#else
  std::string program;
#endif
  std::string release;
  std::vector<std::string> dirs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::atoi(argv[++i]);
      if (repeat < 1) fail("--repeat needs a whole number of 1 or more");
    } else if (arg == "--program" && i + 1 < argc) {
      program = argv[++i];
    } else if (arg == "--release" && i + 1 < argc) {
      release = argv[++i];
    } else if (arg == "--help" || (arg.size() > 1 && arg[0] == '-')) {
      std::printf("usage: dune_bench [--repeat N] [--program PATH] [--release PATH] DIR...\n");
      return arg == "--help" ? 0 : 2;
    } else {
      dirs.push_back(arg);
    }
  }
  if (dirs.empty()) fail("no county folder given");
  std::vector<Measurement> all;
  for (const std::string& dir : dirs) all.push_back(measure(dir, repeat, program));
  print(all, repeat, !program.empty());
  if (!release.empty()) {
    if (program.empty()) fail("--release needs the program too");
    std::vector<SideBySide> pairs;
    for (const std::string& dir : dirs) pairs.push_back(side_by_side(dir, repeat, program, release));
    print(pairs, repeat);
  }
  return 0;
}
