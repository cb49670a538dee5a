#include "records/input_digest.h"

#include <gtest/gtest.h>

#include <string>

#include "records/format.h"
#include "tests/reader_of.h"

namespace dune {
namespace {

struct Known {
  std::string content;
  const char* sha256;
};
// Known SHA-256 values; a million bytes take several blocks.
const Known kKnown[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(InputDigestTest, KnownValues) {
  for (const Known& k : kKnown) {
    Sha256 sha;
    // In two pieces: the digest is of the bytes in order, however they come.
    sha.add(k.content.data(), k.content.size() / 3);
    sha.add(k.content.data() + k.content.size() / 3, k.content.size() - k.content.size() / 3);
    EXPECT_EQ(sha.hex(), k.sha256);
  }
}

// A reader's digest is of the whole file, each byte once, whether the
// reading stopped early, read ahead and came back, or read to the end.
TEST(InputDigestTest, ReaderDigestsEveryByteOnce) {
  // Lines over two blocks and more, the last without a line end.
  std::string lines = "  12\n\n   \nnot blank\n";
  for (int i = 0; i < 4000; ++i) lines += std::string(39, 'x') + "\n";
  lines += "last";
  struct Case {
    const char* what;
    std::string content;
    int lines_read;  // before the digest is finished
    bool look_ahead;  // before every 500th line
  };
  const Case cases[] = {
      {"nothing read", lines, 0, false},
      {"the first line read", lines, 1, false},
      {"lines left counted, then read on", lines, 2, true},
      {"past the first block, reading ahead", lines, 2000, true},
      {"every line read", lines, 4005, false},
      {"a million bytes of one line's worth each", std::string(1000000, 'a'), 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RecordReader r = testing::reader_of(k.content);
    r.keep_digest();
    std::string_view line;
    for (int i = 0; i < k.lines_read; ++i) {
      if (k.look_ahead && i % 500 == 0) r.non_blank_lines_left();
      ASSERT_TRUE(r.read_text_line(line));
    }
    const InputDigest d = r.finish_digest("COUNTY.IN");
    Sha256 whole;
    whole.add(k.content.data(), k.content.size());
    EXPECT_EQ(d.file, "COUNTY.IN");
    EXPECT_EQ(d.bytes, static_cast<long long>(k.content.size()));
    EXPECT_EQ(d.sha256, whole.hex());
  }
}

}  // namespace
}  // namespace dune
