#include "driver/run_record.h"

#include <gtest/gtest.h>

#include <cstdio>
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
  record.warnings = {"COUNTY.IN:3: warning: \"contours.csv\" and \"efact5.dat\" named here"};
  std::string compact;  // the same record as another tool may rewrite it
  for (char c : run_record_json(record)) {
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
  EXPECT_EQ(StoredRecord{"{\"files\": [\"profiles.csv\"]}"}.sha256_of("COUNTY.IN"), "");
  EXPECT_FALSE(StoredRecord{"not a record"}.lists("profiles.csv"));
}

}  // namespace
}  // namespace dune
