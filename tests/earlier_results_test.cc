// Runs in a folder that already holds results: a run that fails keeps them
// byte for byte and leaves its own records in partial files; a run that
// completes replaces them all and clears partial files of earlier failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "driver/check.h"
#include "driver/county_input.h"
#include "driver/run_record.h"
#include "tests/file_size_limit.h"
#include "tests/scratch_county.h"
#include "tests/unprivileged.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;

const std::string kToutHeading =
    " TEST COUNTY              \n range   ssurge dune   cont.lev.  ero_mon   eros.dist\n";

std::string survey_of(int profiles) {
  std::string s = "ABC\n";
  for (int i = 1; i <= profiles; ++i) {
    s += profile_record("R-" + std::to_string(i), plain_beach(12.0 + i % 4, 5.0 * i));
  }
  return s;
}

std::map<std::string, std::string> outputs(const ScratchCounty& c, const std::string& suffix = "") {
  std::map<std::string, std::string> files;
  for (const std::string f : kEightOutputs) {
    if (c.exists(f + suffix)) files[f] = c.read(f + suffix);
  }
  return files;
}

// Every file under the folder, by its path from there.
std::set<std::string> listing(const ScratchCounty& c) {
  std::set<std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(c.dir())) {
    files.insert(fs::relative(e.path(), c.dir()).string());
  }
  return files;
}

std::set<std::string> partial_files(const ScratchCounty& c) {
  std::set<std::string> partials;
  for (const std::string& f : listing(c)) {
    if (f.size() > 8 && f.compare(f.size() - 8, 8, ".partial") == 0) partials.insert(f);
  }
  return partials;
}

// The outputs of a run that completes on a survey of `profiles` profiles
// (in the test's scratch folder: call it before making one).
std::map<std::string, std::string> good_outputs(int profiles) {
  ScratchCounty c;
  c.write_inputs(survey_of(profiles));
  EXPECT_EQ(c.run(), 0) << c.err();
  return outputs(c);
}

// A rerun on a longer survey that fails: the earlier eight files stay as
// they were, and each partial file holds what the failed run wrote.
TEST(EarlierResultsTest, FailedRerunKeepsTheEarlierResults) {
  const std::map<std::string, std::string> three = good_outputs(3);
  std::map<std::string, std::string> headings;
  for (const char* f : kEightOutputs) headings[f] = "";
  headings["t.out"] = kToutHeading;
  headings["fort.2"] = " 8.000000\n";
  // A disk that fills up: the report, the first file closed, fails; every
  // file holds the whole lines of its records that reached it.
  constexpr rlim_t kRoom = 2000;
  std::map<std::string, std::string> cut = three;
  for (auto& [file, text] : cut) {
    if (text.size() > kRoom) text.resize(text.rfind('\n', kRoom - 1) + 1);
  }

  struct Case {
    const char* what;
    std::function<void(ScratchCounty&)> spoil;
    std::string message;  // after "dune-erosion: DIR/"
    std::map<std::string, std::string> partials;
    rlim_t room = RLIM_INFINITY;  // the largest file the run may write
  };
  const Case cases[] = {
      {"a letter typed into a surge value",
       [](ScratchCounty& c) {
         std::string parameters = parameter_file();
         const std::size_t line14 = parameters.find("   10.0");
         parameters[line14 + 4] = 'x';
         c.write("COUNTY.100", parameters);
       },
       "COUNTY.100:14: columns 1-7: \"1x.0\" is not a number (F7.1: a number in its 7 columns with a decimal point, e.g. 8.0)", headings},
      {"a disk that fills up", [](ScratchCounty&) {}, "COUNTY.dn1: File too large", cut, kRoom},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ScratchCounty c;
    c.write_inputs(survey_of(2));
    ASSERT_EQ(c.run(), 0) << c.err();
    const std::map<std::string, std::string> earlier = outputs(c);
    ASSERT_EQ(earlier.size(), 8u);
    c.write("COUNTY.IN", survey_of(3));
    k.spoil(c);
    if (k.room != RLIM_INFINITY) {
      ASSERT_GT(three.at("COUNTY.dn1").size(), k.room);
    }
    {
      FileSizeLimit limit(k.room);
      ASSERT_TRUE(limit.ok());
      ASSERT_EQ(c.run(), 1);
    }
    EXPECT_EQ(c.err(), "dune-erosion: " + c.name(k.message) +
                           "; the earlier results are kept; this run's records are in " +
                           c.name("COUNTY.dn1.partial") + " and the other .partial files\n");
    EXPECT_EQ(outputs(c), earlier);
    EXPECT_EQ(outputs(c, ".partial"), k.partials);
  }
}

// Partial files of a failure are this run's only: a run that fails leaves
// none of an earlier failure beside its own, and a run that completes
// leaves none at all.
TEST(EarlierResultsTest, PartialFilesAreThoseOfTheLastFailedRun) {
  const std::map<std::string, std::string> good = good_outputs(2);
  ScratchCounty c;
  const RunOptions extras{.csv = true, .plot = true};
  // Two profiles, then one whose coordinates cannot be read.
  std::string survey = survey_of(2) + profile_record("R-3", plain_beach());
  survey.replace(survey.rfind("  280.0"), 7, "  2x0.0");
  c.write_inputs(survey);
  ASSERT_EQ(run_county(c.dir(), extras).status, 1);
  EXPECT_EQ(partial_files(c),
            (std::set<std::string>{"COUNTY.dn1.partial", "SURVEY.DAT.partial", "INITIAL.DAT.partial",
                                   "ERODED.DAT.partial", "AVALUE.OUT.partial", "VOLUME.OUT.partial",
                                   "t.out.partial", "fort.2.partial", "profiles.csv.partial",
                                   "contours.csv.partial", "plots/001-R-1.svg.partial",
                                   "plots/002-R-2.svg.partial", "run-record.json.partial"}));

  // This one stops at the factor table, before fort.2 and the first profile.
  c.write("efact5.dat", "   1\n");
  ASSERT_EQ(run_county(c.dir(), extras).status, 1);
  EXPECT_EQ(partial_files(c),
            (std::set<std::string>{"COUNTY.dn1.partial", "SURVEY.DAT.partial", "INITIAL.DAT.partial",
                                   "ERODED.DAT.partial", "AVALUE.OUT.partial", "VOLUME.OUT.partial",
                                   "t.out.partial", "run-record.json.partial"}));

  c.write_inputs(survey_of(2));
  ASSERT_EQ(c.run(), 0) << c.err();
  EXPECT_EQ(partial_files(c), std::set<std::string>{});
  EXPECT_EQ(outputs(c), good);
}

// A --plot run on a shorter survey: the plots of profiles it did not draw
// go, files of other names in plots/ stay.
TEST(EarlierResultsTest, PlotRunLeavesNoPlotOfAProfileItDidNotDraw) {
  ScratchCounty c;
  const RunOptions plot{.plot = true};
  c.write_inputs(survey_of(3));
  ASSERT_EQ(run_county(c.dir(), plot).status, 0);
  for (const char* own : {"plots/notes.svg", "plots/12-R-1.svg", "plots/003-R 3.svg"}) c.write(own, "mine\n");
  c.write_inputs(survey_of(2));
  ASSERT_EQ(run_county(c.dir(), plot).status, 0);
  std::set<std::string> plots;
  for (const std::string& f : listing(c)) {
    if (f.rfind("plots/", 0) == 0) plots.insert(f);
  }
  EXPECT_EQ(plots, (std::set<std::string>{"plots/001-R-1.svg", "plots/002-R-2.svg",
                                          "plots/index.html", "plots/notes.svg",
                                          "plots/12-R-1.svg", "plots/003-R 3.svg"}));
}

// A run that completes says which tables and plots beside it it did not
// write and may not belong to its report; a plain run writes no new file.
TEST(EarlierResultsTest, ExtrasOfOtherInputsAreWarnedAbout) {
  const std::string csv_warning = "; rerun with --csv to bring it up to date [stale-extras]";
  const std::string plot_warning = "; rerun with --plot to bring it up to date [stale-extras]";
  struct Case {
    const char* what;
    std::function<void(ScratchCounty&)> change;  // after a --csv --plot run
    std::vector<std::string> warnings;           // "FILE: warning: TEXT", files from the folder
  };
  const auto other = [](const char* input) {
    return std::string(": warning: made by an earlier run from another ") + input +
           " (RECORD)";
  };
  const Case cases[] = {
      {"the same inputs", [](ScratchCounty&) {}, {}},
      {"another survey",
       [](ScratchCounty& c) { c.write("COUNTY.IN", survey_of(3)); },
       {"profiles.csv" + other("COUNTY.IN") + csv_warning,
        "contours.csv" + other("COUNTY.IN") + csv_warning, "plots" + other("COUNTY.IN") + plot_warning}},
      {"other parameters and factors",
       [](ScratchCounty& c) {
         std::string parameters = parameter_file();
         parameters.replace(0, 11, "OTHER TITLE");
         c.write("COUNTY.100", parameters);
         c.write("efact5.dat", "   1\n       5.0      1.50\n");
       },
       {"profiles.csv" + other("COUNTY.100 and efact5.dat") + csv_warning,
        "contours.csv" + other("COUNTY.100 and efact5.dat") + csv_warning,
        "plots" + other("COUNTY.100 and efact5.dat") + plot_warning}},
      {"no run record",
       [](ScratchCounty& c) {
         fs::remove(c.name("run-record.json"));
         fs::remove_all(c.name("plots"));
       },
       {"profiles.csv: warning: made by an earlier run, and no RECORD says from which inputs" +
            csv_warning,
        "contours.csv: warning: made by an earlier run, and no RECORD says from which inputs" +
            csv_warning}},
      {"a record of a later --plot run",
       [](ScratchCounty& c) { ASSERT_EQ(run_county(c.dir(), RunOptions{.plot = true}).status, 0); },
       {"profiles.csv: warning: made by an earlier run than the one RECORD records" + csv_warning,
        "contours.csv: warning: made by an earlier run than the one RECORD records" + csv_warning}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::map<std::string, std::string> plain;  // a plain run's files, in a folder of its own
    {
      ScratchCounty fresh;
      fresh.write_inputs(survey_of(2));
      k.change(fresh);
      ASSERT_EQ(fresh.run(), 0) << fresh.err();
      plain = outputs(fresh);
    }
    ScratchCounty c;
    c.write_inputs(survey_of(2));
    ASSERT_EQ(run_county(c.dir(), RunOptions{.csv = true, .plot = true}).status, 0);
    k.change(c);
    const std::set<std::string> before = listing(c);
    std::string checked;  // a check warns as the run does, and advises on the rate of response
    for (const std::string& line : lines_of(check_county(c.dir()).messages)) {
      if (line.find("RFAC = 1 - exp(-K*DT)") == std::string::npos) checked += line + "\n";
    }
    ASSERT_EQ(c.run(), 0);
    std::string expected;
    for (std::string w : k.warnings) {
      const std::size_t at = w.find("RECORD");
      w.replace(at, 6, c.name("run-record.json"));
      expected += "dune-erosion: " + c.name(w) + "\n";
    }
    EXPECT_EQ(c.err(), expected);
    EXPECT_EQ(checked, expected);
    EXPECT_EQ(listing(c), before);
    EXPECT_EQ(outputs(c), plain);
  }
}

// The page and the map are made from monuments.csv too: once it changed,
// an earlier page or map is warned about by every run that does not write
// it, whether that run reads monuments.csv or not; the tables are not made
// from it.
TEST(EarlierResultsTest, PageAndMapOfAnotherMonumentsTableAreWarnedAbout) {
  const auto monuments = [](double easting) {
    std::string csv = "range,easting,northing,azimuth\n";
    for (int i = 1; i <= 2; ++i) {
      csv += "R-" + std::to_string(i) + "," + std::to_string(easting) + "," + std::to_string(1000.0 * i) + ",90\n";
    }
    return csv;
  };
  const auto with = [](bool csv, bool plot, bool map) {
    RunOptions o;
    o.csv = csv;
    o.plot = plot;
    if (map) o.map = MapOptions{true, "EPSG:4087", false};
    return o;
  };
  const struct {
    const char* what;
    bool changed;          // monuments.csv after the first run
    bool csv, plot, map;   // the next run's extras
    std::vector<std::pair<std::string, std::string>> stale;  // as the warning names it, its option
  } cases[] = {
      {"the same monuments", false, false, false, false, {}},
      {"a plain run", true, false, false, false, {{"plots", "--plot"}, {"map.geojson", "--map"}}},
      {"a run of the tables", true, true, false, false, {{"plots", "--plot"}, {"map.geojson", "--map"}}},
      {"a run of the map", true, false, false, true, {{"plots", "--plot"}}},
      {"a run of the plots", true, false, true, false, {{"map.geojson", "--map"}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ScratchCounty c;
    c.write_inputs(survey_of(2));
    c.write("monuments.csv", monuments(100000.0));
    ASSERT_EQ(c.run(with(true, true, true)), 0) << c.err();
    if (k.changed) c.write("monuments.csv", monuments(100500.0));
    EXPECT_EQ(c.run(with(k.csv, k.plot, k.map)), 0);
    std::string expected;
    for (const auto& [shown, option] : k.stale) {
      expected += "dune-erosion: " + c.name(shown) + ": warning: made by an earlier run from another monuments.csv (" +
                  c.name("run-record.json") + "); rerun with " + option + " to bring it up to date [stale-extras]\n";
    }
    EXPECT_EQ(c.err(), expected);
  }
}

// The record of a run is the same wherever the county's folder is and
// however often the run is made, and says what the run read and wrote.
TEST(EarlierResultsTest, RunRecord) {
  const std::string survey = survey_of(1) + "R-9     06/2024 XX\n";  // ends at a bad header
  std::string record;
  {
    ScratchCounty c;
    c.write_inputs(survey);
    fs::create_directories(c.name("sub/county"));
    const std::string dir = c.name("sub/county");
    for (const char* f : {"COUNTY.IN", "COUNTY.100", "efact5.dat"}) {
      fs::copy_file(c.name(f), dir + "/" + f);
    }
    ASSERT_EQ(run_county(dir, RunOptions{.csv = true}).status, 0);
    record = slurp(dir + "/run-record.json");
  }
  ScratchCounty c;
  c.write_inputs(survey);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(run_county(c.dir(), RunOptions{.csv = true}).status, 0);
    EXPECT_EQ(c.read("run-record.json"), record);
  }
  const auto input = [&](const char* file) {
    const std::string content = c.read(file);
    Sha256 sha;
    sha.add(content.data(), content.size());
    return "    \"" + std::string(file) + "\": {\n      \"bytes\": " + std::to_string(content.size()) +
           ",\n      \"sha256\": \"" + sha.hex() + "\"\n    }";
  };
  EXPECT_EQ(record,
            "{\n"
            "  \"program\": \"dune-erosion\",\n"
            "  \"version\": \"" DUNE_EROSION_VERSION "\",\n"
            "  \"options\": [\n"
            "    \"--placement=legacy\",\n"
            "    \"--csv\"\n"
            "  ],\n"
            "  \"inputs\": {\n" +
                input("COUNTY.IN") + ",\n" + input("COUNTY.100") + ",\n" + input("efact5.dat") +
                "\n"
                "  },\n"
                "  \"parameters\": [\n"
                "    \"A = 0.12 ft^(1/3), the Dean parameter (line 3), not used: A is fitted to each profile\",\n"
                "    \"K = 0.1 per hour, the rate of response (line 4)\",\n"
                "    \"XMD = 0.08, the beach-face slope, rise over run (line 5)\",\n"
                "    \"EFACT = 1.5, the erosion factor of the report's heading (line 6)\",\n"
                "    \"IAFIT = 1: A fitted to each profile (line 7)\",\n"
                "    \"HBW = 8.0 ft, the breaking wave height (line 8)\",\n"
                "    \"DT = 1.0 h, the storm step (line 9)\",\n"
                "    \"range group 1: range numbers 1 to 49, hydrograph 1 of 12 ordinates, a storm of 12.0 h, "
                "peak ordinate 6.0 (line 34)\",\n"
                "    \"range group 2: range numbers 50 to 199, hydrograph 2 of 12 ordinates, a storm of 12.0 h, "
                "peak ordinate 6.0 (line 47)\",\n"
                "    \"SURGE: 200 peak storm tides, 10.0 to 10.0 ft above mean sea level (line 14 on)\"\n"
                "  ],\n"
                "  \"files\": [\n"
                "    \"COUNTY.dn1\",\n"
                "    \"SURVEY.DAT\",\n"
                "    \"INITIAL.DAT\",\n"
                "    \"ERODED.DAT\",\n"
                "    \"AVALUE.OUT\",\n"
                "    \"VOLUME.OUT\",\n"
                "    \"t.out\",\n"
                "    \"fort.2\",\n"
                "    \"profiles.csv\",\n"
                "    \"contours.csv\"\n"
                "  ],\n"
                "  \"warnings\": [\n"
                "    \"COUNTY.IN:8: warning: columns 17-18: \\\"XX\\\" is not an integer (I2: a whole number in its 2 columns, e.g. 12): not "
                "a profile header, so the survey ends here after 1 profile; this line is not "
                "read [survey-end]\"\n"
                "  ],\n"
                "  \"warning_names\": {\n"
                "    \"survey-end\": 1\n"
                "  },\n"
                "  \"status\": \"complete\"\n"
                "}\n");
}

// Every file under the folder with what it holds.
std::map<std::string, std::string> contents(const ScratchCounty& c) {
  std::map<std::string, std::string> files;
  for (const std::string& f : listing(c)) {
    files[f] = fs::is_directory(c.name(f)) ? "(folder)" : c.read(f);
  }
  return files;
}

// The record's digests are of the bytes the run read, as it read them: an
// input replaced while the run goes on leaves the digest of the one it read.
// So are the digests a plot's footer is given before the survey is read to
// its end: of the files the run holds open, not of those now at their names.
TEST(EarlierResultsTest, RecordNamesTheInputsTheRunRead) {
  ScratchCounty c;
  const std::string survey = "ABC\n" + profile_record("R-1", plain_beach()) + profile_record("R-2", plain_beach());
  c.write_inputs(survey);
  const auto sha = [](const std::string& text) {
    Sha256 d;
    d.add(text.data(), text.size());
    return d.hex();
  };
  std::vector<InputDigest> digests;
  {
    Diagnostics diagnostics;
    CountyInput in(c.dir(), diagnostics, OnError::Stop);
    in.keep_digests(&digests);
    ErosionFactorTable factors;
    StormParameters parameters;
    in.read_erosion_factors(factors);
    in.read_titles(parameters);
    in.read_coefficients(parameters);
    in.read_tables(parameters);
    in.read_county_code();
    SurveyedProfile p;
    ASSERT_TRUE(in.next_profile(p));
    // Others put new files in their places, as an editor saves them.
    for (const char* f : {"COUNTY.IN", "COUNTY.100"}) {
      c.write(std::string(f) + ".new", "replaced\n");
      fs::rename(c.name(std::string(f) + ".new"), c.name(f));
    }
    const std::vector<std::pair<std::string, std::string>> footer = {
        {"COUNTY.IN", sha(survey)}, {"COUNTY.100", sha(parameter_file())}, {"efact5.dat", sha(factor_file())}};
    EXPECT_EQ(in.current_digests(), footer);
    ASSERT_TRUE(in.next_profile(p));
    EXPECT_FALSE(in.next_profile(p));
    in.close();
  }
  ASSERT_EQ(digests.size(), 3u);
  std::map<std::string, std::pair<long long, std::string>> by_file;
  for (const InputDigest& d : digests) by_file[d.file] = {d.bytes, d.sha256};
  const std::map<std::string, std::pair<long long, std::string>> expected = {
      {"COUNTY.IN", {static_cast<long long>(survey.size()), sha(survey)}},
      {"COUNTY.100", {static_cast<long long>(parameter_file().size()), sha(parameter_file())}},
      {"efact5.dat", {static_cast<long long>(factor_file().size()), sha(factor_file())}},
  };
  EXPECT_EQ(by_file, expected);
}

TEST(EarlierResultsTest, CheckLeavesTheFolderAsItIs) {
  ScratchCounty c;
  c.write_inputs(survey_of(2));
  ASSERT_EQ(run_county(c.dir(), RunOptions{.csv = true, .plot = true}).status, 0);
  c.write("COUNTY.100", "TEST COUNTY\n");  // a rerun that fails leaves partial files
  ASSERT_EQ(run_county(c.dir(), RunOptions{.csv = true}).status, 1);
  const std::map<std::string, std::string> before = contents(c);
  ASSERT_EQ(check_county(c.dir(), RunOptions{.csv = true, .plot = true}).status, 1);
  EXPECT_EQ(contents(c), before);
}

TEST(EarlierResultsTest, CheckSaysWhenTheFolderCannotTakeTheFiles) {
  ScratchCounty c;
  c.write_inputs(survey_of(1));
  ASSERT_EQ(chmod(c.dir().c_str(), 0555), 0);
  const std::optional<std::string> checked = as_unprivileged([&] {
    const CountyOutcome o = check_county(c.dir());
    return std::to_string(o.status) + " " + lines_of(o.messages).back();
  });
  chmod(c.dir().c_str(), 0755);
  if (!checked) GTEST_SKIP() << "root, and no unprivileged user to run as";
  EXPECT_EQ(*checked, "1 dune-erosion: " + c.dir() +
                          ": the run cannot create its files in this folder: Permission denied");
}

}  // namespace
}  // namespace dune::testing
