// A county held in memory runs as its files do: read from a folder into
// memory and run there, it gives the same bytes in every file and the same
// warnings in the same words; a value the files could never hold is refused
// with a message naming it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "driver/county_in_memory.h"
#include "driver/county_run.h"
#include "tests/file_size_limit.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource(DUNE_SOURCE_DIR);

// The text of each warning after its place ("FILE:LINE: warning: "), and
// without the place of another profile it names.
std::vector<std::string> warning_words(const std::vector<std::string>& lines) {
  std::vector<std::string> words;
  for (const std::string& l : lines) {
    const std::string w = l.substr(l.find("warning: "));
    words.push_back(w.substr(0, w.find(" at line ")).substr(0, w.find(" at profile ")));
  }
  return words;
}

CountyInMemory read_or_fail(const std::string& dir) {
  Diagnostics d;
  CountyInMemory county = read_county_files(dir, d);
  EXPECT_EQ(d.errors(), 0) << d.render();
  return county;
}

// The input files of a county in memory, written and run by the program,
// give the files of the county run in memory: every golden county, whose
// values all stand in their fields.
TEST(CountyInMemoryTest, ItsInputFilesWrittenRunToItsOwnFiles) {
  const fs::path golden = kSource / "tests" / "golden";
  const fs::path counties[] = {kSource / "examples" / "county", golden / "dunes", golden / "offshore",
                               golden / "calm", golden / "low-beaches"};
  for (const fs::path& from : counties) {
    SCOPED_TRACE(from.string());
    const CountyInMemory county = read_or_fail(from.string());
    MemoryFiles inputs = county_files(county);
    ASSERT_EQ(inputs.size(), 3u);
    ScratchCounty c;
    c.write_inputs(inputs["COUNTY.IN"], inputs["COUNTY.100"], inputs["efact5.dat"]);
    ASSERT_EQ(c.run(RunOptions{}), 0) << c.err();
    MemoryFiles files;
    ASSERT_EQ(run_county(county, RunOptions{}, files).status, 0);
    for (const auto& [name, text] : files) EXPECT_TRUE(text == c.read(name)) << name;
  }
}

TEST(CountyInMemoryTest, RunsToTheBytesOfItsFiles) {
  const fs::path counties[] = {kSource / "examples" / "county", kSource / "tests" / "golden" / "dunes",
                               kSource / "tests" / "golden" / "offshore"};
  for (const fs::path& from : counties) {
    SCOPED_TRACE(from.string());
    ScratchCounty c;
    c.write_inputs(slurp(from / "COUNTY.IN"), slurp(from / "COUNTY.100"), slurp(from / "efact5.dat"));
    ASSERT_EQ(c.run(RunOptions{.csv = true}), 0) << c.err();
    const CountyInMemory county = read_or_fail(c.dir());
    // On one thread with the tables, and with the records written by a thread of their own.
    for (const RunOptions& options :
         {RunOptions{.csv = true}, RunOptions{.pipelined = true}, RunOptions{.csv = true, .pipelined = true}}) {
      MemoryFiles files;
      const CountyOutcome o = run_county(county, options, files);
      ASSERT_EQ(o.status, 0) << o.messages;
      ASSERT_EQ(files.size(), options.csv ? 10u : 8u);
      for (const auto& [name, text] : files) EXPECT_TRUE(text == c.read(name)) << name;
    }
  }
}

// A county larger than the few profiles by which files held in memory make
// room for the whole of it, and whose later profiles are longer than those,
// so that its files outgrow the room made: the same bytes as its folder's.
TEST(CountyInMemoryTest, FilesOutgrowingTheRoomMadeForThemKeepTheirBytes) {
  std::string survey = "ABC\n";
  for (int i = 1; i <= 120; ++i) {
    std::vector<Point> points = plain_beach(12.0 + i % 5, 3.0 * i);
    for (int j = 1; i > 40 && j <= 30; ++j) points.push_back({2000.0 + 3.0 * i + 50.0 * j, -25.0 - 0.1 * j});
    survey += profile_record("R-" + std::to_string(i), points);
  }
  ScratchCounty c;
  c.write_inputs(survey);
  ASSERT_EQ(c.run(RunOptions{.csv = true}), 0) << c.err();
  const CountyInMemory county = read_or_fail(c.dir());
  for (const RunOptions& options : {RunOptions{.csv = true}, RunOptions{.csv = true, .pipelined = true}}) {
    MemoryFiles files;
    ASSERT_EQ(run_county(county, options, files).status, 0);
    ASSERT_EQ(files.size(), 10u);
    for (const auto& [name, text] : files) EXPECT_TRUE(text == c.read(name)) << name;
  }
}

// A county in memory run into a folder in chunks whose writing fails (a
// file-size limit): the run on one thread follows, in the same folder, and
// leaves what it leaves alone.
TEST(CountyInMemoryTest, RunIntoAFolderInChunksThatFailsWritingLeavesWhatTheRunOnOneThreadLeaves) {
  std::string survey = "ABC\n";
  for (int i = 1; i <= 200; ++i) survey += profile_record("R-" + std::to_string(i), plain_beach(12.0 + i % 5, 3.0 * i));
  ScratchCounty c;
  c.write_inputs(survey);
  const CountyInMemory county = read_or_fail(c.dir());
  const std::string out = c.name("out");
  const auto run_with = [&](int chunk) {
    fs::remove_all(out);
    RunOptions options;
    options.out = out;
    options.chunk = chunk;
    MemoryFiles unused;
    ListedProfiles profiles(county.profiles);
    const FileSizeLimit limit(30001);
    EXPECT_TRUE(limit.ok());
    const CountyOutcome o = run_county(county, profiles, options, &unused);
    return std::pair(o.status, o.messages + slurp(fs::path(out) / "COUNTY.dn1.partial"));
  };
  const auto alone = run_with(0);
  EXPECT_EQ(alone.first, 1);
  EXPECT_NE(alone.second.find(out + "/COUNTY.dn1: File too large"), std::string::npos) << alone.second;
  EXPECT_EQ(run_with(2), alone);
}

// A survey with a decreasing distance, a profile wholly above the datum, a
// range name used twice and a range without a storm.
TEST(CountyInMemoryTest, WarnsAsTheFilesDoNamingEachProfileByItsPlace) {
  std::vector<Point> decreasing = plain_beach();
  std::swap(decreasing[3], decreasing[4]);
  std::vector<Point> above = plain_beach();
  for (Point& p : above) p.second = std::abs(p.second) + 1.0;
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-3", decreasing) + profile_record("R-4", above) +
                 profile_record("R-3", plain_beach()) + profile_record("R-250", plain_beach()));
  ASSERT_EQ(c.run(), 0);
  const CountyOutcome files = run_county(c.dir());
  MemoryFiles kept, pipelined;
  const CountyInMemory county = read_or_fail(c.dir());
  const CountyOutcome memory = run_county(county, RunOptions{}, kept);
  EXPECT_EQ(run_county(county, RunOptions{.pipelined = true}, pipelined).messages, memory.messages);
  ASSERT_GE(files.warning_lines.size(), 4u);
  EXPECT_EQ(warning_words(memory.warning_lines), warning_words(files.warning_lines)) << memory.messages;
  EXPECT_NE(memory.messages.find("dune-erosion: profiles:2: warning: profile \"R-4\": every surveyed point"),
            std::string::npos)
      << memory.messages;
  EXPECT_NE(memory.messages.find("also names the profile at profile 1"), std::string::npos) << memory.messages;
}

// A county given in memory is looked over for units and magnitudes as its
// files are, each warning under the value's name.
TEST(CountyInMemoryTest, ValuesNoStormHasAreWarnedAboutUnderTheirNames) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-3", plain_beach()));
  CountyInMemory county = read_or_fail(c.dir());
  county.parameters.DT = 60.0f;
  county.parameters.SURGE(3) = 0.5f;
  county.parameters.efact = 150.0f;
  MemoryFiles kept;
  const CountyOutcome o = run_county(county, RunOptions{}, kept);
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.messages.find("dune-erosion: parameters: warning: DT: the storm of hydrograph 1 lasts 12 steps of "
                            "DT = 60.0 h, 720.0 h, longer than a storm's high water lasts"),
            std::string::npos)
      << o.messages;
  EXPECT_NE(o.messages.find("dune-erosion: parameters: warning: SURGE(3): the peak storm tide of range 3 is "
                            "0.5 ft, well below the 6.0 ft peak of hydrograph 1"),
            std::string::npos)
      << o.messages;
  EXPECT_NE(o.messages.find("dune-erosion: parameters: warning: EFACT: EFACT is 150.0, a percentage"),
            std::string::npos)
      << o.messages;
}

TEST(CountyInMemoryTest, RefusesWhatNoSurveyOrParameterFileCouldHold) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-3", plain_beach()) + profile_record("R-4", plain_beach()));
  const CountyInMemory base = read_or_fail(c.dir());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    void (*edit)(CountyInMemory&, float nan);
    const char* message;
  };
  const Case cases[] = {
      {"NaN distance", [](CountyInMemory& m, float n) { m.profiles[1].x[2] = n; },
       "profiles:2: profile \"R-4\": point 3: the distance is NaN: a point must be two finite numbers"},
      {"lengths differ", [](CountyInMemory& m, float) { m.profiles[0].z.pop_back(); },
       "profiles:1: profile \"R-3\": 11 distances but 10 elevations"},
      {"too many points", [](CountyInMemory& m, float) { m.profiles[0].x.resize(1000), m.profiles[0].z.resize(1000); },
       "profiles:1: profile \"R-3\": the point count must be at most 999, found 1000"},
      {"too many range groups", [](CountyInMemory& m, float) { m.parameters.NHYD = 11; },
       "parameters: the count of range groups must be at most 10, found 11"},
      {"negative K", [](CountyInMemory& m, float) { m.parameters.K = -1.0f; },
       "parameters: K: the rate K must not be below 0, found -1.0"},
      {"NaN surge", [](CountyInMemory& m, float n) { m.parameters.SURGE(7) = n; },
       "parameters: a peak storm tide (surge): is NaN: a value must be a finite number"},
  };
  // On one thread, and with the profiles read ahead on a thread of their own.
  for (const Case& k : cases) {
    for (const RunOptions& options : {RunOptions{}, RunOptions{.pipelined = true}}) {
      SCOPED_TRACE(std::string(k.what) + (options.pipelined ? ", pipelined" : ""));
      CountyInMemory county = base;
      k.edit(county, nan);
      MemoryFiles files;
      const CountyOutcome o = run_county(county, options, files);
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(without_warnings(o.messages), std::string("dune-erosion: ") + k.message + "\n");
    }
  }
}

}  // namespace
}  // namespace dune::testing
