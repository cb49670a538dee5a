// The example county end to end: all eight files against the expected files
// kept beside this test, and two profiles checked against the rules of the
// model from the files themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/batch.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kExpected = fs::path(DUNE_SOURCE_DIR) / "tests" / "expected" / "example-county";

// The profile records of a profile file: range -> (distance, elevation) points.
std::map<std::string, std::vector<Point>> profile_records(const std::string& text) {
  std::map<std::string, std::vector<Point>> records;
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t i = 1; i < lines.size();) {
    const std::string name = trimmed(lines[i].substr(0, 8));
    const int n = static_cast<int>(number_at(lines[i + 1], 24, 3));
    std::vector<Point>& points = records[name];
    i += 3;
    while (static_cast<int>(points.size()) < n) {
      const std::string& l = lines[i++];
      for (std::size_t k = 0; k < 5 && static_cast<int>(points.size()) < n; ++k) {
        points.emplace_back(number_at(l, 15 * k, 7), number_at(l, 15 * k + 8, 7));
      }
    }
    if (n == 0) ++i;
  }
  return records;
}

struct ContourLine {
  double depth, position, displacement;
};
struct Block {
  int dune = 0;
  std::vector<ContourLine> contours;
  double volume = 0;
};

// The profile blocks of the report.
std::map<std::string, Block> report_blocks(const std::string& text) {
  std::map<std::string, Block> blocks;
  Block* b = nullptr;
  for (const std::string& l : lines_of(text)) {
    if (l.find("WTL=") != std::string::npos) {
      b = &blocks[trimmed(l.substr(1, 8))];
      b->dune = static_cast<int>(number_at(l, 34, 2));
    } else if (b && l.find(" FT. CONTOUR:  ") == 21) {
      b->contours.push_back({number_at(l, 16, 5), number_at(l, 46, 9), number_at(l, 72, 9)});
    } else if (b && l.find("VOLUME ERODED:") != std::string::npos) {
      b->volume = number_at(l, 34, 10);
      b = nullptr;
    }
  }
  return blocks;
}

TEST(ExampleCountyTest, EveryFileMatchesTheExpectedFile) {
  ScratchCounty c;
  c.write_example_inputs();
  ASSERT_EQ(c.run(), 0) << c.err();
  // The example county is what it looks like: no warning, so --strict passes it.
  EXPECT_EQ(c.err(), "");
  BatchOptions strict;
  strict.strict.on = true;
  std::ostringstream out, err;
  EXPECT_EQ(run_counties({c.dir()}, strict, out, err), 0);
  EXPECT_EQ(err.str(), "");
  // A check adds its advice on the placement (K = 0.1 and DT = 1 move a
  // contour a tenth of the way a step): advice, not a mistake of the input,
  // which plain --strict lets pass and --strict=slow-response fails on.
  BatchOptions check = strict;
  check.check = true;
  std::ostringstream checked, advised;
  EXPECT_EQ(run_counties({c.dir()}, check, checked, advised), 0);
  EXPECT_NE(advised.str().find("[slow-response]"), std::string::npos) << advised.str();
  EXPECT_EQ(advised.str().find("--strict fails"), std::string::npos) << advised.str();
  check.strict.only = {"slow-response"};
  std::ostringstream named_out, named_err;
  EXPECT_EQ(run_counties({c.dir()}, check, named_out, named_err), 1);
  EXPECT_TRUE(named_err.str().ends_with(
      ": 1 warning that --strict does not allow (slow-response 1), and --strict fails a county with them\n"))
      << named_err.str();
  for (const char* f : kEightOutputs) {
    EXPECT_EQ(c.read(f), slurp(kExpected / f)) << f;
  }
}

// R-9 is a low dune overtopped by the storm, R-17 a dune of 11 ft cut down to
// 8 ft. For both, the expected files must agree with each other and with the
// model's rules: the printed displacement is the eroded minus the initial
// position, the t.out rows repeat the report's +8 and +7 ft lines, VOLUME.OUT
// repeats the mean-sea-level line and the volume, and the volume is the dune
// width lost above the top standing contour plus the recession of the
// contours from there down to the first one that advanced, over 27.
TEST(ExampleCountyTest, TwoProfilesAgreeWithTheRulesOfTheModel) {
  const auto survey = profile_records(slurp(kExpected / "SURVEY.DAT"));
  const auto initial = profile_records(slurp(kExpected / "INITIAL.DAT"));
  const auto eroded = profile_records(slurp(kExpected / "ERODED.DAT"));
  const auto blocks = report_blocks(slurp(kExpected / "COUNTY.dn1"));
  const std::vector<std::string> tout = lines_of(slurp(kExpected / "t.out"));
  const std::vector<std::string> volume = lines_of(slurp(kExpected / "VOLUME.OUT"));

  for (const std::string name : {"R-9", "R-17"}) {
    SCOPED_TRACE(name);
    const Block& b = blocks.at(name);
    const std::vector<Point>& ini = initial.at(name);
    const std::vector<Point>& ero = eroded.at(name);
    // Initial profile: the landward face up to the crest, then the seaward
    // face from the crest down; pre-storm position and landward face by
    // elevation.
    std::size_t crest = 0;
    while (ini[crest].second < b.dune) ++crest;
    std::map<int, double> pre, landward;
    for (std::size_t i = 0; i < crest; ++i) landward[static_cast<int>(ini[i].second)] = ini[i].first;
    for (std::size_t i = crest + 1; i < ini.size(); ++i) pre[static_cast<int>(ini[i].second)] = ini[i].first;
    std::map<int, double> post;
    for (const Point& p : ero) post[static_cast<int>(std::lround(p.second))] = p.first;
    const int top = static_cast<int>(std::lround(ero.front().second));
    ASSERT_LT(top, b.dune);  // cut through above `top`

    // The report lists every moved contour from the top one down, with its
    // eroded position; above 1 ft (out of reach of the slope relaxation) the
    // displacement is the eroded minus the initial position.
    for (const ContourLine& l : b.contours) {
      const int z = static_cast<int>(std::lround(-l.depth));
      if (z < -20) continue;
      EXPECT_NEAR(l.position, post.at(z), 0.051) << z;
      if (z >= 2) {
        EXPECT_NEAR(l.displacement, post.at(z) - pre.at(z), 0.11) << z;
      }
    }
    // t.out rows and VOLUME.OUT repeat the report.
    for (const ContourLine& l : b.contours) {
      if (l.depth != -8.0 && l.depth != -7.0) continue;
      bool found = false;
      for (const std::string& row : tout) {
        found |= row.size() > 4 && number_at(row, 1, 3) == std::stoi(name.substr(2)) &&
                 number_at(row, 19, 10) == l.depth && number_at(row, 29, 11) == l.position &&
                 number_at(row, 40, 11) == l.displacement;
      }
      EXPECT_TRUE(found) << l.depth;
    }
    bool volume_line = false;
    for (const std::string& row : volume) {
      if (trimmed(row.substr(0, 8)) != name) continue;
      volume_line = true;
      EXPECT_EQ(number_at(row, 38, 10), b.volume);
      for (const ContourLine& l : b.contours) {
        if (l.depth == 0.0) {
          EXPECT_NEAR(number_at(row, 18, 10), l.displacement, 0.051);
          EXPECT_NEAR(number_at(row, 28, 10), l.position, 0.051);
        }
      }
    }
    EXPECT_TRUE(volume_line);

    // The volume. The crest contour's landward crossing takes both faces'
    // widths above the crest elevation: from the survey, the width of the
    // profile above it on either side of the highest point.
    const std::vector<Point>& s = survey.at(name);
    std::size_t imax = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i].second > s[imax].second) imax = i;
    }
    const auto width_above = [&](std::size_t from, int step) {
      double w = 0;
      for (std::size_t i = from; i + step < s.size() && (step > 0 || i > 0); i += step) {
        const Point& a = s[i];
        const Point& c = s[i + step];
        const double hu = std::max(a.second, c.second), hl = std::min(a.second, c.second);
        const double dx = std::fabs(c.first - a.first);
        if (hl >= b.dune) w += dx;
        else if (hu > b.dune) w += dx * (hu - b.dune) / (hu - hl);
      }
      return w;
    };
    landward[b.dune] = s[imax].first - width_above(imax, -1) - width_above(imax, 1);
    double cubic_feet = 0;
    for (int z = b.dune; z > top; --z) cubic_feet += pre.at(z) - landward.at(z);
    int terms = b.dune - top;
    for (int z = top; z >= 0 && pre.at(z) - post.at(z) >= 0; --z, ++terms) {
      cubic_feet += pre.at(z) - post.at(z);
    }
    EXPECT_NEAR(cubic_feet / 27, b.volume, 0.005 + terms * 0.1 / 27);
  }
}

}  // namespace
}  // namespace dune::testing
