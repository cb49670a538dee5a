// The golden counties of tests/golden: each run as a user runs it, with the
// options its `options` file gives, and every one of its eight output files
// and its messages compared byte for byte with the expected files kept
// beside it. The
// expected files change only through `make golden-update`.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(DUNE_SOURCE_DIR) / "tests" / "golden";
// The eight output files, and the messages on standard error.
const std::set<std::string> kExpected = {"AVALUE.OUT", "COUNTY.dn1", "ERODED.DAT", "INITIAL.DAT", "SURVEY.DAT",
                                         "VOLUME.OUT", "fort.2",     "t.out",      "messages"};

std::vector<fs::path> counties() {
  std::vector<fs::path> found;
  for (const fs::directory_entry& e : fs::directory_iterator(kGolden)) {
    if (fs::exists(e.path() / "COUNTY.IN")) found.push_back(e.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string options_of(const fs::path& county) {
  std::string options = slurp(county / "options");
  while (!options.empty() && (options.back() == '\n' || options.back() == ' ')) options.pop_back();
  return options;
}

// Where two texts first differ, as "line N: expected ... found ...".
std::string first_difference(const std::string& expected, const std::string& found) {
  const std::vector<std::string> a = lines_of(expected), b = lines_of(found);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "(no line)", y = i < b.size() ? b[i] : "(no line)";
    if (x != y) return "line " + std::to_string(i + 1) + ": expected \"" + x + "\", found \"" + y + "\"";
  }
  return "the line ends differ";
}

TEST(GoldenCountiesTest, EveryOutputFileAsExpected) {
  const std::vector<fs::path> all = counties();
  ASSERT_GE(all.size(), 3u);
  for (const fs::path& county : all) {
    const std::string name = county.filename().string();
    // Of this process: the tests of another build may run at the same time.
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("golden_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* input : {"COUNTY.IN", "COUNTY.100", "efact5.dat"}) {
      fs::copy_file(county / input, dir / input);
    }
    // In the county's folder, so that the messages name the files alone.
    std::string command = "cd '" + dir.string() + "' && '";
    command.append(DUNE_EROSION_BINARY).append("' ").append(options_of(county)).append(" . 2>messages");
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
    // The golden counties take odd paths of the model, but none of them is
    // a mistake of units or magnitude.
    const std::string messages = slurp(dir / "messages");
    for (const char* kind : {"[units]", "[implausible]", "[elevation]", "[shifted-profile]", "[storm-tide]", "[range-order]"}) {
      EXPECT_EQ(messages.find(kind), std::string::npos) << name << ": " << messages;
    }

    std::set<std::string> expected;
    for (const fs::directory_entry& e : fs::directory_iterator(county / "expected")) {
      expected.insert(e.path().filename().string());
    }
    EXPECT_EQ(expected, kExpected) << name;
    for (const std::string& file : kExpected) {
      const std::string want = slurp(county / "expected" / file), got = slurp(dir / file);
      EXPECT_TRUE(want == got) << name << "/" << file << ": " << first_difference(want, got);
    }
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace dune::testing
