// A county in a scratch folder: input files written by a test, the run,
// and its output files read back.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/county_run.h"

namespace dune::testing {

// The eight files of a run, in the order it opens them; written out here,
// apart from the program's own list, so that a file the program forgets shows.
inline constexpr const char* kEightOutputs[] = {"COUNTY.dn1", "SURVEY.DAT", "INITIAL.DAT",
                                                "ERODED.DAT", "AVALUE.OUT", "VOLUME.OUT",
                                                "t.out",      "fort.2"};

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The example county of the repository.
inline const std::filesystem::path kExampleCounty =
    std::filesystem::path(DUNE_SOURCE_DIR) / "examples" / "county";

// A field's text without the blanks that pad it on the right.
inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The number in columns from .. from + width - 1 (0-based) of a record line.
inline double number_at(const std::string& line, std::size_t from, std::size_t width) {
  return std::strtod(line.substr(from, width).c_str(), nullptr);
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of `messages` that are not warnings.
inline std::string without_warnings(const std::string& messages) {
  std::string kept;
  for (const std::string& l : lines_of(messages)) {
    if (l.find(": warning: ") == std::string::npos) kept += l + "\n";
  }
  return kept;
}

// A point of a surveyed profile: distance from the monument, elevation.
using Point = std::pair<double, double>;

// The survey record of one profile: header lines, a spare line, and the
// points five to a line.
inline std::string profile_record(const std::string& name, const std::vector<Point>& points) {
  char buf[128];
  std::string s;
  std::snprintf(buf, sizeof buf, "%-8s06/2024 %2d%12.3f%12.3f%7.2f\n", name.c_str(), 1,
                500123.25, 61234.5, 12.5);
  s += buf;
  std::snprintf(buf, sizeof buf, "%-8s%-8s%-8s%3d%3d%3d%3d\n", "MSL", "FT", "SEAWARD",
                static_cast<int>(points.size()), 5, 7, 9);
  s += buf;
  s += "spare line: anything at all\n";
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%7.1f %7.2f", points[i].first, points[i].second);
    s += buf;
    if (i % 5 == 4 || i + 1 == points.size()) s += "\n";
  }
  if (points.empty()) s += "\n";
  return s;
}

// A plain beach: dune, berm, beach face and offshore slope to -25 ft.
inline std::vector<Point> plain_beach(double crest = 14.0, double shift = 0.0) {
  return {{0 + shift, 6.0},     {40 + shift, crest},  {70 + shift, 9.0},    {110 + shift, 6.5},
          {160 + shift, 5.0},   {220 + shift, 2.0},   {280 + shift, 0.0},   {400 + shift, -5.0},
          {700 + shift, -12.0}, {1200 + shift, -18.0}, {2000 + shift, -25.0}};
}

// Profiles whose second header line holds text beyond its last field: a
// reading warning on every profile, counted past the first few. With
// `tab_every`, every so many also hold a TAB in their spare line.
inline std::string left_over_survey(const std::string& county, int profiles, int tab_every = 0) {
  std::string s = county + "\n";
  for (int k = 1; k <= profiles; ++k) {
    std::string record = profile_record("R-" + std::to_string(k), plain_beach(12.0 + k % 4, 5.0 * k));
    const std::size_t second_line_end = record.find('\n', record.find('\n') + 1);
    record.insert(second_line_end, "   left over");
    if (tab_every > 0 && k % tab_every == 0) record.insert(record.find("spare line") + 5, 1, '\t');
    s += record;
  }
  return s;
}

// A parameter file: two groups (ranges 1-49 and 50-199), SURGE 10 ft for ranges 1-200.
inline std::string parameter_file(int IAFIT = 1, double efact = 1.5, int hours = 12) {
  std::string s = "TEST COUNTY              \nSECOND TITLE\n";
  char buf[128];
  const auto real = [&](const char* label, double v) {
    std::snprintf(buf, sizeof buf, "%-20s%10.4f\n", label, v);
    s += buf;
  };
  const auto integer = [&](const char* label, int v) {
    std::snprintf(buf, sizeof buf, "%-20s%10d\n", label, v);
    s += buf;
  };
  real("A", 0.12);
  real("K", 0.1);
  real("XMD", 0.08);
  real("EFACT", efact);
  integer("IAFIT", IAFIT);
  real("HBW", 8.0);
  real("DT", 1.0);
  real("SPARE", 0.0);
  integer("NSURGE", 200);
  integer("NHYD", 2);
  s += "GROUP BOUNDS                 1  50 200\n";
  for (int line = 0; line < 20; ++line) {
    for (int i = 0; i < 10; ++i) s += "   10.0";
    s += "\n";
  }
  for (int J = 1; J <= 2; ++J) {
    std::snprintf(buf, sizeof buf, "%3d\n", hours);
    s += buf;
    for (int I = 1; I <= hours; ++I) {
      const double h = I <= hours / 2 ? I : hours + 1 - I;
      std::snprintf(buf, sizeof buf, "HOUR %4d %10.2f\n", I, h);
      s += buf;
    }
  }
  return s;
}

inline std::string factor_file() { return "   3\n       5.0      1.50\n      10.0      2.00\n       0.0      1.00\n"; }

// How the message of a run that failed in `dir` ends when it had created
// its report and other files, and the folder held no earlier results.
inline std::string partial_note(const std::string& dir) {
  return "; this run's records are in " + dir + "/COUNTY.dn1.partial and the other .partial files";
}

class ScratchCounty {
 public:
  // A folder of its own, also beside the other scratch counties of one
  // test (a count tells them apart); `part` names it further.
  explicit ScratchCounty(const std::string& part = "") {
    static std::atomic<long> made{0};
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           (std::string("county_") + info->test_suite_name() + "_" + info->name() + part + "_" +
            std::to_string(getpid()) + "_" + std::to_string(++made));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~ScratchCounty() { std::filesystem::remove_all(dir_); }

  void write(const std::string& file, const std::string& text) const {
    std::ofstream(dir_ / file, std::ios::binary) << text;
  }
  void write_inputs(const std::string& survey, const std::string& parameters = parameter_file(),
                    const std::string& factors = factor_file()) const {
    write("COUNTY.IN", survey);
    write("COUNTY.100", parameters);
    write("efact5.dat", factors);
  }
  // The example county's three inputs.
  void write_example_inputs() const {
    write_inputs(slurp(kExampleCounty / "COUNTY.IN"), slurp(kExampleCounty / "COUNTY.100"),
                 slurp(kExampleCounty / "efact5.dat"));
  }
  // Runs the county; returns the exit status, standard error in err().
  int run(const RunOptions& options = {}) {
    const CountyOutcome outcome = run_county(dir_.string(), options);
    err_ = outcome.messages;
    return outcome.status;
  }
  std::string read(const std::string& file) const { return slurp(dir_ / file); }
  bool exists(const std::string& file) const { return std::filesystem::exists(dir_ / file); }
  const std::string& err() const { return err_; }
  std::string dir() const { return dir_.string(); }
  // How messages name a file of this county.
  std::string name(const std::string& file) const { return (dir_ / file).string(); }
  std::string partial_note() const { return dune::testing::partial_note(dir()); }

 private:
  std::filesystem::path dir_;
  std::string err_;
};

}  // namespace dune::testing
