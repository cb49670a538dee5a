/*
 * Checks digests against known SHA-256 values, and checks that a record written by run_record_json
 * can be read through StoredRecord, with its blanks or without them.
 */
#include "driver/run_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace dune {
namespace {

TEST(RunRecordTest, DigestOfAFile) {
  struct Case {
    std::string content;
    const char* sha256;
  };
  // Known SHA-256 values; a million bytes take several reads.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The process id in the name keeps test processes that run at the same time from overwriting
  // each other's file.
  const std::string path = ::testing::TempDir() + "run_record_digest_" + std::to_string(getpid());
  for (const Case& k : cases) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(k.content.data(), 1, k.content.size(), f);
    std::fclose(f);
    // The name passed differs from the path on purpose: the digest carries the label it is given,
    // not one taken from the path.
    const InputDigest d = digest_of(path, "COUNTY.IN");
    EXPECT_EQ(d.file, "COUNTY.IN");
    EXPECT_EQ(d.bytes, static_cast<long long>(k.content.size()));
    EXPECT_EQ(d.sha256, k.sha256);
  }
  std::remove(path.c_str());
  EXPECT_THROW(digest_of(path, "COUNTY.IN"), Error);
}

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

}  // namespace
}  // namespace dune
