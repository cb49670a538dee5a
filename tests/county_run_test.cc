// Whole runs on small counties: what each file holds, how a run ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

// Each test writes input files into a scratch folder, runs the whole erosion program there and
// compares the status, the messages and the output files with what is expected. The failing runs
// also fix the order of the steps, because the .partial files show how far a run came. Inputs are
// opened first, then seven outputs are created empty and the factor table is read. The titles give
// t.out its heading, the coefficients give fort.2 its first line, and the tables follow. The
// report and survey headings are written last, before the survey is read profile by profile.
const std::string kHeading =
    "\n\n" + std::string(34, ' ') + "TEST COUNTY              \n" + std::string(25, ' ') +
    "SIMULATED DUNE EROSION - DEAN-S MODEL\n" + std::string(25, ' ') +
    "      100 YEAR STORM TIDE USED\n"
    "\n"
    " NOTE: -XMD/SLOPE= 0.08  K VALUE =  0.100  A VALUE = VARIABLE\n"
    "       -ALL PROFILES CONTAIN OFFSHORE DATA.\n"
    "       -ALL VOLUME CHANGES ARE CALCULATED FROM THE\n"
    "        HIGHEST CONTOUR DOWN TO THE MSL CONTOUR.\n"
    "       -EROSION MULTIPLIED BY A VARIABLE FACTOR \n"
    "\n";
// Written once the titles of the parameter file are read, so t.out.partial holds it even when a
// later line of that file is refused.
const std::string kToutHeading =
    " TEST COUNTY              \n range   ssurge dune   cont.lev.  ero_mon   eros.dist\n";

// Builds a survey of one county-code line and the given number of profiles, named R-1, R-2 and so
// on. The first argument of plain_beach cycles through 13, 14, 15 and 12 and the second grows by
// 5, so neighbouring profiles differ.
std::string survey_of(int profiles) {
  std::string s = "XYZ county code line, longer than three columns\n";
  for (int i = 1; i <= profiles; ++i) {
    s += profile_record("R-" + std::to_string(i), plain_beach(12.0 + i % 4, 5.0 * i));
  }
  return s;
}

// Counts occurrences that may overlap, because the search resumes one character after the last
// match. In "\n \n \n" the separator "\n \n" is found twice, the middle line feed serving both;
// skipping the whole match would find it once.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// For every profile block of the report, the number of empty lines before
// its header line.
std::vector<int> empty_lines_before_blocks(const std::string& report) {
  std::vector<int> gaps;
  int empty = 0;
  for (const std::string& line : lines_of(report)) {
    // A line holding a single blank is not empty here: it resets the count like a line of text.
    if (line.empty()) {
      ++empty;
      continue;
    }
    // The count is taken before the reset below, so it covers just the unbroken run of empty lines
    // directly above the header line.
    if (line.find("WTL=") != std::string::npos) gaps.push_back(empty);
    empty = 0;
  }
  return gaps;
}

// A survey that yields no profile is an error: a report without results is
// no result, and the earlier one is kept.
TEST(CountyRunTest, CountyCodeLineOnly) {
  ScratchCounty c;
  c.write_inputs("ABC\n");
  // An earlier report has to be there first, so that the test can tell a kept file from one that
  // was never written.
  c.write("COUNTY.dn1", "an earlier report\n");
  ASSERT_EQ(c.run(), 1);
  EXPECT_EQ(c.err(), "dune-erosion: " + c.name("COUNTY.IN") +
                         ":1: the survey yields no profile: line 1 was taken as the county-code "
                         "line; the file holds no line after it; the earlier results are kept" +
                         c.partial_note() + "\n");
  EXPECT_EQ(c.read("COUNTY.dn1"), "an earlier report\n");
  // The headings are written before the survey turns out to hold no profile, so the partial files
  // hold these and nothing more.
  EXPECT_EQ(c.read("COUNTY.dn1.partial"), kHeading);
  EXPECT_EQ(c.read("SURVEY.DAT.partial"), "INITIAL SURVEY DATA\n");
  EXPECT_EQ(c.read("t.out.partial"), kToutHeading);
  EXPECT_EQ(c.read("fort.2.partial"), " 8.000000\n");
}

TEST(CountyRunTest, TotalsOnlyWithTwoOrMoreProfiles) {
  struct Case {
    int profiles;
    bool totals;
  };
  // One profile gets no totals and two is the smallest number that does; three shows that the
  // totals still come once and not per profile.
  for (const Case k : {Case{1, false}, Case{2, true}, Case{3, true}}) {
    ScratchCounty c;
    c.write_inputs(survey_of(k.profiles));
    ASSERT_EQ(c.run(), 0) << c.err();
    const std::string report = c.read("COUNTY.dn1");
    EXPECT_EQ(count(report, "TOTALS FOR ALL PROFILES"), k.totals ? 1 : 0) << k.profiles;
    EXPECT_EQ(count(report, "VOLUME ERODED:"), k.profiles);
    // A separator after each profile, and one more after the totals.
    const std::string tout = c.read("t.out");
    const std::vector<std::string> lines = lines_of(tout);
    // One profile gives 1 separator, two give 2 + 1 = 3, and three give 3 + 1 = 4.
    EXPECT_EQ(count(tout, "\n \n"), k.profiles + (k.totals ? 1 : 0)) << k.profiles;
    EXPECT_EQ(lines.back(), " ");
    // VOLUME.OUT and AVALUE.OUT have no heading and no totals line, so their line count equals the
    // number of profiles.
    EXPECT_EQ(lines_of(c.read("VOLUME.OUT")).size(), static_cast<std::size_t>(k.profiles));
    EXPECT_EQ(lines_of(c.read("AVALUE.OUT")).size(), static_cast<std::size_t>(k.profiles));
    EXPECT_EQ(count(c.read("fort.2"), "Erosion: (efact=1)"), k.profiles);
  }
}

TEST(CountyRunTest, TwelveProfilesHaveSpacingBeforeThe5thAnd10th) {
  ScratchCounty c;
  c.write_inputs(survey_of(12));
  ASSERT_EQ(c.run(), 0) << c.err();
  const std::vector<int> gaps = empty_lines_before_blocks(c.read("COUNTY.dn1"));
  // This must stop the test on a mismatch, as the loop below indexes gaps up to element 11.
  ASSERT_EQ(gaps.size(), 12u);
  // Profile 1 is left out because the report heading ends in an empty line of its own, which would
  // add to the count of the first block.
  for (int i = 2; i <= 12; ++i) {
    // Two empty lines open every block; the volume line of the previous
    // block stands right before them.
    EXPECT_EQ(gaps[i - 1], i == 5 || i == 10 ? 3 : 2) << "profile " << i;
  }
}

TEST(CountyRunTest, SurveyRecordIsCutAtTheFirstPointBelow20Feet) {
  ScratchCounty c;
  // The fourth point, at -21 ft, is the first below -20 ft. It and the point after it are dropped,
  // although that one, at -15 ft, is above the limit again. Three points remain, which is the 3 in
  // the expected MSL line.
  c.write_inputs("ABC\n" + profile_record("R-3", {{0, 6}, {50, 12}, {100, 2}, {300, -21}, {400, -15}}));
  ASSERT_EQ(c.run(), 0) << c.err();
  EXPECT_EQ(c.read("SURVEY.DAT"),
            "INITIAL SURVEY DATA\n"
            "R-3     06/2024  1  500123.250   61234.500  12.50\n"
            "MSL     FT      SEAWARD   3  0  3  0\n"
            "\n"
            "    0.0    6.00   50.0   12.00  100.0    2.00\n");
}

TEST(CountyRunTest, UnreadableFirstHeaderLineEndsTheSurveyWithAWarning) {
  ScratchCounty c;
  std::string survey = survey_of(2);
  // The number of the line appended next, counted from 1 as the messages do.
  const int line = static_cast<int>(lines_of(survey).size()) + 1;
  // XX stands in columns 17-18, where an integer is expected. The R-10 record after it is well
  // formed, which shows that reading does not resume at a later good header; its 6 lines are those
  // the warning counts.
  survey += "R-9     06/2024 XX\n" + profile_record("R-10", plain_beach());
  c.write_inputs(survey);
  // A bad first header line is a way for the survey to end, not a failure: the run completes with
  // status 0 and the totals cover the two profiles before it.
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.err(), "dune-erosion: " + c.name("COUNTY.IN") + ":" + std::to_string(line) +
                         ": warning: columns 17-18: \"XX\" is not an integer (I2: a whole number in its 2 columns, e.g. 12): not a profile "
                         "header, so the survey ends here after 2 profiles; this line and the 6 "
                         "after it that hold more than blanks are not read [survey-end]\n");
  EXPECT_EQ(count(c.read("COUNTY.dn1"), "TOTALS FOR ALL PROFILES"), 1);
  EXPECT_EQ(count(c.read("COUNTY.dn1"), "VOLUME ERODED:"), 2);
}

TEST(CountyRunTest, MissingCoordinateLineEndsTheRunWithoutTotals) {
  ScratchCounty c;
  std::string survey = survey_of(2);
  survey += profile_record("R-3", plain_beach());
  // The search starts at size - 2 to pass over the final line feed and finds the one ending the
  // line before. Erasing after it leaves a file that still ends in a complete line.
  survey.erase(survey.rfind("\n", survey.size() - 2) + 1);  // drop the last coordinate line
  // The line that is now missing, one past the end of the file, is the one the message names.
  const int line = static_cast<int>(lines_of(survey).size()) + 1;
  c.write_inputs(survey);
  ASSERT_EQ(c.run(), 1);
  EXPECT_EQ(c.err(), "dune-erosion: " + c.name("COUNTY.IN") + ":" + std::to_string(line) +
                         ": unexpected end of file: coordinate lines of profile \"R-3\"" +
                         c.partial_note() + "\n");
  // Once a profile's header has been accepted, a missing line is an error, so the two finished
  // profiles stay in the partial files and no totals are written.
  const std::string report = c.read("COUNTY.dn1.partial");
  EXPECT_EQ(count(report, "TOTALS FOR ALL PROFILES"), 0);
  EXPECT_EQ(count(report, "VOLUME ERODED:"), 2);
  EXPECT_EQ(count(c.read("ERODED.DAT.partial"), "MSL     FT"), 2);  // the two complete profiles
  EXPECT_FALSE(c.exists("COUNTY.dn1"));
}

// All three inputs are opened before any output is created, so whichever is missing, the message
// carries no note about partial files.
TEST(CountyRunTest, MissingInputFileTouchesNoOutput) {
  for (const char* missing : {"COUNTY.IN", "COUNTY.100", "efact5.dat"}) {
    ScratchCounty c;
    c.write_inputs(survey_of(1));
    std::filesystem::remove(c.name(missing));
    ASSERT_EQ(c.run(), 1);
    EXPECT_EQ(c.err(), "dune-erosion: " + c.name(missing) +
                           ": cannot open: No such file or directory\n");
    EXPECT_FALSE(c.exists("COUNTY.dn1.partial"));
    EXPECT_FALSE(c.exists("COUNTY.dn1"));
    EXPECT_FALSE(c.exists("t.out"));
  }
}

TEST(CountyRunTest, UnreadableFactorTableLeavesEmptyOutputsAndFails) {
  struct Case {
    const char* factors;
    const char* message;
  };
  const Case cases[] = {
      {"", ":1: unexpected end of file: the row count of the erosion-factor table"},
      {"   2\n       5.0      1.50\n", ":1: columns 1-4: the count of 2 rows, but 1 row follows it and the file ends: write 1"},
      {"   1\n       5.x      1.50\n", ":2: columns 1-10: \"5.x\" is not a number (F10.0: a number in its 10 columns, e.g. 10.0)"},
      {"   0\n", ":2: unexpected end of file: the rows of the erosion-factor table"},
      {"1000\n", ":1: columns 1-4: the row count must be at most 999, found 1000"},
  };
  for (const Case& k : cases) {
    ScratchCounty c;
    c.write_inputs(survey_of(2), parameter_file(), k.factors);
    ASSERT_EQ(c.run(), 1) << k.factors;
    EXPECT_EQ(c.err(),
              "dune-erosion: " + c.name("efact5.dat") + k.message + c.partial_note() + "\n");
    // The loop variable is a std::string, not a const char*, so that the suffix can be appended
    // with +.
    for (const std::string out : {"COUNTY.dn1", "SURVEY.DAT", "INITIAL.DAT", "ERODED.DAT",
                                  "AVALUE.OUT", "VOLUME.OUT", "t.out"}) {
      EXPECT_TRUE(c.exists(out + ".partial")) << out;
      EXPECT_EQ(c.read(out + ".partial"), "") << out;
      EXPECT_FALSE(c.exists(out)) << out;
    }
    // fort.2 is created later than the other seven, when the wave height is written, so a run that
    // stops at the factor table leaves no trace of it.
    EXPECT_FALSE(c.exists("fort.2.partial"));
  }
}

TEST(CountyRunTest, BadParameterFileKeepsWhatWasWritten) {
  struct Case {
    int line;             // the line spoiled
    std::string text;     // what it holds instead
    std::string message;  // after "FILE:LINE: "
    bool fort2;           // whether the wave height was written
  };
  const Case cases[] = {
      {5, "XMD                     0.0x00", "columns 21-30: \"0.0x00\" is not a number (F10.4: a number in its 10 columns with a decimal point, e.g. 8.0000)", false},
      {5, "XMD                     0.0000", "columns 21-30: the beach-face slope XMD must not be 0", false},
      {11, "NSURGE                     694", "columns 21-30: NSURGE must be at most 693, found 694", true},
      {12, "NHYD                        11", "columns 21-30: NHYD must be at most 10, found 11", true},
      {34, "121", "columns 1-3: the ordinate count must be at most 120, found 121", true},
  };
  for (const Case& k : cases) {
    ScratchCounty c;
    std::vector<std::string> lines = lines_of(parameter_file());
    // Lines are numbered from 1 in the cases and in the messages, but from 0 in the vector.
    lines[k.line - 1] = k.text;
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    c.write_inputs(survey_of(2), text);
    ASSERT_EQ(c.run(), 1) << k.text;
    EXPECT_EQ(c.err(), "dune-erosion: " + c.name("COUNTY.100") + ":" + std::to_string(k.line) +
                           ": " + k.message + c.partial_note() + "\n");
    EXPECT_EQ(c.read("t.out.partial"), kToutHeading);
    EXPECT_EQ(c.exists("fort.2.partial"), k.fort2);
    if (k.fort2) {
      EXPECT_EQ(c.read("fort.2.partial"), " 8.000000\n");
    }
    // The report heading waits until the whole parameter file has been read, so the report is
    // still empty at any of these faults.
    EXPECT_EQ(c.read("COUNTY.dn1.partial"), "");
  }
}

TEST(CountyRunTest, TruncatedParameterFile) {
  ScratchCounty c;
  const std::vector<std::string> lines = lines_of(parameter_file());
  std::string text;
  for (int i = 0; i < 14; ++i) text += lines[i] + "\n";  // ends after the first SURGE line
  c.write_inputs(survey_of(1), text);
  ASSERT_EQ(c.run(), 1);
  EXPECT_EQ(c.err(), "dune-erosion: " + c.name("COUNTY.100") +
                         ":11: columns 21-30: NSURGE is 200, 20 lines of SURGE values, but 1 line "
                         "follows from line 14 and the file ends, before the 2 hydrographs of NHYD: "
                         "is the file cut short? give the rest of the values and the hydrographs" +
                         c.partial_note() +
                         "\n");
}

TEST(CountyRunTest, EmptySurveyFileFailsAfterTheHeadings) {
  ScratchCounty c;
  c.write_inputs("");
  ASSERT_EQ(c.run(), 1);
  EXPECT_EQ(c.err(), "dune-erosion: " + c.name("COUNTY.IN") +
                         ":1: unexpected end of file: the county-code line" + c.partial_note() +
                         "\n");
  EXPECT_EQ(c.read("COUNTY.dn1.partial"), kHeading);
  EXPECT_EQ(c.read("SURVEY.DAT.partial"), "INITIAL SURVEY DATA\n");
}

TEST(CountyRunTest, ProfileBeyondTheGridEndsTheRunAfterItsSurveyRecord) {
  ScratchCounty c;
  std::string survey = survey_of(1);
  const int line = static_cast<int>(lines_of(survey).size()) + 1;
  // From 150 ft down to -60 ft is 210 ft, which makes 211 contours one foot apart with both ends
  // counted, above the limit of 200. The first point stands three lines below the header, hence
  // line + 3 in the messages.
  survey += profile_record("R-2", {{0, 150}, {1000, -60}});
  c.write_inputs(survey);
  ASSERT_EQ(c.run(), 1);
  EXPECT_EQ(c.err(), "dune-erosion: " + c.name("COUNTY.IN") + ":" + std::to_string(line) +
                         ": profile \"R-2\": the count of seaward contours must be at most 200, "
                         "found 211 from point 1 (line " + std::to_string(line + 3) +
                         "): elevation 150.00 ft, down to the -60.00 ft of point 2: check the two "
                         "elevations" + c.partial_note() + "\n" +
                         "dune-erosion: " + c.name("COUNTY.IN") + ":" + std::to_string(line + 3) +
                         ": warning: profile \"R-2\": point 1 (columns 9-15) is 150.00 ft, far above "
                         "any dune a storm reaches (60 ft) [elevation]\n");
  // The survey record is written before the contours are counted and the initial profile after, so
  // R-2 appears in the first file and not in the second.
  EXPECT_EQ(count(c.read("SURVEY.DAT.partial"), "R-2     06/2024"), 1);
  EXPECT_EQ(count(c.read("INITIAL.DAT.partial"), "R-2     06/2024"), 0);
}

}  // namespace
}  // namespace dune::testing
