// A county run in chunks of profiles modelled on several threads leaves
// what the run on one thread (--jobs 1) leaves, file for file and message
// for message, for chunks of 1, 2, 3 and 7 profiles: the example county,
// the golden counties with their options, generated realistic and rough
// counties (one with its tables, --csv), a county whose profile reads, at a chunk's first profile, grid
// entries that only the profiles of the chunk before wrote, and runs that
// stop part way (a profile that ends in its coordinates, after reading
// warnings on every profile too, one beyond the grid, a disk that fills up).
// The same counties held in memory leave the files held, the result
// columns and the messages of their run on one thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/county_in_memory.h"
#include "extras/result_columns.h"
#include "tests/file_size_limit.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;

// What a run leaves: its exit status, its messages, and each of its eight
// files and their partial files ("(none)" for one it did not leave).
struct Left {
  int status = 0;
  std::string messages;
  std::map<std::string, std::string> files;
};

// The program's `options` (as its command line gives them), `chunk`
// profiles a chunk or, with 0, on one thread.
RunOptions run_options(const std::string& options, int chunk) {
  std::vector<std::string> args;
  std::istringstream words(options);
  for (std::string w; words >> w;) args.push_back(w);
  const CommandLine line = read_command_line(args, 1);
  EXPECT_EQ(line.action, CommandLine::Action::Run) << options;
  RunOptions run = line.options.run;
  run.chunk = chunk;
  return run;
}

// The county's run with the program's `options` (as its command line
// gives them), `chunk` profiles a chunk or, with 0, on one thread.
Left run_with(ScratchCounty& c, const std::string& options, int chunk, rlim_t room) {
  std::vector<std::string> files(std::begin(kEightOutputs), std::end(kEightOutputs));
  files.insert(files.end(), {"profiles.csv", "contours.csv", "run-record.json"});
  for (const std::string& f : files) {
    fs::remove(c.name(f));
    fs::remove(c.name(f + ".partial"));
  }
  const RunOptions run = run_options(options, chunk);
  Left left;
  {
    FileSizeLimit limit(room);
    EXPECT_TRUE(limit.ok());
    left.status = c.run(run);
  }
  left.messages = c.err();
  for (const std::string& f : files) {
    for (const std::string& name : {f, f + ".partial"}) {
      left.files[name] = c.exists(name) ? c.read(name) : "(none)";
    }
  }
  return left;
}

// Small deterministic numbers, the same on every machine.
class Numbers {
 public:
  explicit Numbers(std::uint64_t seed) : state_(seed) {}
  double uniform(double low, double high) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return low + (high - low) * static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

 private:
  std::uint64_t state_;
};

// A generated county. Realistic: dunes of 8 to 20 ft down to 20 to 30 ft of
// water. Rough: besides those, low barrier beaches that the storm tide
// overtops, surveyed to shallow depths, and every point scattered by up to
// a foot.
std::string generated_survey(std::uint64_t seed, int profiles, bool rough) {
  Numbers n(seed);
  std::string s = "GEN\n";
  for (int k = 1; k <= profiles; ++k) {
    const bool low = rough && n.uniform(0.0, 1.0) < 0.35;
    const double crest = low ? n.uniform(0.3, 3.0) : n.uniform(8.0, 20.0);
    const double depth = low ? n.uniform(2.0, 8.0) : n.uniform(20.0, 30.0);
    const double scatter = rough ? 1.0 : 0.05;
    std::vector<Point> points;
    double x = n.uniform(0.0, 30.0);
    points.push_back({x, crest * 0.5});
    x += n.uniform(20.0, 50.0);
    points.push_back({x, crest});
    for (double z = crest - 1.0; z > -depth; z -= n.uniform(0.5, 3.0)) {
      x += z > 0.0 ? n.uniform(5.0, 40.0) : n.uniform(40.0, 200.0);
      points.push_back({x, std::fmin(z + n.uniform(-scatter, scatter), crest - 0.1)});
    }
    x += n.uniform(50.0, 200.0);
    points.push_back({x, -depth});
    s += profile_record("R-" + std::to_string(k), points);
  }
  return s;
}

// Deep profiles, then two low ones that the storm tide overtops at every
// step: no contour's slice holds HSTAR, so each carries ISTAR on from the
// deep profile before, beyond its own few contours, and its placement
// reads slice thicknesses and a depth that only the deep profile wrote.
// Profiles 7 and 8 are a chunk's first for chunks of 1, 2, 3 and 7.
std::string stale_grid_survey() {
  std::string s = "STL\n";
  for (int k = 1; k <= 6; ++k) s += profile_record("R-" + std::to_string(k), plain_beach(14.0 + k % 3, 3.0 * k));
  for (int k = 7; k <= 8; ++k) {
    s += profile_record("R-" + std::to_string(k), {{0, 0.2}, {30, 0.5}, {90, -1.0}, {300, -3.0}});
  }
  for (int k = 9; k <= 12; ++k) s += profile_record("R-" + std::to_string(k), plain_beach(12.0, 2.0 * k));
  return s;
}

// Reading warnings on every profile, every third with a TAB in its spare
// line too: shown three times, then counted.
std::string warned_survey(int profiles) { return left_over_survey("WRN", profiles, 3); }

struct County {
  std::string what;
  std::string survey, parameters, factors;
  std::string options;  // of the program's command line
  bool fails = false;   // the run stops part way
  rlim_t room = RLIM_INFINITY;
};

std::vector<County> counties() {
  std::vector<County> all;
  const fs::path example = kExampleCounty;
  all.push_back({"the example county", slurp(example / "COUNTY.IN"), slurp(example / "COUNTY.100"),
                 slurp(example / "efact5.dat"), ""});
  const fs::path golden = fs::path(DUNE_SOURCE_DIR) / "tests" / "golden";
  for (const fs::directory_entry& e : fs::directory_iterator(golden)) {
    if (!fs::exists(e.path() / "COUNTY.IN")) continue;
    std::string options = fs::exists(e.path() / "options") ? slurp(e.path() / "options") : "";
    while (!options.empty() && (options.back() == '\n' || options.back() == ' ')) options.pop_back();
    all.push_back({"golden county " + e.path().filename().string(), slurp(e.path() / "COUNTY.IN"),
                   slurp(e.path() / "COUNTY.100"), slurp(e.path() / "efact5.dat"), options});
  }
  for (std::uint64_t seed = 1; seed <= 2; ++seed) {
    for (const bool rough : {false, true}) {
      all.push_back({std::string(rough ? "rough" : "realistic") + " county " + std::to_string(seed),
                     generated_survey(seed, 50, rough), parameter_file(), factor_file(), ""});
    }
  }
  all.push_back({"a stale grid entry at a chunk's first profile", stale_grid_survey(), parameter_file(),
                 factor_file(), ""});
  all.push_back({"reading warnings on every profile", warned_survey(40), parameter_file(), factor_file(), ""});
  all.push_back({"the tables of a rough county", generated_survey(5, 40, true), parameter_file(), factor_file(),
                 "--csv"});
  all.push_back({"the legacy placement's conserving twin", generated_survey(3, 40, true), parameter_file(0, 1.0),
                 factor_file(), "--placement=conserving"});
  // Runs that stop part way.
  const std::string whole = generated_survey(4, 80, true);
  all.push_back({"a profile that ends in its coordinates", whole.substr(0, whole.find("R-70   ") + 150),
                 parameter_file(), factor_file(), "", true});
  const std::string warned = warned_survey(40);
  all.push_back({"reading warnings on every profile up to one that ends in its coordinates",
                 warned.substr(0, warned.find("R-33   ") + 150), parameter_file(), factor_file(), "", true});
  all.push_back({"a profile beyond the grid",
                 whole.substr(0, whole.find("R-50   ")) + profile_record("R-50", {{0, 150}, {1000, -60}}) +
                     whole.substr(whole.find("R-51   ")),
                 parameter_file(), factor_file(), "", true});
  all.push_back({"a disk full early", whole, parameter_file(), factor_file(), "", true, 30001});
  all.push_back({"a disk full late", whole, parameter_file(), factor_file(), "", true, 90007});
  all.push_back({"a disk full with the tables", whole, parameter_file(), factor_file(), "--csv", true, 90007});
  return all;
}

TEST(ChunkedRunTest, EveryChunkingLeavesWhatTheRunOnOneThreadLeaves) {
  for (const County& county : counties()) {
    ScratchCounty c;
    c.write_inputs(county.survey, county.parameters, county.factors);
    const Left alone = run_with(c, county.options, 0, county.room);
    EXPECT_EQ(alone.status, county.fails ? 1 : 0) << county.what;
    EXPECT_NE(alone.files.at(county.fails ? "SURVEY.DAT.partial" : "SURVEY.DAT"), "(none)") << county.what;
    for (const int chunk : {1, 2, 3, 7}) {
      const Left chunked = run_with(c, county.options, chunk, county.room);
      EXPECT_EQ(chunked.status, alone.status) << county.what << ", chunks of " << chunk;
      EXPECT_EQ(chunked.messages, alone.messages) << county.what << ", chunks of " << chunk;
      for (const auto& [file, text] : alone.files) {
        EXPECT_TRUE(chunked.files.at(file) == text) << county.what << ", chunks of " << chunk << ": " << file;
      }
    }
  }
}

// What a run of a county in memory leaves: its status, its messages, the
// files it held and its result columns, each column's values as bytes
// (a NaN is the same NaN).
struct LeftInMemory {
  int status = 0;
  std::string messages;
  MemoryFiles files;
  std::vector<std::string> columns;
  bool operator==(const LeftInMemory&) const = default;
};

template <class T>
std::string bytes_of(const std::vector<T>& v) {
  std::string b(v.size() * sizeof(T), '\0');
  if (!v.empty()) std::memcpy(b.data(), v.data(), b.size());
  return b;
}

std::vector<std::string> column_bytes(ResultColumns& c) {
  std::vector<std::string> all;
  for (ColumnTable* table : {&c.profiles, &c.contours}) {
    for (const ColumnTable::Column& k : table->columns()) {
      std::string texts;
      for (const std::string& t : k.texts) texts += t + '\n';
      all.push_back(std::string(k.spec->name) + ": " + bytes_of(k.integers) + bytes_of(k.reals) + bytes_of(k.flags) +
                    texts);
    }
  }
  for (const ProfilePoints* p : {&c.surveyed, &c.initial, &c.eroded}) {
    all.push_back(bytes_of(p->x) + bytes_of(p->z) + bytes_of(p->offsets));
  }
  all.push_back(bytes_of(c.contour_offsets));
  return all;
}

// The county's run in memory with the program's `options`, `chunk`
// profiles a chunk or, with 0, on one thread; its files held, or dropped
// (the columns alone).
LeftInMemory run_in_memory(const CountyInMemory& county, const std::string& options, int chunk, bool hold_files) {
  const RunOptions run = run_options(options, chunk);
  LeftInMemory left;
  ResultColumns columns;
  ListedProfiles profiles(county.profiles);
  const CountyOutcome o = run_county(county, profiles, run, hold_files ? &left.files : nullptr, &columns);
  left.status = o.status;
  left.messages = o.messages;
  left.columns = column_bytes(columns);
  return left;
}

// The counties above that can be held in memory (their files read whole;
// a disk's room is not a county's), and one whose profile cannot be taken
// part way: a NaN, which no file could hold.
std::vector<std::pair<County, CountyInMemory>> counties_in_memory() {
  std::vector<std::pair<County, CountyInMemory>> all;
  for (const County& county : counties()) {
    if (county.room != RLIM_INFINITY) continue;
    ScratchCounty c;
    c.write_inputs(county.survey, county.parameters, county.factors);
    Diagnostics d;
    try {
      all.emplace_back(county, read_county_files(c.dir(), d));
    } catch (const Error&) {
    }
  }
  County nan = {"a NaN among the points of a profile", generated_survey(6, 60, true), parameter_file(),
                factor_file(), "", true};
  ScratchCounty c;
  c.write_inputs(nan.survey, nan.parameters, nan.factors);
  Diagnostics d;
  CountyInMemory held = read_county_files(c.dir(), d);
  held.profiles[44].z[2] = std::numeric_limits<float>::quiet_NaN();
  all.emplace_back(nan, held);
  return all;
}

TEST(ChunkedRunTest, ACountyInMemoryInChunksLeavesWhatItsRunOnOneThreadLeaves) {
  const std::vector<std::pair<County, CountyInMemory>> all = counties_in_memory();
  EXPECT_GE(all.size(), counties().size() - 4);  // those that end in their coordinates or fill a disk
  for (const auto& [county, held] : all) {
    for (const bool hold_files : {true, false}) {
      const std::string what = county.what + (hold_files ? ", files held" : ", files dropped");
      const LeftInMemory alone = run_in_memory(held, county.options, 0, hold_files);
      EXPECT_EQ(alone.status, county.fails ? 1 : 0) << what << ": " << alone.messages;
      EXPECT_EQ(alone.files.empty(), !hold_files) << what;
      for (const int chunk : {1, 2, 3, 7}) {
        const LeftInMemory chunked = run_in_memory(held, county.options, chunk, hold_files);
        EXPECT_EQ(chunked.status, alone.status) << what << ", chunks of " << chunk;
        EXPECT_EQ(chunked.messages, alone.messages) << what << ", chunks of " << chunk;
        EXPECT_TRUE(chunked.files == alone.files) << what << ", chunks of " << chunk;
        EXPECT_TRUE(chunked.columns == alone.columns) << what << ", chunks of " << chunk;
      }
    }
  }
}

// The chunks are modelled apart: a profile whose record does not stand on
// the state the run carries to it is modelled again, and only such a one,
// whether the county is read from its files or held in memory.
TEST(ChunkedRunTest, ProfilesThatReadWhatTheirChunkDidNotCarryAreModelledAgain) {
  const struct {
    const char* what;
    std::string survey;
    int chunk;
    bool again;
  } cases[] = {
      {"a stale grid entry at a chunk's first profile", stale_grid_survey(), 7, true},
      {"every profile a chunk of its own", stale_grid_survey(), 1, true},
      {"a rough county", generated_survey(1, 80, true), 3, true},
      {"the stale profiles inside a chunk", stale_grid_survey(), 12, false},
      {"a realistic county", generated_survey(1, 80, false), 3, false},
  };
  for (const auto& k : cases) {
    ScratchCounty c;
    c.write_inputs(k.survey);
    RunOptions options;
    options.chunk = k.chunk;
    const CountyOutcome outcome = run_county(c.dir(), options);
    EXPECT_EQ(outcome.status, 0) << k.what;
    EXPECT_EQ(outcome.modelled_again > 0, k.again) << k.what << ": " << outcome.modelled_again;
    Diagnostics d;
    const CountyInMemory held = read_county_files(c.dir(), d);
    for (const bool hold_files : {true, false}) {
      ResultColumns columns;
      MemoryFiles files;
      MemoryFiles* kept = hold_files ? &files : nullptr;
      ListedProfiles profiles(held.profiles);
      const CountyOutcome in_memory = run_county(held, profiles, options, kept, &columns);
      EXPECT_EQ(in_memory.status, 0) << k.what << ", in memory";
      EXPECT_EQ(in_memory.modelled_again, outcome.modelled_again) << k.what << ", in memory";
    }
  }
}

}  // namespace
}  // namespace dune::testing
