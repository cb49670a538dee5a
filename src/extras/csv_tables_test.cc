// profiles.csv and contours.csv: exact values and quoting on a hand-made
// grid, and a failed write named.
#include "extras/csv_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "records/error.h"
#include "tests/csv_reader.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

// Two profiles on a grid set by hand: values that a short decimal form
// would change, a name that must be quoted, a dune cut through at its top
// contour, and a second profile wholly above the datum.
TEST(CsvTablesTest, EveryValueReadsBackExactlyAndNamesAreQuoted) {
  ScratchCounty dir;
  const std::string profiles_path = dir.name("profiles.csv");
  const std::string contours_path = dir.name("contours.csv");
  auto survey = std::make_unique<SurveyedProfile>();
  auto g = std::make_unique<WorkingGrid>();
  StormSeries series;
  SedimentBalance balance;
  StormParameters par;
  RunTotals totals;
  CsvTables tables(profiles_path, contours_path);

  survey->header.RNG = "R,\"7    ";
  series.IRNG = 7;
  series.WTL = 0.1;  // a double, not a float widened
  g->IDUNE = 1;
  g->NELM = 3;
  const float HA[] = {-1.0f, -0.0f, 1.0f};
  const float XPRE[] = {0.1f, 100.3f, 1e-7f};
  const float XA[] = {-12.345678f, 123456.79f, 3.4028235e38f};
  const float DIST[] = {-12.445678f, 123356.49f, -0.0f};
  for (int J = 1; J <= 3; ++J) {
    g->HA(J) = HA[J - 1];
    g->XPRE(J) = XPRE[J - 1];
    g->XA(J) = XA[J - 1];
    g->DIST(J) = DIST[J - 1];
  }
  tables.profile(ProfileResult{*survey, *g, series, balance, 0.1f, 1.0 / 3.0, 2});

  survey->header.RNG = "DUNE 8  ";
  series.IRNG = 8;
  g->NELM = 1;  // its only contour at +1 ft
  tables.profile(ProfileResult{*survey, *g, series, balance, 0.2f, 0.0, 1,
                               PlacementRule::Conserving});
  tables.finish(RunResult{par, totals});

  const auto p = records(dir.read("profiles.csv"), kProfilesHeader);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].at("profile"), "1");
  EXPECT_EQ(p[0].at("range"), "R,\"7");
  EXPECT_EQ(p[0].at("range_number"), "7");
  EXPECT_EQ(read_back<float>(p[0].at("A")), 0.1f);
  EXPECT_EQ(read_back<double>(p[0].at("storm_tide_ft")), 0.1);
  EXPECT_EQ(p[0].at("dune_elevation_ft"), "1");
  EXPECT_EQ(read_back<double>(p[0].at("volume_cy_per_ft")), 1.0 / 3.0);
  EXPECT_EQ(p[0].at("top_contour"), "2");
  EXPECT_EQ(p[0].at("top_elevation_ft"), "0");
  EXPECT_EQ(read_back<float>(p[0].at("msl_pre_storm_ft")), 100.3f);
  EXPECT_EQ(read_back<float>(p[0].at("msl_post_storm_ft")), 123456.79f);
  EXPECT_EQ(read_back<float>(p[0].at("msl_displacement_ft")), 123356.49f);
  EXPECT_EQ(p[1].at("range"), "DUNE 8");
  EXPECT_EQ(p[1].at("top_elevation_ft"), "1");
  EXPECT_EQ(p[0].at("placement"), "legacy");
  EXPECT_EQ(p[1].at("placement"), "conserving");
  for (const char* none : {"msl_pre_storm_ft", "msl_post_storm_ft", "msl_displacement_ft"}) {
    EXPECT_EQ(p[1].at(none), "") << none;
  }
  EXPECT_NE(dir.read("profiles.csv").find("\"R,\"\"7\""), std::string::npos);

  const auto c = records(dir.read("contours.csv"), kContoursHeader);
  ASSERT_EQ(c.size(), 4u);
  for (int J = 1; J <= 3; ++J) {
    SCOPED_TRACE(J);
    const auto& row = c[static_cast<std::size_t>(J - 1)];
    EXPECT_EQ(row.at("range"), "R,\"7");
    EXPECT_EQ(row.at("contour"), std::to_string(J));
    EXPECT_EQ(read_back<float>(row.at("elevation_ft")), -HA[J - 1]);
    EXPECT_EQ(read_back<float>(row.at("pre_storm_ft")), XPRE[J - 1]);
    EXPECT_EQ(read_back<float>(row.at("post_storm_ft")), XA[J - 1]);
    EXPECT_EQ(read_back<float>(row.at("displacement_ft")), DIST[J - 1]);
    EXPECT_EQ(row.at("cut_through"), J < 2 ? "1" : "0");
  }
  EXPECT_EQ(c[1].at("elevation_ft"), "0");  // the datum contour, not "-0"
  EXPECT_EQ(c[3].at("profile"), "2");
  EXPECT_EQ(c[3].at("cut_through"), "0");
}

// A failure to write is an error naming the file, never silent.
TEST(CsvTablesTest, WriteFailuresNameTheFile) {
  {
    OutputFile full("/dev/full", "FULL.csv");
    full.write("a,b\r\n");
    try {
      full.close();
      ADD_FAILURE() << "no error from a full device";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "FULL.csv: No space left on device");
    }
  }
}

}  // namespace
}  // namespace dune::testing
