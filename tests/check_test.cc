// Checking a county without running it.
#include "driver/check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

// Ends every line with a newline, the last one too, so that a profile record can be appended
// straight after the result, as the bad-field test below does.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The parameter file with K on its line 4.
std::string parameters_with_K(const char* K) {
  std::vector<std::string> lines = lines_of(parameter_file());
  lines[3] = std::string("K                   ") + K;
  return joined(lines);
}
// A response fast enough for the legacy placement: no warning about K.
const std::string kFastParameters = parameters_with_K("    0.5000");

TEST(CheckTest, ValidCountyPassesAndNothingIsWritten) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-3", plain_beach()) + profile_record("R-12", plain_beach()),
                 kFastParameters);
  const CountyOutcome o = check_county(c.dir());
  EXPECT_EQ(o.status, 0);
  // An empty text rules out warnings as well as errors, which is why this county takes the
  // parameters with the fast K.
  EXPECT_EQ(o.messages, "");
  EXPECT_EQ(o.profiles, 2.0);
  for (const char* f : {"COUNTY.dn1", "SURVEY.DAT", "t.out", "fort.2"}) EXPECT_FALSE(c.exists(f)) << f;
}

TEST(CheckTest, EveryMissingFileIsReported) {
  ScratchCounty c;
  // Only the parameter file is written, so the check has to go on past the first file it cannot
  // open to name the second.
  c.write("COUNTY.100", kFastParameters);
  const CountyOutcome o = check_county(c.dir());
  EXPECT_EQ(o.status, 1);
  // The whole text is compared, so the order of the two messages counts too.
  EXPECT_EQ(o.messages,
            "dune-erosion: " + c.name("COUNTY.IN") + ": cannot open: No such file or directory\n" +
                "dune-erosion: " + c.name("efact5.dat") + ": cannot open: No such file or directory\n");
}

TEST(CheckTest, EveryBadFieldIsReportedNotOnlyTheFirst) {
  ScratchCounty c;
  std::vector<std::string> parameters = lines_of(parameter_file());
  // Two kinds of fault on neighbouring lines: this one is not a number at all, while the zero on
  // the next line reads well and is refused for its value.
  parameters[3] = "K                        0.1x0";       // line 4
  parameters[4] = "XMD                     0.0000";       // line 5
  std::string survey = "ABC\n" + profile_record("R-3", plain_beach());
  std::vector<std::string> lines = lines_of(survey);
  // Offset 15 is column 16. Each replacement is as wide as the 7 columns it covers, so the later
  // fields of the line stay in their places and only the damaged one is reported.
  lines[4].replace(15, 7, "   1?.0");                     // line 5, second point's distance
  lines[5].replace(8, 7, "  -x.00");                      // line 6, first point's elevation
  // R-4 reads without fault but drops 210 ft, from 150 to -60, which makes 211 contours where 200
  // are allowed. R-5 is sound and stands after it: the count of 3 profiles below shows that the
  // check reads on past a bad profile.
  survey = joined(lines) + profile_record("R-4", {{0, 150}, {1000, -60}}) +
           profile_record("R-5", plain_beach());
  // The first line gives the count of rows. The first row is bad in its second field and the
  // second row in its first, so both columns of the table are tried.
  c.write_inputs(survey, joined(parameters), "   2\n       5.0      1.5z\n      1o.0      2.00\n");
  const CountyOutcome o = check_county(c.dir());
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.profiles, 3.0);
  const std::string in = c.name("COUNTY.IN"), par = c.name("COUNTY.100"), ef = c.name("efact5.dat");
  // Messages are expected file by file, and by line number within each file; the warning about
  // R-4's height therefore follows the error on its header line, though both come from the same
  // point.
  EXPECT_EQ(o.messages,
            "dune-erosion: " + ef + ":2: columns 11-20: \"1.5z\" is not a number (F10.2: a number in its 10 columns with a decimal point, e.g. 8.00)\n"
            "dune-erosion: " + ef + ":3: columns 1-10: \"1o.0\" is not a number (F10.0: a number in its 10 columns, e.g. 10.0)\n"
            "dune-erosion: " + par + ":4: columns 21-30: \"0.1x0\" is not a number (F10.4: a number in its 10 columns with a decimal point, e.g. 8.0000)\n"
            "dune-erosion: " + par + ":5: columns 21-30: the beach-face slope XMD must not be 0\n"
            "dune-erosion: " + in + ":5: columns 16-22: \"1?.0\" is not a number (F7.1: a number in its 7 columns with a decimal point, e.g. 8.0)\n"
            "dune-erosion: " + in + ":6: columns 9-15: \"-x.00\" is not a number (F7.2: a number in its 7 columns with a decimal point, e.g. 8.00)\n"
            "dune-erosion: " + in + ":8: profile \"R-4\": the count of seaward contours must be at "
            "most 200, found 211 from point 1 (line 11): elevation 150.00 ft, down to the -60.00 ft "
            "of point 2: check the two elevations\n"
            "dune-erosion: " + in + ":11: warning: profile \"R-4\": point 1 (columns 9-15) is 150.00 "
            "ft, far above any dune a storm reaches (60 ft) [elevation]\n");
}

// The parameter file with SURGE values for ranges 1 to `n` only.
std::string surge_values(int n) {
  // SURGE values stand ten to a line at indices 13 to 32, so n rounded up to whole lines is kept
  // and the rest erased. For n = 20, (20 + 9) / 10 = 2 lines stay, indices 13 and 14, and 15 to 32
  // go. n must not exceed 200, or the erased range would start after its end.
  std::vector<std::string> lines = lines_of(kFastParameters);
  char count[64];
  std::snprintf(count, sizeof count, "%-20s%10d", "NSURGE", n);
  lines[10] = count;
  lines.erase(lines.begin() + 13 + (n + 9) / 10, lines.begin() + 33);
  return joined(lines);
}

TEST(CheckTest, SuspiciousSurveysAreWarnedAbout) {
  struct Case {
    std::string survey;  // after the county-code line
    // Each entry begins with its line number, since the loop below puts the file name and a colon
    // before it.
    std::vector<std::string> messages;  // each after "FILE:"
    int status = 0;                     // warnings alone leave 0
    std::string parameters = kFastParameters;
  };
  std::string extra_line = profile_record("R-3", {{0, 6}, {50, 12}, {100, 2}, {300, -21}, {400, -15}});
  // Five points fill one coordinate line, so these two stand on a line the count does not cover.
  // Read as a header, its columns 19-30 begin inside "600.0", which gives the "00.0  -17.00" in
  // the expected message.
  extra_line += "  500.0  -16.00  600.0  -17.00\n";
  std::string long_line = profile_record("R-3", {{0, 6}, {50, 12}, {100, 2}, {300, -21}, {400, -15}});
  // The longer pattern finds the count field rather than some other 5; the new count is equally
  // wide, so the columns after it do not move.
  long_line.replace(long_line.find("  5  5  7  9"), 3, "  4");  // count 4, five points present
  const Case cases[] = {
      {profile_record("R-3", {{0, 6}, {50, 12}, {40, 2}, {300, -21}}),
       {"5: warning: profile \"R-3\": the distance decreases from 50.0 to 40.0 ft at point 3 [distance-order]"}},
      {extra_line,
       {"3: warning: profile \"R-3\": columns 25-27: the count of 5 points takes 1 coordinate line, "
        "but 2 follow (lines 5-6): line 6 is read as the next profile's header; count every point "
        "the lines hold [points-beyond-count]",
        "6: warning: columns 19-30: \"00.0  -17.00\" is not a number (F12.3: a number in its 12 columns with a decimal point, e.g. 8.000): not a profile "
        "header, so the survey ends here after 1 profile; this line is not read [survey-end]"}},
      {long_line, {"5: warning: profile \"R-3\": the line holds more points than the count of 4 says [extra-points]"}},
      {profile_record("R-250", plain_beach()),
       {"2: warning: profile \"R-250\": range number 250 lies outside every range group: the "
        "profile gets no storm [no-group]",
        "2: warning: profile \"R-250\": range number 250 has no SURGE value: its peak storm tide is 0 [no-surge]"}},
      {profile_record("R-30", plain_beach()),
       {"2: warning: profile \"R-30\": range number 30 has no SURGE value: its peak storm tide is 0 [no-surge]"},
       0,
       surge_values(20)},
      {profile_record("R-3", plain_beach()) + "\n  \n", {}},
      {profile_record("R-3", plain_beach()) + "\n" + profile_record("R-4", plain_beach()),
       {"8: warning: a blank line where a profile's first header line should stand: it is read "
        "as a profile without a name, and the lines after it as its headers, out of step: delete the "
        "blank line [blank-header]",
        "9: columns 25-27: \"23.\" is not an integer (I3: a whole number in its 3 columns, e.g. 12)",
        "12: warning: columns 19-30: \"40.0   14.00\" is not a number (F12.3: a number in its 12 columns with a decimal point, e.g. 8.000): not a profile "
        "header, so the survey ends here after 2 profiles; this line and the 2 after it that hold "
        "more than blanks are not read [survey-end]"},
       1},
      {profile_record("R-3", plain_beach()) + profile_record("R-3", plain_beach()),
       {"8: warning: profile \"R-3\": the range name also names the profile at line 2 [duplicate-range]"}},
  };
  // A fresh directory for each case keeps one survey's files from reaching the next.
  for (const Case& k : cases) {
    ScratchCounty c;
    c.write_inputs("ABC\n" + k.survey, k.parameters);
    const CountyOutcome o = check_county(c.dir());
    std::string expected;
    // A case without messages expects an empty text, so an unforeseen warning fails it.
    for (const std::string& m : k.messages) expected += "dune-erosion: " + c.name("COUNTY.IN") + ":" + m + "\n";
    EXPECT_EQ(o.status, k.status) << expected;
    EXPECT_EQ(o.messages, expected);
  }
}

// A slow response is warned about on the line of K, with its RFAC, for the
// placement a run would use.
TEST(CheckTest, SlowResponseIsWarnedAboutForTheLegacyPlacement) {
  struct Case {
    const char* K;
    PlacementRule placement;
    const char* rfac;  // in the warning; nullptr: no warning
  };
  // The figures fit a DT of 1: K = 0.1 gives 1 - exp(-0.1) = 0.0952 and is warned about, while K =
  // 0.1054 gives 0.10004 and is not. The last case thus holds the limit from above, and the third
  // shows that the same K passes under the other placement.
  const Case cases[] = {
      {"    0.1000", PlacementRule::Legacy, "0.095"},
      {"    0.0500", PlacementRule::Legacy, "0.049"},
      {"    0.1000", PlacementRule::Conserving, nullptr},
      {"    0.1054", PlacementRule::Legacy, nullptr},  // RFAC 0.1000
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.K);
    ScratchCounty c;
    c.write_inputs("ABC\n" + profile_record("R-3", plain_beach()), parameters_with_K(k.K));
    const CountyOutcome o = check_county(c.dir(), RunOptions{.placement = k.placement});
    EXPECT_EQ(o.status, 0);
    if (!k.rfac) {
      EXPECT_EQ(o.messages, "");
      continue;
    }
    const std::string at = "dune-erosion: " + c.name("COUNTY.100") + ":4: warning: ";
    // Searching backwards from position 0 can match only at the very start, so this asks that the
    // messages begin with the file and line of K.
    EXPECT_EQ(o.messages.rfind(at, 0), 0u) << o.messages;
    EXPECT_NE(o.messages.find(std::string("RFAC = 1 - exp(-K*DT) = ") + k.rfac),
              std::string::npos) << o.messages;
    EXPECT_NE(o.messages.find("--placement=conserving"), std::string::npos);
    // One newline means one message: the warning is neither repeated nor joined by another.
    EXPECT_EQ(std::count(o.messages.begin(), o.messages.end(), '\n'), 1);
  }
}

}  // namespace
}  // namespace dune::testing
