// Several counties in one call.
#include "driver/batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;


// Three counties that differ in survey, A fit and factors, and one folder
// whose parameter file is spoiled.
struct Counties {
  ScratchCounty root;
  // The tests reach the folders by position: 0 the example, 1 fitted, 2 plain, 3 broken. The
  // spoiled one must stay last, since one test drops it with pop_back.
  std::vector<std::string> dirs;
  Counties() {
    const fs::path& example = kExampleCounty;
    for (const char* name : {"example", "fitted", "plain", "broken"}) {
      const fs::path d = fs::path(root.dir()) / name;
      fs::create_directories(d);
      // Every folder starts as a full copy of the example; the streams below then truncate and
      // rewrite single files, so what they leave alone is still the example's.
      for (const char* f : {"COUNTY.IN", "COUNTY.100", "efact5.dat"}) fs::copy_file(example / f, d / f);
      dirs.push_back(d.string());
    }
    std::ofstream(fs::path(dirs[1]) / "COUNTY.100") << parameter_file(1, 1.0, 20);
    std::ofstream(fs::path(dirs[2]) / "COUNTY.IN")
        << "ABC\n" + profile_record("R-3", plain_beach()) + profile_record("R-60", plain_beach(18));
    std::ofstream(fs::path(dirs[2]) / "COUNTY.100") << parameter_file(0, 0.5, 8);
    std::ofstream(fs::path(dirs[3]) / "COUNTY.100") << "TITLE\nTITLE\nA                   numberhere\n";
  }
  std::map<std::string, std::string> outputs() const {
    std::map<std::string, std::string> files;
    for (const std::string& d : dirs) {
      for (const char* f : kEightOutputs) {
        // A file that was not written is left out of the map, so comparing two maps compares which
        // files exist as well as their text.
        if (fs::exists(fs::path(d) / f)) files[d + "/" + f] = slurp(fs::path(d) / f);
      }
    }
    return files;
  }
};

// Asking for the summary text is what turns the summary on: with a null `out` the batch runs
// without it.
int run(const std::vector<std::string>& dirs, int jobs, std::string* err = nullptr,
        std::string* out = nullptr) {
  std::ostringstream o, e;
  const int status = run_counties(dirs, BatchOptions{.jobs = jobs, .summary = out != nullptr, .check = false, .run = {}}, o, e);
  if (err) *err = e.str();
  if (out) *out = o.str();
  return status;
}

TEST(BatchTest, SameFilesAsOneCallEachInAnyOrderAndParallelism) {
  Counties c;
  std::string alone_errors;
  for (const std::string& d : c.dirs) {
    std::string err;
    // One call per folder, in the order of `dirs`, so the joined errors are what a single call
    // over the same order must print.
    run({d}, 1, &err);
    alone_errors += err;
  }
  const auto alone = c.outputs();
  // Three complete counties of eight files make 24. The floor keeps two nearly empty maps from
  // passing as equal.
  ASSERT_GT(alone.size(), 20u);

  const std::vector<std::string> reversed(c.dirs.rbegin(), c.dirs.rend());
  for (const auto& [order, jobs] : {std::pair{c.dirs, 1}, std::pair{c.dirs, 8}, std::pair{reversed, 8}}) {
    // Without this, files left by the round before would satisfy the comparison.
    for (const auto& [path, text] : alone) fs::remove(path);
    std::string err;
    EXPECT_EQ(run(order, jobs, &err), 1);
    EXPECT_EQ(c.outputs(), alone) << "jobs " << jobs;
    // The messages follow the order of the folders, so they are compared only for the order in
    // which `alone_errors` was gathered, with 1 job and with 8.
    if (order == c.dirs) {
      EXPECT_EQ(err, alone_errors);
    }
  }
}

TEST(BatchTest, FailingFolderIsReportedAndTheOthersComplete) {
  Counties c;
  std::string err, out;
  ASSERT_EQ(run(c.dirs, 4, &err, &out), 1);
  EXPECT_EQ(without_warnings(err), "dune-erosion: " + c.dirs[3] +
                     "/COUNTY.100:3: columns 21-30: \"numberhere\" is not a number (F10.4: a number in its 10 columns with a decimal point, e.g. 8.0000)" +
                     partial_note(c.dirs[3]) + "\n");
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_EQ(lines.size(), 4u);
  // The total to two decimals, as the county's report prints it.
  const std::string report = slurp(fs::path(c.dirs[0]) / "COUNTY.dn1");
  const std::string label = "TOTAL VOLUME ERODED FOR ALL PROFILES:";
  const std::size_t at = report.find(label);
  ASSERT_NE(at, std::string::npos);
  // Extraction skips the blanks after the label and stops at the next one, which keeps the figure
  // as printed, with no rounding of its own.
  std::istringstream total(report.substr(at + label.size()));
  std::string figure;
  total >> figure;
  // overtopped, every dune cut through, R-38 surveyed to
  // -12.4 ft only.
  EXPECT_EQ(lines[0], c.dirs[0] + ": 10 profiles, sum of the profiles' volumes " + figure +
                          " cubic yards per foot; profiles 2 overtopped, 10 cut through, 0 eroded "
                          "to the landward end of the survey, 1 surveyed above -20 ft only, 0 "
                          "without a storm, 0 with a NaN or negative volume; 0 warnings");
  // rfind from position 0 is a test of the prefix: only the folder and its count of profiles are
  // fixed here, not the volume.
  EXPECT_EQ(lines[2].rfind(c.dirs[2] + ": 2 profiles, sum of the profiles' volumes ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], c.dirs[3] + ": failed");
  EXPECT_NE(slurp(fs::path(c.dirs[0]) / "COUNTY.dn1").find("TOTALS FOR ALL PROFILES"),
            std::string::npos);
}

TEST(BatchTest, AllSucceedingPrintsNoError) {
  Counties c;
  c.dirs.pop_back();
  std::string err;
  EXPECT_EQ(run(c.dirs, 8, &err), 0);
  EXPECT_EQ(without_warnings(err), "");
}

}  // namespace
}  // namespace dune::testing
