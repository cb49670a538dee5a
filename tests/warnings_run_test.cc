// The warnings of a run as a user reads them: a kind that repeats shown
// three times per file, at its lines, then counted on the line of the last
// shown; --strict failing a county on a single warning, with the count in
// the singular, and passing one without.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/batch.h"
#include "driver/command_line.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

// A beach whose fourth point lies landward of the third: one warning.
std::vector<Point> decreasing_beach() {
  std::vector<Point> p = plain_beach();
  p[3].first = 60.0;
  return p;
}

// `warned` profiles that warn, then one that does not.
std::string survey_of(int warned) {
  std::string s = "ABC\n";
  for (int i = 1; i <= warned; ++i) s += profile_record("R-" + std::to_string(i), decreasing_beach());
  return s + profile_record("R-" + std::to_string(warned + 1), plain_beach());
}

struct Call {
  int status;
  std::string err;
};

Call run_program(const std::vector<std::string>& args) {
  const CommandLine c = read_command_line(args, 1);
  std::ostringstream out, err;
  const int status = run_counties(c.dirs, c.options, out, err);
  return {status, err.str()};
}

// The warning of profile k, which stands on lines 6k - 5 to 6k of the survey.
std::string decreasing(const ScratchCounty& c, int k) {
  return "dune-erosion: " + c.name("COUNTY.IN") + ":" + std::to_string(6 * k - 1) + ": warning: profile \"R-" +
         std::to_string(k) + "\": the distance decreases from 70.0 to 60.0 ft at point 4 [distance-order]\n";
}

TEST(WarningsRunTest, AKindShownThreeTimesThenCountedAtTheLastShown) {
  for (const int warned : {1, 3, 4, 6}) {
    SCOPED_TRACE(warned);
    ScratchCounty c;
    c.write_inputs(survey_of(warned), slurp(kExampleCounty / "COUNTY.100"), slurp(kExampleCounty / "efact5.dat"));
    const Call call = run_program({c.dir()});
    EXPECT_EQ(call.status, 0);
    std::string expected;
    for (int k = 1; k <= std::min(warned, 3); ++k) expected += decreasing(c, k);
    if (warned > 3) {
      expected += "dune-erosion: " + c.name("COUNTY.IN") + ":17: warning: and " + std::to_string(warned - 3) +
                  " more profiles whose distances decrease [distance-order]\n";
    }
    EXPECT_EQ(call.err, expected);
  }
}

TEST(WarningsRunTest, StrictFailsACountyOnOneWarningAndPassesOneWithout) {
  ScratchCounty warned, clean;
  warned.write_inputs(survey_of(1), slurp(kExampleCounty / "COUNTY.100"), slurp(kExampleCounty / "efact5.dat"));
  clean.write_inputs(survey_of(0), slurp(kExampleCounty / "COUNTY.100"), slurp(kExampleCounty / "efact5.dat"));
  const Call one = run_program({"--strict", warned.dir()});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.err, decreasing(warned, 1) + "dune-erosion: " + warned.dir() +
                         ": 1 warning, and --strict fails a county with warnings\n");
  EXPECT_NE(warned.read("COUNTY.dn1").find("TOTALS FOR ALL PROFILES"), std::string::npos);
  const Call none = run_program({"--strict", clean.dir()});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.err, "");
}

}  // namespace
}  // namespace dune::testing
