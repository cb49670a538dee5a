// The benchmark: runs whole counties through run_county() and reports, for
// each folder, the profiles per second of the best of a few runs, where the
// time went (reading, preparation, storm model, writing), the heap
// allocations per profile, and the peak memory of the program itself run on
// the same folder as a separate process.
//
//   dune_bench [--repeat N] [--program PATH] DIR...
//
// Each DIR holds COUNTY.IN, COUNTY.100 and efact5.dat (bench/make_county.py
// writes them); the eight output files are written there, as by the program.
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "driver/county_run.h"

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

// The program on `dir` in a process of its own: its peak resident set, KiB.
// It must exit with status 0 and print nothing.
long peak_memory(const std::string& program, const std::string& dir) {
  int out[2];
  if (pipe(out) != 0) fail(std::string("pipe: ") + std::strerror(errno));
  const pid_t pid = fork();
  if (pid < 0) fail(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    execl(program.c_str(), program.c_str(), dir.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    _exit(127);
  }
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !printed.empty()) {
    fail(program + " " + dir + " did not end cleanly: " + printed);
  }
  return usage.ru_maxrss;
}

Measurement measure(const std::string& dir, int repeat, const std::string& program) {
  Measurement m;
  m.dir = dir;
  for (int r = 0; r < repeat; ++r) {
    const unsigned long long before = g_allocations.load();
    const auto start = std::chrono::steady_clock::now();
    const dune::CountyOutcome outcome = dune::run_county(dir);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const unsigned long long allocations = g_allocations.load() - before;
    if (outcome.status != 0 || !outcome.messages.empty()) {
      fail(dir + ": the run did not end cleanly: " + outcome.messages);
    }
    if (r == 0 || seconds < m.seconds) {
      m.seconds = seconds;
      m.times = outcome.times;
    }
    m.profiles = outcome.profiles;
    m.allocations = allocations;  // the same in every run
  }
  if (!program.empty()) m.peak_kib = peak_memory(program, dir);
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

}  // namespace

int main(int argc, char** argv) {
  int repeat = 3;
#ifdef DUNE_EROSION_BINARY
  std::string program = DUNE_EROSION_BINARY;
#else
  std::string program;
#endif
  std::vector<std::string> dirs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::atoi(argv[++i]);
      if (repeat < 1) fail("--repeat needs a whole number of 1 or more");
    } else if (arg == "--program" && i + 1 < argc) {
      program = argv[++i];
    } else if (arg == "--help" || (arg.size() > 1 && arg[0] == '-')) {
      std::printf("usage: dune_bench [--repeat N] [--program PATH] DIR...\n");
      return arg == "--help" ? 0 : 2;
    } else {
      dirs.push_back(arg);
    }
  }
  if (dirs.empty()) fail("no county folder given");
  std::vector<Measurement> all;
  for (const std::string& dir : dirs) all.push_back(measure(dir, repeat, program));
  print(all, repeat, !program.empty());
  return 0;
}
