#include "driver/run_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace dune {
namespace {

TEST(RunRecordTest, AStoredRecordReadsBack) {
  RunRecord record;
  record.options = {"--placement=legacy", "--csv"};
  record.inputs = {{"COUNTY.IN", 10, std::string(64, 'a')},
                   {"COUNTY.100", 20, std::string(64, 'b')},
                   {"efact5.dat", 30, std::string(64, 'c')}};
  record.files = {"COUNTY.dn1", "profiles.csv"};
  // The quotes are escaped in the JSON, so the name of an input followed by a backslash must not
  // pass for a key, nor contours.csv for a listed file.
  record.warnings = {"COUNTY.IN:3: warning: \"contours.csv\" and \"efact5.dat\" named here"};
  std::string compact;  // the same record as another tool may rewrite it
  for (char c : run_record_json(record)) {
    // This drops blanks inside strings too, which changes the warning but none of the names and
    // digests looked up below.
    if (c != ' ' && c != '\n') compact += c;
  }
  for (const std::string& text : {run_record_json(record), compact}) {
    const StoredRecord stored{text};
    EXPECT_EQ(stored.sha256_of("COUNTY.IN"), std::string(64, 'a'));
    EXPECT_EQ(stored.sha256_of("COUNTY.100"), std::string(64, 'b'));
    EXPECT_EQ(stored.sha256_of("efact5.dat"), std::string(64, 'c'));
    EXPECT_TRUE(stored.lists("profiles.csv"));
    EXPECT_FALSE(stored.lists("contours.csv"));  // named in a warning only
  }
  // Text without the key looked for gives an empty digest or false, not an exception.
  EXPECT_EQ(StoredRecord{"{\"files\": [\"profiles.csv\"]}"}.sha256_of("COUNTY.IN"), "");
  EXPECT_FALSE(StoredRecord{"not a record"}.lists("profiles.csv"));
}

// The record of a run that failed, from its warnings on (the whole-run
// tests give the rest): its status and errors last, the text of each line as
// the tables show it, the names of warnings only where there are any.
TEST(RunRecordTest, AFailedRunsRecord) {
  RunRecord record;
  record.options = {"--placement=legacy", "--csv"};
  record.files = {"COUNTY.dn1.partial"};
  record.warnings = {"COUNTY.IN:2: warning: profile \"R-7\xE9\x85\" [latin-1]"};
  record.warning_names = {{"latin-1", 1}};
  record.errors = {"COUNTY.IN:41: columns 9-15: \"x0.96\" is not a number"};
  const std::string text = run_record_json(record);
  EXPECT_EQ(text.substr(text.find("  \"inputs\"")),
            "  \"inputs\": {},\n"
            "  \"parameters\": [],\n"
            "  \"files\": [\n"
            "    \"COUNTY.dn1.partial\"\n"
            "  ],\n"
            "  \"warnings\": [\n"
            "    \"COUNTY.IN:2: warning: profile \\\"R-7\xC3\xA9\xEF\xBF\xBD\\\" [latin-1]\"\n"
            "  ],\n"
            "  \"warning_names\": {\n"
            "    \"latin-1\": 1\n"
            "  },\n"
            "  \"status\": \"failed\",\n"
            "  \"errors\": [\n"
            "    \"COUNTY.IN:41: columns 9-15: \\\"x0.96\\\" is not a number\"\n"
            "  ]\n"
            "}\n");
}

// A record as the program wrote it before the library wrote it (inputs on a
// line each, control characters as \\u escapes), as it stands in users'
// folders: a later run still reads its inputs and files.
TEST(RunRecordTest, AnEarlierProgramsRecordReadsBack) {
  std::ifstream in(std::string(DUNE_SOURCE_DIR) + "/tests/stored/run-record.json", std::ios::binary);
  ASSERT_TRUE(in) << "tests/stored/run-record.json";
  const StoredRecord stored{std::string(std::istreambuf_iterator<char>(in), {})};
  EXPECT_EQ(stored.sha256_of("COUNTY.IN"), "b023a654f9e4544070ac06cb8d6dbd925bb0047e4fe4f2ab25915ad77e4b21e0");
  EXPECT_EQ(stored.sha256_of("COUNTY.100"), "00894cc26f9f8b44e652b57620436da34301126f926b813a5ec789080006bea7");
  EXPECT_EQ(stored.sha256_of("efact5.dat"), "90534ee7cd610f2d8d6fae63ba3ab74133f1923510e64f7d42dabfe162b5d8c3");
  EXPECT_EQ(stored.sha256_of("monuments.csv"), "0e751ec1c8282846fac0fe3bb15b2ff39820022663c856ae4d07032cbdb415fd");
  for (const char* file : {"profiles.csv", "contours.csv", "map.geojson"}) EXPECT_TRUE(stored.lists(file)) << file;
  EXPECT_FALSE(stored.lists("plots/index.html"));
}

}  // namespace
}  // namespace dune
