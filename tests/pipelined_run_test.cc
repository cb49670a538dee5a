// A run whose records are written by a thread of their own, behind the
// model, leaves what a run without one leaves, byte for byte and message for
// message: after a whole run, and when it stops part way, on a profile it
// cannot read or cannot model, or on a disk that fills up while the model
// has gone on ahead.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/file_size_limit.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

// A warning on every profile, counted past the first few.
std::string survey_of(int profiles) { return left_over_survey("ABC", profiles); }

struct Outcome {
  int status = 0;
  std::string messages;
  std::map<std::string, std::string> files;
};

// The files a run leaves: its eight files (with `csv` the tables and the run
// record too) when it completes, their partial files when it fails.
Outcome run_once(ScratchCounty& c, bool pipelined, bool csv, rlim_t room) {
  std::vector<std::string> files(std::begin(kEightOutputs), std::end(kEightOutputs));
  if (csv) files.insert(files.end(), {"profiles.csv", "contours.csv", "run-record.json"});
  for (const std::string& f : files) {
    std::filesystem::remove(c.name(f));
    std::filesystem::remove(c.name(f + ".partial"));
  }
  RunOptions options;
  options.pipelined = pipelined;
  options.csv = csv;
  Outcome o;
  {
    FileSizeLimit limit(room);
    EXPECT_TRUE(limit.ok());
    o.status = c.run(options);
  }
  o.messages = c.err();
  for (const std::string& f : files) {
    for (const std::string& name : {f, f + ".partial"}) {
      o.files[name] = c.exists(name) ? c.read(name) : "(none)";
    }
  }
  return o;
}

TEST(PipelinedRunTest, SameFilesAndMessagesAsARunWithoutAWritingThread) {
  const std::string whole = survey_of(300);
  // Cut inside the coordinate lines of profile 200.
  const std::string cut = whole.substr(0, whole.find("R-200   ") + 200);
  // Profile 150 beyond the grid's capacity, found by the model while the
  // reading has gone on.
  const std::string deep = whole.substr(0, whole.find("R-150   ")) +
                           profile_record("R-150", {{0, 150}, {1000, -60}}) +
                           whole.substr(whole.find("R-151   "));
  struct Case {
    const char* what;
    std::string survey;
    rlim_t room;
  };
  const Case cases[] = {
      {"a whole run", whole, RLIM_INFINITY},
      {"a profile that ends in its coordinates", cut, RLIM_INFINITY},
      {"a profile beyond the grid", deep, RLIM_INFINITY},
      {"a disk full early", whole, 70001},
      {"a disk full late", whole, 300007},
      {"a disk full before the profile that ends", cut, 150007},
  };
  // The tables are written behind the model too.
  for (const Case& k : cases) {
    for (const bool csv : {false, true}) {
      SCOPED_TRACE(csv ? "with the tables" : "without the tables");
      ScratchCounty c;
      c.write_inputs(k.survey);
      const Outcome alone = run_once(c, false, csv, k.room);
      const Outcome pipelined = run_once(c, true, csv, k.room);
      EXPECT_EQ(pipelined.status, alone.status) << k.what;
      EXPECT_EQ(pipelined.messages, alone.messages) << k.what;
      EXPECT_NE(alone.messages.find("warning: "), std::string::npos) << k.what;
      const bool completes = k.room == RLIM_INFINITY && k.survey == whole;
      EXPECT_EQ(alone.status, completes ? 0 : 1) << k.what;
      EXPECT_NE(alone.files.at(completes ? "SURVEY.DAT" : "SURVEY.DAT.partial"), "(none)") << k.what;
      EXPECT_EQ(pipelined.files, alone.files) << k.what;
    }
  }
}

}  // namespace
}  // namespace dune::testing
