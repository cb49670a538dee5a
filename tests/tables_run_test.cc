// Whole runs with the tables: the example county's profiles.csv and
// contours.csv against the fixed-column files, the eight files left as they
// are by the tables and plots, and a table that cannot be created.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "records/text.h"
#include "tests/csv_reader.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;


// The example county: the tables agree with VOLUME.OUT, AVALUE.OUT, the
// report's contour lines and ERODED.DAT to the decimals those print.
TEST(TablesRunTest, ExampleCountyAgreesWithTheFixedColumnFiles) {
  ScratchCounty county;
  county.write_example_inputs();
  const CountyOutcome outcome = run_county(county.dir(), RunOptions{.csv = true, .plot = false});
  ASSERT_EQ(outcome.status, 0) << outcome.messages;

  const auto p = records(county.read("profiles.csv"), kProfilesHeader);
  const std::vector<std::string> volume = lines_of(county.read("VOLUME.OUT"));
  const std::vector<std::string> avalue = lines_of(county.read("AVALUE.OUT"));
  ASSERT_EQ(p.size(), volume.size());
  ASSERT_EQ(p.size(), avalue.size());
  std::map<std::string, std::string> top;  // range -> top_contour
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& row = p[i];
    SCOPED_TRACE(row.at("range"));
    EXPECT_EQ(row.at("profile"), std::to_string(i + 1));
    EXPECT_EQ(row.at("range"), trimmed(volume[i].substr(0, 8)));
    // The datum contour's retreat is the distance between the profiles;
    // VOLUME.OUT's displacement, taken before the slopes below the datum
    // relaxed, is the report's (contours.csv below).
    EXPECT_EQ(read_back<float>(row.at("msl_retreat_landward_ft")),
              static_cast<float>(static_cast<double>(read_back<float>(row.at("msl_pre_storm_ft"))) -
                                 read_back<float>(row.at("msl_post_storm_ft"))));
    EXPECT_NEAR(read_back<float>(row.at("msl_post_storm_ft")), number_at(volume[i], 28, 10), 0.0051);
    EXPECT_NEAR(read_back<double>(row.at("volume_cy_per_ft")), number_at(volume[i], 38, 10), 0.0051);
    EXPECT_NEAR(read_back<float>(row.at("A")), number_at(avalue[i], 13, 10), 0.000051);
    top[row.at("range")] = row.at("top_contour");
  }

  // Contours by range and elevation.
  struct Contour {
    float pre, post, displacement;
    bool cut;
    int number;
  };
  std::map<std::string, std::map<int, Contour>> contours;
  for (const auto& row : records(county.read("contours.csv"), kContoursHeader)) {
    const int z = static_cast<int>(read_back<float>(row.at("elevation_ft")));
    const bool cut = row.at("cut_through") == "1";
    // A cut-through contour has no position after the storm.
    for (const char* after : {"post_storm_ft", "retreat_landward_ft", "report_retreat_landward_ft"}) {
      EXPECT_EQ(row.at(after).empty(), cut) << row.at("range") << " " << z << " " << after;
    }
    if (cut) {
      contours[row.at("range")][z] = Contour{read_back<float>(row.at("pre_storm_ft")), 0.0f, 0.0f,
                                             true, std::stoi(row.at("contour"))};
      continue;
    }
    contours[row.at("range")][z] =
        Contour{read_back<float>(row.at("pre_storm_ft")), read_back<float>(row.at("post_storm_ft")),
                -read_back<float>(row.at("report_retreat_landward_ft")), false,
                std::stoi(row.at("contour"))};
  }
  ASSERT_EQ(contours.size(), p.size());

  // Every moved contour the report lists, from the top standing one down.
  int listed = 0;
  const std::map<std::string, std::map<int, Contour>>::mapped_type* block = nullptr;
  for (const std::string& l : lines_of(county.read("COUNTY.dn1"))) {
    if (l.find("WTL=") != std::string::npos) {
      block = &contours.at(trimmed(l.substr(1, 8)));
    } else if (block && l.find(" FT. CONTOUR:  ") == 21) {
      const int z = static_cast<int>(std::lround(-number_at(l, 16, 5)));
      const Contour& c = block->at(z);
      EXPECT_FALSE(c.cut) << l;
      EXPECT_NEAR(c.post, number_at(l, 46, 9), 0.051) << l;
      EXPECT_NEAR(c.displacement, number_at(l, 72, 9), 0.051) << l;
      ++listed;
    } else if (l.find("TOTALS FOR ALL PROFILES") != std::string::npos) {
      block = nullptr;
    }
  }
  EXPECT_GT(listed, 100);

  // ERODED.DAT: the contours from the top standing one down to -20 ft, and
  // exactly those stand.
  const std::vector<std::string> eroded = lines_of(county.read("ERODED.DAT"));
  for (std::size_t i = 1; i < eroded.size();) {
    const std::string name = trimmed(eroded[i].substr(0, 8));
    SCOPED_TRACE(name);
    const int n = static_cast<int>(number_at(eroded[i + 1], 24, 3));
    const auto& by_z = contours.at(name);
    i += 3;
    ASSERT_GT(n, 0);
    for (int k = 0; k < n; ++k) {
      const std::string& l = eroded[i + static_cast<std::size_t>(k / 5)];
      const int z = static_cast<int>(std::lround(number_at(l, 15 * (k % 5) + 8, 7)));
      const Contour& c = by_z.at(z);
      EXPECT_NEAR(c.post, number_at(l, 15 * (k % 5), 7), 0.051) << z;
      EXPECT_FALSE(c.cut) << z;
      if (k == 0) {
        EXPECT_EQ(std::to_string(c.number), top.at(name));
      }
    }
    const int first = static_cast<int>(std::lround(number_at(eroded[i], 8, 7)));
    for (const auto& [z, c] : by_z) EXPECT_EQ(c.cut, z > first) << z;
    i += static_cast<std::size_t>((n + 4) / 5);
  }
}

// The tables and the plots are additions: the eight files of a run with
// both are byte for byte those of a plain run, and a plain run writes
// nothing else.
TEST(TablesRunTest, TablesAndPlotsLeaveTheEightFilesAsTheyAre) {
  ScratchCounty root;
  const fs::path plain = fs::path(root.dir()) / "plain", both = fs::path(root.dir()) / "both";
  for (const fs::path& d : {plain, both}) {
    fs::create_directories(d);
    for (const char* f : {"COUNTY.IN", "COUNTY.100", "efact5.dat"}) fs::copy_file(kExampleCounty / f, d / f);
  }
  ASSERT_EQ(run_county(plain.string()).status, 0);
  ASSERT_EQ(run_county(both.string(), RunOptions{.csv = true, .plot = true}).status, 0);
  for (const char* f : kEightOutputs) EXPECT_EQ(slurp(plain / f), slurp(both / f)) << f;
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(plain)) ++entries;
  EXPECT_EQ(entries, 3 + 8);
  for (const char* f : {"profiles.csv", "contours.csv", "plots/index.html"}) {
    EXPECT_TRUE(fs::exists(both / f)) << f;
  }
}

// Range names a spreadsheet would run as formulas, and one of an old file's
// Latin-1 bytes: the reading warns, the tables show each as text in valid
// UTF-8, every text file beside the eight is valid UTF-8, and the eight
// keep the bytes of the survey.
TEST(TablesRunTest, RangeNamesTheTablesShowAsText) {
  struct Case {
    std::string name;
    std::string cell;     // the range as a CSV reader reads profiles.csv
    std::string warning;  // after "COUNTY.IN:2: warning: profile \"NAME\": "
  };
  const std::string formula =
      "the range name starts as a spreadsheet formula does: profiles.csv and contours.csv write it "
      "behind a quote mark ('";
  const std::string formula_end = "), as text [formula-name]";
  const Case cases[] = {
      {"=1+1", "'=1+1", formula + "=1+1" + formula_end},
      {"=cmd|'/C", "'=cmd|'/C", formula + "=cmd|'/C" + formula_end},
      {"+1+2", "'+1+2", formula + "+1+2" + formula_end},
      {"@SUM(A1)", "'@SUM(A1)", formula + "@SUM(A1)" + formula_end},
      {"-R-4", "'-R-4", formula + "-R-4" + formula_end},
      {"R-4\xe9", "R-4\xc3\xa9",
       "the range name or the date holds bytes that are not UTF-8: they are read as Latin-1 "
       "(\"R-4\xc3\xa9\") in the tables, plots and map; the eight files keep the bytes "
       "as they are [latin-1]"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cell);
    ScratchCounty county;
    county.write_inputs("ABC\n" + profile_record(k.name, plain_beach()));
    const CountyOutcome outcome = run_county(county.dir(), RunOptions{.csv = true, .plot = true});
    EXPECT_EQ(outcome.status, 0);
    const std::string line = "dune-erosion: " + county.name("COUNTY.IN") + ":2: warning: profile \"" +
                             one_line(k.name) + "\": " + k.warning;
    int said = 0;
    for (const std::string& l : lines_of(outcome.messages)) said += l == line;
    EXPECT_EQ(said, 1) << outcome.messages;
    EXPECT_EQ(records(county.read("profiles.csv"), kProfilesHeader).at(0).at("range"), k.cell);
    EXPECT_EQ(records(county.read("contours.csv"), kContoursHeader).at(0).at("range"), k.cell);
    for (const auto& e : fs::recursive_directory_iterator(county.dir())) {
      const std::string file = e.path().filename().string();
      const bool beside = file.find(".csv") != std::string::npos || file.find(".json") != std::string::npos ||
                          file.find(".svg") != std::string::npos || file.find(".html") != std::string::npos;
      if (e.is_regular_file() && beside) {
        EXPECT_TRUE(is_utf8(slurp(e.path()))) << file;
      }
    }
    EXPECT_EQ(county.read("SURVEY.DAT").substr(county.read("SURVEY.DAT").find('\n') + 1, k.name.size()), k.name);
  }
}

// No cell of either table is a negative zero, in any county of the
// repository; a range name with a comma and quotes reads back as it is.
TEST(TablesRunTest, NoNegativeZeroAndQuotedNamesReadBack) {
  std::vector<fs::path> counties = {kExampleCounty};
  for (const auto& e : fs::directory_iterator(fs::path(DUNE_SOURCE_DIR) / "tests" / "golden")) {
    if (fs::exists(e.path() / "COUNTY.IN")) counties.push_back(e.path());
  }
  for (const fs::path& from : counties) {
    SCOPED_TRACE(from.filename().string());
    ScratchCounty c;
    c.write_inputs(slurp(from / "COUNTY.IN"), slurp(from / "COUNTY.100"), slurp(from / "efact5.dat"));
    ASSERT_EQ(run_county(c.dir(), RunOptions{.csv = true}).status, 0);
    for (const char* table : {"profiles.csv", "contours.csv"}) {
      for (const std::vector<std::string>& row : parse_csv(c.read(table))) {
        for (const std::string& cell : row) {
          EXPECT_FALSE(cell.starts_with("-0") && cell.find_first_not_of("-0.") == std::string::npos)
              << table << ": " << cell;
        }
      }
    }
  }
  ScratchCounty quoted;
  quoted.write_inputs("ABC\n" + profile_record("R,\"7\"", plain_beach()));
  ASSERT_EQ(run_county(quoted.dir(), RunOptions{.csv = true}).status, 0);
  EXPECT_NE(quoted.read("profiles.csv").find("\r\n1,\"R,\"\"7\"\"\","), std::string::npos);
  EXPECT_EQ(records(quoted.read("profiles.csv"), kProfilesHeader).at(0).at("range"), "R,\"7\"");
  EXPECT_EQ(records(quoted.read("contours.csv"), kContoursHeader).at(0).at("range"), "R,\"7\"");
}

// The sand balance of profiles.csv, worked out again from contours.csv
// alone as csv.md defines it, in every county of the repository: a contour
// cut through loses its width from its landward face to its pre-storm
// position, a standing one its retreat, and one that advanced lays its
// advance down; above the datum (at or above it) and below it apart.
TEST(TablesRunTest, TheSandBalanceClosesFromTheContoursTable) {
  std::vector<fs::path> counties = {kExampleCounty};
  for (const auto& e : fs::directory_iterator(fs::path(DUNE_SOURCE_DIR) / "tests" / "golden")) {
    if (fs::exists(e.path() / "COUNTY.IN")) counties.push_back(e.path());
  }
  int checked = 0;
  for (const fs::path& from : counties) {
    SCOPED_TRACE(from.filename().string());
    ScratchCounty c;
    c.write_inputs(slurp(from / "COUNTY.IN"), slurp(from / "COUNTY.100"), slurp(from / "efact5.dat"));
    ASSERT_EQ(run_county(c.dir(), RunOptions{.csv = true}).status, 0);
    struct Areas {
      double above = 0.0, below = 0.0, deposited = 0.0;  // ft² per ft
    };
    std::map<std::string, Areas> by_profile;
    for (const auto& row : records(c.read("contours.csv"), kContoursHeader)) {
      Areas& a = by_profile[row.at("profile")];
      const bool cut = row.at("cut_through") == "1";
      if (cut) {
        EXPECT_FALSE(row.at("landward_face_ft").empty()) << row.at("range");
      }
      const std::string& after = cut ? row.at("landward_face_ft") : row.at("retreat_landward_ft");
      if (after.empty()) continue;
      const double width = cut ? static_cast<double>(read_back<float>(row.at("pre_storm_ft"))) -
                                     read_back<float>(after)
                               : read_back<float>(after);
      if (width > 0.0) (read_back<float>(row.at("elevation_ft")) >= 0.0f ? a.above : a.below) += width;
      if (width < 0.0 && !cut) a.deposited -= width;
    }
    for (const auto& row : records(c.read("profiles.csv"), kProfilesHeader)) {
      SCOPED_TRACE(row.at("range"));
      if (row.at("balance_residual_cy_per_ft").empty()) continue;
      const Areas& a = by_profile.at(row.at("profile"));
      // Each width is written to single precision: a few parts in ten
      // million of the largest, summed over the contours.
      const double tolerance = 1e-4 + 1e-6 * (a.above + a.below + a.deposited);
      const double above = read_back<double>(row.at("gross_eroded_cy_per_ft"));
      const double below = read_back<double>(row.at("eroded_below_datum_cy_per_ft"));
      const double deposited = read_back<double>(row.at("deposited_cy_per_ft"));
      EXPECT_NEAR(above, a.above / 27.0, tolerance);
      EXPECT_NEAR(below, a.below / 27.0, tolerance);
      EXPECT_NEAR(deposited, a.deposited / 27.0, tolerance);
      EXPECT_NEAR(read_back<double>(row.at("balance_residual_cy_per_ft")), above + below - deposited,
                  tolerance);
      ++checked;
    }
  }
  EXPECT_GT(checked, 40);
}

// A table that cannot be created ends the run with its name.
TEST(TablesRunTest, ATableThatCannotBeCreatedEndsTheRun) {
  ScratchCounty county;
  county.write_example_inputs();
  fs::create_directories(fs::path(county.dir()) / "contours.csv");
  const CountyOutcome outcome = run_county(county.dir(), RunOptions{.csv = true, .plot = false});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(without_warnings(outcome.messages),
            "dune-erosion: " + county.name("contours.csv") + ": cannot create: Is a directory" +
                county.partial_note() + "\n");
}

}  // namespace
}  // namespace dune::testing
