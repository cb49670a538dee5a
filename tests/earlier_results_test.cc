// Runs in a folder that already holds results: a run that fails keeps them
// byte for byte and leaves its own records in partial files; a run that
// completes replaces them all and clears partial files of earlier failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;

const char* const kOutputs[] = {"COUNTY.dn1", "SURVEY.DAT", "INITIAL.DAT", "ERODED.DAT",
                                "AVALUE.OUT", "VOLUME.OUT", "t.out",       "fort.2"};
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
  for (const std::string f : kOutputs) {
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
  for (const char* f : kOutputs) headings[f] = "";
  headings["t.out"] = kToutHeading;
  headings["fort.2"] = " 8.000000\n";
  std::map<std::string, std::string> all_but_tout = three;
  all_but_tout.erase("t.out");

  struct Case {
    const char* what;
    std::function<void(ScratchCounty&)> spoil;
    std::string message;  // after "dune-erosion: DIR/"
    std::map<std::string, std::string> partials;
  };
  const Case cases[] = {
      {"a letter typed into a surge value",
       [](ScratchCounty& c) {
         std::string parameters = parameter_file();
         const std::size_t line14 = parameters.find("   10.0");
         parameters[line14 + 4] = 'x';
         c.write("COUNTY.100", parameters);
       },
       "COUNTY.100:14: columns 1-7: \"1x.0\" is not a number (F7.1)", headings},
      {"t.out on a full disk",
       [](ScratchCounty& c) { fs::create_symlink("/dev/full", c.name("t.out.partial")); },
       "t.out: No space left on device", all_but_tout},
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
    ASSERT_EQ(c.run(), 1);
    EXPECT_EQ(c.err(), "dune-erosion: " + c.name(k.message) +
                           "; the earlier results are kept; this run's records are in " +
                           c.name("COUNTY.dn1.partial") + " and the other .partial files\n");
    EXPECT_EQ(outputs(c), earlier);
    // /dev/full reads as endless zeros.
    if (fs::is_symlink(c.name("t.out.partial"))) fs::remove(c.name("t.out.partial"));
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

}  // namespace
}  // namespace dune::testing
