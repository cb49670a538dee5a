// What --summary, profiles.csv and the page count of the flags agree: each
// flag's count is the number of rows of profiles.csv that carry it, in a
// county whose dunes are cut through and in one where none is.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/batch.h"
#include "driver/command_line.h"
#include "tests/csv_reader.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

// Two profiles behind a dune 25 ft high and 300 ft wide: the storm of the
// example county cuts neither through.
std::string high_dunes() {
  const std::vector<Point> dune = {{0, 25.0},    {300, 25.0},  {400, 20.0},   {500, 9.0},
                                   {560, 6.5},   {620, 5.0},   {680, 2.0},    {740, 0.0},
                                   {860, -5.0},  {1160, -12.0}, {1660, -18.0}, {2460, -25.0}};
  return "ABC\n" + profile_record("R-1", dune) + profile_record("R-2", dune);
}

TEST(SummaryRunTest, FlagCountsAreTheRowsThatCarryEachFlag) {
  // --summary's words, profiles.csv's column and the page's name of each flag.
  struct Flag {
    const char* summary;
    const char* column;
    const char* page;
  };
  const Flag flags[] = {
      {"overtopped", "overtopped", "overtopped"},
      {"cut through", "cut_through", "cut through"},
      {"eroded to the landward end of the survey", "erosion_at_survey_end",
       "eroded to the landward end of the survey"},
      {"surveyed above -20 ft only", "shallow_survey", "surveyed above \u221220 ft only"},
      {"without a storm", "no_storm", "no storm"},
      {"with a NaN or negative volume", "volume_invalid", "volume NaN or negative"},
  };
  ScratchCounty example, high;
  example.write_example_inputs();
  high.write_inputs(high_dunes(), slurp(kExampleCounty / "COUNTY.100"), slurp(kExampleCounty / "efact5.dat"));
  for (const ScratchCounty* c : {&example, &high}) {
    SCOPED_TRACE(c->dir());
    const CommandLine line = read_command_line({"--summary", "--csv", "--plot", c->dir()}, 1);
    std::ostringstream out, err;
    ASSERT_EQ(run_counties(line.dirs, line.options, out, err), 0) << err.str();
    const auto rows = records(c->read("profiles.csv"), kProfilesHeader);
    const std::string page = c->read("plots/index.html");
    long cut = -1;
    for (const Flag& f : flags) {
      long carried = 0;
      for (const auto& row : rows) carried += row.at(f.column) == "1";
      // Built by appending: g++ 12 gives a false -Wrestrict for "literal" + std::string&&.
      std::string counted = " ";
      counted.append(std::to_string(carried)).append(" ").append(f.summary);
      EXPECT_NE(out.str().find(counted), std::string::npos) << f.summary << ": " << out.str();
      std::string row = "<tr><th>";
      row.append(f.page).append("</th><td>").append(std::to_string(carried)).append("</td></tr>");
      EXPECT_NE(page.find(row), std::string::npos) << f.page;
      if (std::string(f.column) == "cut_through") cut = carried;
    }
    EXPECT_EQ(cut == 0, c == &high) << cut;
  }
}

}  // namespace
}  // namespace dune::testing
