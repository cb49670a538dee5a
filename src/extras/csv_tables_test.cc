// profiles.csv and contours.csv: exact values and quoting on a hand-made
// grid, and a failed write named.
#include "extras/csv_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "records/error.h"
#include "tests/csv_reader.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

// Two profiles on a grid set by hand: values that a longer decimal form
// would show with digits the run does not carry, a name that must be
// quoted, a dune cut through at its top contour, and a second profile wholly
// above the datum.
TEST(CsvTablesTest, EveryValueReadsBackAtTheRunsPrecisionAndNamesAreQuoted) {
  ScratchCounty dir;
  auto survey = std::make_unique<SurveyedProfile>();
  auto g = std::make_unique<WorkingGrid>();
  auto par = std::make_unique<StormParameters>();
  auto factors = std::make_unique<ErosionFactorTable>();
  StormSeries series;
  SedimentBalance balance;
  RunTotals totals;
  CsvTables tables(dir.name("profiles.csv"), dir.name("contours.csv"));

  survey->header.RNG = "R,\"7    ";
  survey->header.text2 = "06/2024 ";
  series.IRNG = 7;
  series.WTL = static_cast<double>(10.2f);  // a double formed from single-precision inputs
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
  ProfileFigures f;
  f.crest_ft = 1.25;
  f.survey_start_ft = -50.0;
  f.survey_low_ft = -12.4;
  f.limit = ErosionLimit{true, 1.0 / 3.0, 1.0, 1};
  f.gross_eroded_cy_per_ft = 2.0 / 3.0;
  f.eroded_below_cy_per_ft = 0.25;
  f.deposited_cy_per_ft = 0.0;
  f.residual_cy_per_ft = 2.0 / 3.0 + 0.25;
  f.plus8 = Retreat{};
  f.crest = Retreat{Retreat::Kind::CutThrough, 0.0};
  f.msl = Retreat{Retreat::Kind::Moved, -123356.49};
  f.flags.overtopped = true;
  f.flags.cut_through_down_to = 1;
  f.flags.cut_through_down_to_ft = 1.0;
  f.flags.shallow_survey = true;
  tables.profile(ProfileResult{*survey, *g, series, balance, 0.1f, 1.0 / 3.0, 2, *par, f});

  survey->header.RNG = "DUNE 8  ";
  series.IRNG = 8;
  g->NELM = 1;  // its only contour at +1 ft
  const ProfileFigures none;
  tables.profile(ProfileResult{*survey, *g, series, balance, 0.2f, 0.0, 1, *par, none,
                               PlacementRule::Conserving});
  tables.finish(RunResult{*par, totals, *factors});

  const auto p = records(dir.read("profiles.csv"), kProfilesHeader);
  ASSERT_EQ(p.size(), 2u);
  const std::map<std::string, std::string> first = {
      {"profile", "1"},
      {"range", "R,\"7"},
      {"range_number", "7"},
      {"survey_date", "06/2024"},
      {"A", "0.1"},
      {"storm_tide_ft", "10.2"},
      {"dune_elevation_ft", "1"},
      {"crest_ft", "1.25"},
      {"volume_cy_per_ft", "0.33333334"},
      {"gross_eroded_cy_per_ft", "0.6666667"},
      {"eroded_below_datum_cy_per_ft", "0.25"},
      {"deposited_cy_per_ft", "0"},
      {"balance_residual_cy_per_ft", "0.9166667"},
      {"erosion_limit_ft", "0.33333334"},
      {"erosion_limit_elevation_ft", "1"},
      {"plus8_retreat_landward_ft", ""},
      {"crest_retreat_landward_ft", ""},
      {"msl_retreat_landward_ft", "-123356.49"},
      {"top_contour", "2"},
      {"top_elevation_ft", "0"},
      {"msl_pre_storm_ft", "100.3"},
      {"msl_post_storm_ft", "123456.79"},
      {"survey_start_ft", "-50"},
      {"survey_low_ft", "-12.4"},
      {"overtopped", "1"},
      {"cut_through", "1"},
      {"cut_through_down_to_ft", "1"},
      {"erosion_at_survey_end", "0"},
      {"shallow_survey", "1"},
      {"no_storm", "0"},
      {"moved_without_storm", "0"},
      {"volume_invalid", "0"},
      {"placement", "legacy"},
  };
  EXPECT_EQ(p[0], first);
  EXPECT_EQ(p[1].at("range"), "DUNE 8");
  EXPECT_EQ(p[1].at("top_elevation_ft"), "1");
  EXPECT_EQ(p[1].at("cut_through"), "0");
  EXPECT_EQ(p[1].at("placement"), "conserving");
  for (const char* empty : {"msl_pre_storm_ft", "msl_post_storm_ft", "msl_retreat_landward_ft",
                            "erosion_limit_ft", "cut_through_down_to_ft"}) {
    EXPECT_EQ(p[1].at(empty), "") << empty;
  }
  EXPECT_NE(dir.read("profiles.csv").find("\"R,\"\"7\""), std::string::npos);

  // The cut-through contour has no position after the storm; the others
  // retreat by their pre-storm minus post-storm position, and the report's
  // distance eroded is given with its sign turned.
  const auto c = records(dir.read("contours.csv"), kContoursHeader);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].at("elevation_ft"), "1");
  EXPECT_EQ(c[0].at("pre_storm_ft"), "0.1");
  for (const char* empty : {"post_storm_ft", "retreat_landward_ft", "report_retreat_landward_ft"}) {
    EXPECT_EQ(c[0].at(empty), "") << empty;
  }
  EXPECT_EQ(c[0].at("cut_through"), "1");
  EXPECT_EQ(c[1].at("elevation_ft"), "0");  // the datum contour, not "-0"
  EXPECT_EQ(c[1].at("post_storm_ft"), "123456.79");
  EXPECT_EQ(c[1].at("retreat_landward_ft"), "-123356.49");
  EXPECT_EQ(c[1].at("report_retreat_landward_ft"), "-123356.49");
  EXPECT_EQ(c[2].at("retreat_landward_ft"), "-3.4028235e+38");
  EXPECT_EQ(c[2].at("report_retreat_landward_ft"), "0");  // not "-0"
  for (int J = 1; J <= 3; ++J) {
    EXPECT_EQ(c[static_cast<std::size_t>(J - 1)].at("range"), "R,\"7");
    EXPECT_EQ(c[static_cast<std::size_t>(J - 1)].at("contour"), std::to_string(J));
  }
  EXPECT_EQ(c[3].at("profile"), "2");
  EXPECT_EQ(c[3].at("cut_through"), "0");
}

// A text cell a spreadsheet would run as a formula is shown as text; every
// cell is valid UTF-8, a Latin-1 byte read as its letter.
TEST(CsvTablesTest, TextCellsASpreadsheetOpensSafely) {
  struct Case {
    std::string text;
    std::string cell;
  };
  const Case cases[] = {
      {"R-4", "R-4"},
      {"=1+1", "\"'=1+1\""},
      {"=cmd|'/C", "\"'=cmd|'/C\""},
      {"+1+2", "\"'+1+2\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\t=1", "\"'\t=1\""},
      {"\r=1", "\"'\r=1\""},
      {"=\"x\",1", "\"'=\"\"x\"\",1\""},
      {"R=1", "R=1"},                         // only the first character counts
      {"R,7", "\"R,7\""},
      {"R-4\xe9", "R-4\xc3\xa9"},             // Latin-1
      {"R-4\xc3\xa9", "R-4\xc3\xa9"},         // UTF-8 as it is
      // No control sequence for a terminal that shows the file: ESC, BEL,
      // DEL and C1 (in UTF-8 or of Latin-1) as U+FFFD.
      {"R\x1b]0;X\x07", "R\xef\xbf\xbd]0;X\xef\xbf\xbd"},
      {"R\x7f\x9b\xc2\x9b", "R\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"R\t7", "R\t7"},
  };
  for (const Case& k : cases) EXPECT_EQ(csv_field(k.text), k.cell) << k.text;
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
