// Scenarios from the command line: --set gives the same files as the same
// value written into COUNTY.100 (the report's heading naming the setting),
// --storm-tide-offset raises the storm tide of every profile, a setting is
// checked as the file's value is, and --out leaves the county's folder as
// it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "tests/csv_reader.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;


// Status 2 means read_command_line refused the arguments: no county was run, and err holds its
// error text alone. Otherwise status is what run_counties returned and err what it wrote to its
// error stream.
struct Call {
  int status;
  std::string err;
};

// The program's command line, run in this process.
Call run_program(const std::vector<std::string>& args) {
  // Standard output is captured in its own stream and dropped, so a test sees a run through its
  // status, its messages and the files it wrote.
  const CommandLine c = read_command_line(args, 1);
  if (c.action == CommandLine::Action::Error) return {2, c.error};
  std::ostringstream out, err;
  const int status = run_counties(c.dirs, c.options, out, err);
  return {status, err.str()};
}

// The example county with line `line` of COUNTY.100 given `value` in
// columns 21-30, and line `line2` `value2`.
void write_example(const ScratchCounty& c, int line = 0, const std::string& value = "", int line2 = 0,
                   const std::string& value2 = "") {
  std::vector<std::string> lines = lines_of(slurp(kExampleCounty / "COUNTY.100"));
  if (line > 0) lines[static_cast<std::size_t>(line - 1)].replace(20, 10, value);
  if (line2 > 0) lines[static_cast<std::size_t>(line2 - 1)].replace(20, 10, value2);
  std::string parameters;
  // lines_of dropped the line ends, so they are put back here; the last line gets one too, whether
  // or not the example file ends with one.
  for (const std::string& l : lines) parameters += l + "\n";
  c.write_inputs(slurp(kExampleCounty / "COUNTY.IN"), parameters, slurp(kExampleCounty / "efact5.dat"));
}

// Cuts the first match together with its newline. Text without the line comes back unchanged, so a
// comparison made on the result fails there instead of throwing.
std::string without_line(const std::string& text, const std::string& line) {
  const std::size_t at = text.find(line + "\n");
  return at == std::string::npos ? text : text.substr(0, at) + text.substr(at + line.size() + 1);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search resumes one character after the last match, so overlapping matches count too: "aa"
  // is found twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A raised storm tide says once, under the legacy placement only, that its
// response to the level is erratic; under either placement it names the
// profiles whose erosion reaches the landward end of their survey, the
// same that profiles.csv flags. A plain run says neither.
TEST(ScenarioRunTest, AScenarioSaysHowFarItsResponseToTheLevelCanBeTrusted) {
  // Starts at the colon so that the scenario's name can be put in front for the raised runs, while
  // the plain run is searched for the warning under whatever name.
  const std::string erratic = ": warning: under the legacy placement a profile's volume responds erratically";
  for (const char* placement : {"--placement=legacy", "--placement=conserving"}) {
    SCOPED_TRACE(placement);
    ScratchCounty c;
    write_example(c);
    const Call call = run_program({placement, "--storm-tide-offset", "3", "--csv", c.dir()});
    ASSERT_EQ(call.status, 0) << call.err;
    EXPECT_EQ(occurrences(call.err, "dune-erosion: --storm-tide-offset=3.0" + erratic),
              std::string(placement) == "--placement=legacy" ? 1u : 0u)
        << call.err;
    // The expected names come from the flagged rows of profiles.csv in row order, so the message
    // has to list the same profiles in the same order.
    std::vector<std::string> limited;
    for (const auto& row : records(c.read("profiles.csv"), kProfilesHeader)) {
      if (row.at("erosion_at_survey_end") == "1") limited.push_back(row.at("range"));
    }
    ASSERT_FALSE(limited.empty());  // a 3 ft higher tide cuts some dunes to their survey's end
    std::string names;
    for (const std::string& r : limited) names += (names.empty() ? "" : ", ") + r;
    // One flagged profile gives "limits 1 profile: " and two give "limits 2 profiles: " with the
    // names parted by a comma. The text after the names closes the list, so a further name in the
    // message would fail the match.
    EXPECT_EQ(occurrences(call.err, "dune-erosion: --storm-tide-offset=3.0: warning: the survey limits " +
                                        std::to_string(limited.size()) +
                                        (limited.size() == 1 ? " profile: " : " profiles: ") + names +
                                        ": their erosion reaches the landward end of the survey"),
              1u)
        << call.err;
  }
  ScratchCounty plain;
  write_example(plain);
  const Call call = run_program({"--csv", plain.dir()});
  EXPECT_EQ(call.err.find(erratic), std::string::npos);
  EXPECT_EQ(call.err.find("the survey limits"), std::string::npos);
}

// Three counties per case: base runs without the setting, set gets it from the command line,
// edited has it written in COUNTY.100. Set must match edited, and edited must differ from base.
TEST(ScenarioRunTest, SettingGivesTheFilesOfTheSameValueInTheParameterFile) {
  struct Case {
    const char* setting;
    int line;
    const char* field;  // columns 21-30 of COUNTY.100
    const char* heading;
    int given_line = 0;  // a line of COUNTY.100 the county is given first (A is used with IAFIT 0 only)
    const char* given = "";
  };
  // The heading shows the value as the program writes it back, not as typed: EFACT=1 becomes
  // EFACT=1.0, while the whole number of IAFIT=0 stays as it is.
  const Case cases[] = {
      {"A=0.1", 3, "    0.1000", "--set A=0.1", 7, "         0"},
      {"K=0.05", 4, "    0.0500", "--set K=0.05"},
      {"XMD=0.125", 5, "    0.1250", "--set XMD=0.125"},
      {"EFACT=1", 6, "    1.0000", "--set EFACT=1.0"},
      {"IAFIT=0", 7, "         0", "--set IAFIT=0"},
      {"HBW=12.5", 8, "   12.5000", "--set HBW=12.5"},
      {"DT=0.5", 9, "    0.5000", "--set DT=0.5"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.setting);
    ScratchCounty base, set, edited;
    // Base gets the given line as well, so for A=0.1 both sides have IAFIT 0 and a difference from
    // edited comes from A alone.
    write_example(base, k.given_line, k.given);
    ASSERT_EQ(run_program({base.dir()}).status, 0);
    write_example(set, k.given_line, k.given);
    write_example(edited, k.line, k.field, k.given_line, k.given);
    const fs::path out = fs::path(set.dir()) / "out";
    const Call scenario = run_program({"--set", k.setting, "--out", out.string(), set.dir()});
    ASSERT_EQ(scenario.status, 0) << scenario.err;
    ASSERT_EQ(run_program({edited.dir()}).status, 0);
    const std::string line = "       -SCENARIO: " + std::string(k.heading);
    const std::string report = slurp(out / "COUNTY.dn1");
    EXPECT_NE(report.find("\n" + line + "\n"), std::string::npos) << report.substr(0, 600);
    // Once the heading line is taken out, the reports must agree byte for byte. Comparing inside
    // EXPECT_TRUE keeps a failure from printing two whole reports.
    EXPECT_TRUE(without_line(report, line) == edited.read("COUNTY.dn1"));
    bool changed = false;  // the setting does something: the case shows its effect
    for (const char* file : kEightOutputs) {
      changed = changed || edited.read(file) != base.read(file);
      if (std::string(file) != "COUNTY.dn1") {
        EXPECT_TRUE(slurp(out / file) == edited.read(file)) << file;
      }
    }
    EXPECT_TRUE(changed);
  }
}

// The report's WTL of each profile: the value after "WTL=".
std::vector<double> storm_tides(const std::string& report) {
  std::vector<double> wtl;
  for (std::size_t at = report.find("WTL="); at != std::string::npos; at = report.find("WTL=", at + 1)) {
    // Reads the eight characters after "WTL="; std::stod skips leading blanks and throws if no
    // number follows. Values keep the report's order, so the same index in two reports of one
    // county means the same profile.
    wtl.push_back(std::stod(report.substr(at + 4, 8)));
  }
  return wtl;
}

TEST(ScenarioRunTest, OffsetRaisesEveryProfilesStormTideAndNamesItself) {
  ScratchCounty c;
  write_example(c);
  // Each run gets its own output folder, so the runs share one set of inputs and their results
  // stay side by side for comparison.
  const fs::path base = fs::path(c.dir()) / "base", raised = fs::path(c.dir()) / "raised",
                 zero = fs::path(c.dir()) / "zero";
  ASSERT_EQ(run_program({"--out", base.string(), c.dir()}).status, 0);
  ASSERT_EQ(run_program({"--storm-tide-offset", "1.5", "--out", raised.string(), c.dir()}).status, 0);
  ASSERT_EQ(run_program({"--storm-tide-offset=0", "--out", zero.string(), c.dir()}).status, 0);
  const fs::path recorded = fs::path(c.dir()) / "recorded";
  ASSERT_EQ(run_program({"--csv", "--set", "K=0.2", "--storm-tide-offset", "1.5", "--out", recorded.string(),
                         c.dir()}).status, 0);
  // The record lists the offset before the --set pair although the command line gave it after, and
  // joins it to its value with "=".
  EXPECT_NE(slurp(recorded / "run-record.json").find("\"--storm-tide-offset=1.5\",\n    \"--set\",\n    \"K=0.2\""),
            std::string::npos)
      << slurp(recorded / "run-record.json");
  const std::vector<double> before = storm_tides(slurp(base / "COUNTY.dn1")),
                            after = storm_tides(slurp(raised / "COUNTY.dn1"));
  // The loop below indexes both lists with one counter, so unequal lengths must end the test here.
  ASSERT_EQ(before.size(), after.size());
  ASSERT_FALSE(before.empty());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] > 0.0) {
      EXPECT_NEAR(after[i], before[i] + 1.5, 0.051) << i;
    }
  }
  EXPECT_NE(slurp(raised / "COUNTY.dn1").find("\n       -SCENARIO: --storm-tide-offset=1.5\n"), std::string::npos);
  // Higher water erodes more: the total volume grows.
  const auto total = [](const std::string& report) {
    // The label is 37 characters long, so offset 40 starts three characters past its colon; the
    // number is read from the next 12.
    const std::size_t at = report.find("TOTAL VOLUME ERODED FOR ALL PROFILES:");
    return std::stod(report.substr(at + 40, 12));
  };
  EXPECT_GT(total(slurp(raised / "COUNTY.dn1")), total(slurp(base / "COUNTY.dn1")));
  // An offset of zero is no scenario: the eight files equal the base run's byte for byte, and the
  // report has no scenario heading.
  for (const char* file : kEightOutputs) EXPECT_TRUE(slurp(zero / file) == slurp(base / file)) << file;
  EXPECT_EQ(slurp(zero / "COUNTY.dn1").find("-SCENARIO"), std::string::npos);
}

TEST(ScenarioRunTest, NegativeOffsetLowersEveryStormTideNeverBelowTheDatum) {
  ScratchCounty c;
  write_example(c);
  const fs::path base = fs::path(c.dir()) / "base", lowered = fs::path(c.dir()) / "lowered";
  ASSERT_EQ(run_program({"--out", base.string(), c.dir()}).status, 0);
  // The example's storm tides are 10.2 to 13.2 ft: some lowered, some to the datum.
  ASSERT_EQ(run_program({"--storm-tide-offset=-11", "--out", lowered.string(), c.dir()}).status, 0);
  const std::vector<double> before = storm_tides(slurp(base / "COUNTY.dn1")),
                            after = storm_tides(slurp(lowered / "COUNTY.dn1"));
  ASSERT_EQ(before.size(), after.size());
  bool lowered_one = false, at_the_datum = false;
  for (std::size_t i = 0; i < before.size(); ++i) {
    // With the offset of -11, a tide of 13.2 must come out as 2.2, and one of 10.2 as 0.0 rather
    // than -0.8.
    EXPECT_NEAR(after[i], std::max(before[i] - 11.0, 0.0), 0.051) << i;
    // These flags show that the example reaches both sides of the max above. The margins leave a
    // tide reported as 11.0 out of both, since rounding could put it on either side.
    lowered_one = lowered_one || before[i] > 11.05;
    at_the_datum = at_the_datum || before[i] < 10.95;
  }
  EXPECT_TRUE(lowered_one && at_the_datum);
  EXPECT_NE(slurp(lowered / "COUNTY.dn1").find("\n       -SCENARIO: --storm-tide-offset=-11.0\n"), std::string::npos)
      << slurp(lowered / "COUNTY.dn1").substr(0, 800);
  // Lower water erodes less.
  const auto total = [](const std::string& report) {
    const std::size_t at = report.find("TOTAL VOLUME ERODED FOR ALL PROFILES:");
    return std::stod(report.substr(at + 40, 12));
  };
  EXPECT_LT(total(slurp(lowered / "COUNTY.dn1")), total(slurp(base / "COUNTY.dn1")));
}

TEST(ScenarioRunTest, SettingsAreCheckedAsTheFilesValuesAre) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 rows are refused while the command line is read, status 1 rows when the county is
  // run, and status 0 rows run with a warning. The A=0 warning needs IAFIT 0 too, hence two
  // settings in that row.
  const Case cases[] = {
      {{"--set", "K=-1"}, 1, "dune-erosion: --set K=-1: the rate K must not be below 0, found -1.0"},
      {{"--set", "DT=0"}, 1, "dune-erosion: --set DT=0: the storm step DT must be above 0, found 0.0"},
      {{"--set", "XMD=0"}, 1, "dune-erosion: --set XMD=0: the beach-face slope XMD must not be 0"},
      {{"--set", "K=0"}, 0, "dune-erosion: --set K=0: warning: the rate K is 0: no contour moves in the storm [parameter]\n"},
      {{"--set", "IAFIT=0", "--set", "A=0"}, 0,
       "dune-erosion: --set A=0: warning: A is 0.0, and with IAFIT 0 every profile uses it: the Dean "
       "profile needs an A above 0 [parameter]\n"},
      {{"--set", "Q=1"}, 2, "--set: a setting is one of A, K, XMD, EFACT, IAFIT, HBW, DT, found 'Q'"},
      {{"--set", "K=fast"}, 2, "--set: K needs a number, found 'fast'"},
      {{"--set", "IAFIT=0.5"}, 2, "--set: IAFIT needs a whole number, found '0.5'"},
      {{"--set", "K"}, 2, "--set needs NAME=VALUE (K=0.5), found 'K'"},
      {{"--storm-tide-offset", "1 ft"}, 2, "--storm-tide-offset needs a number of feet, found '1 ft'"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    ScratchCounty c;
    write_example(c);
    std::vector<std::string> args = k.args;
    args.insert(args.end(), {"--out", (fs::path(c.dir()) / "out").string(), c.dir()});
    const Call call = run_program(args);
    EXPECT_EQ(call.status, k.status);
    // A refused command line must give exactly this message. For a run, later messages may follow,
    // so err is compared over the length of the expected text, which must come first.
    EXPECT_EQ(k.status == 2 ? call.err : call.err.substr(0, k.message.size()), k.message) << call.err;
  }
}

TEST(ScenarioRunTest, OutLeavesTheCountysFolderAsItWas) {
  ScratchCounty c;
  for (const char* name : {"north", "south"}) {
    fs::create_directories(fs::path(c.dir()) / "in" / name);
    for (const char* f : {"COUNTY.IN", "COUNTY.100", "efact5.dat"}) {
      fs::copy_file(kExampleCounty / f, fs::path(c.dir()) / "in" / name / f);
    }
  }
  const fs::path in = fs::path(c.dir()) / "in", out = fs::path(c.dir()) / "out";
  // South is passed with a trailing slash, which leaves std::filesystem an empty last component;
  // its results must still land in out/south.
  const Call call = run_program({"--csv", "--out", out.string(), (in / "north").string(), (in / "south/").string()});
  ASSERT_EQ(call.status, 0) << call.err;
  for (const char* name : {"north", "south"}) {
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(in / name)) left.push_back(e.path().filename().string());
    // Three entries are the three inputs copied in, so the run left neither results nor temporary
    // files beside them.
    EXPECT_EQ(left.size(), 3u) << name;
    for (const char* file : kEightOutputs) EXPECT_TRUE(fs::exists(out / name / file)) << name << "/" << file;
    EXPECT_TRUE(fs::exists(out / name / "profiles.csv"));
  }
  // Output folders are named after the last part of the county's path, so in/north and
  // in/other/north both lead to out/north. The second folder is left empty, yet the error expected
  // is the clash.
  fs::create_directories(in / "other" / "north");
  const Call clash = run_program({"--out", out.string(), (in / "north").string(), (in / "other" / "north").string()});
  EXPECT_EQ(clash.status, 1);
  EXPECT_NE(clash.err.find("would both write to " + (out / "north").string()), std::string::npos) << clash.err;
}

}  // namespace
}  // namespace dune::testing
