#include "records/text.h"

#include <gtest/gtest.h>

#include <string>

namespace dune {
namespace {

TEST(TextTest, OneLineOfAMessage) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"R-4 plain", "R-4 plain"},
      {"a\ndune-erosion: FAKE ERROR\nb", "a\\ndune-erosion: FAKE ERROR\\nb"},
      {"\x1b]0;title\x07", "\\x1B]0;title\\x07"},     // a terminal's title
      {"\x1b[2J\r", "\\x1B[2J\\r"},                   // a cleared screen
      {"col\tumn", "col\\tumn"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7F"},
      {"R-4\xe9", "R-4\\xE9"},                        // Latin-1: not UTF-8
      {"d\xc3\xa9j\xc3\xa0 \xe2\x80\x94 ok", "d\xc3\xa9j\xc3\xa0 \xe2\x80\x94 ok"},  // UTF-8 stands
      {"\xc2\x9b" "31m", "\\xC2\\x9B31m"},            // CSI of the C1 range
      {"\xc0\xaf", "\\xC0\\xAF"},                     // an overlong '/'
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},            // a surrogate
      {"cut \xe2\x80", "cut \\xE2\\x80"},             // a character cut short
  };
  for (const Case& k : cases) {
    EXPECT_EQ(one_line(k.text), k.shown) << k.shown;
    EXPECT_TRUE(is_utf8(one_line(k.text))) << k.shown;
  }
}

TEST(TextTest, Latin1BytesReadAsLetters) {
  struct Case {
    std::string text;
    std::string utf8;
  };
  const Case cases[] = {
      {"R-4", "R-4"},
      {"R-4\xe9", "R-4\xc3\xa9"},
      {"\xff\x80", "\xc3\xbf\xc2\x80"},
      {"caf\xc3\xa9 and caf\xe9", "caf\xc3\xa9 and caf\xc3\xa9"},  // valid UTF-8 kept as it is
  };
  for (const Case& k : cases) {
    EXPECT_EQ(is_utf8(k.text), k.text == k.utf8) << k.text;
    EXPECT_EQ(utf8_from_latin1(k.text), k.utf8) << k.text;
    EXPECT_TRUE(is_utf8(utf8_from_latin1(k.text)));
  }
}

TEST(TextTest, ControlCharactersFound) {
  struct Case {
    const char* text;
    bool control;
  };
  const Case cases[] = {
      {"R-4     ", false},
      {"", false},
      {"col\tumn\r\n", false},          // TAB, CR and LF are kept
      {"caf\xe9", false},                // a Latin-1 letter
      {"d\xc3\xa9j\xc3\xa0", false},      // UTF-8 letters
      {"R-4\x1b[2J", true},             // ESC
      {"del\x7f", true},
      {"\x9b" "31m", true},              // C1 as a Latin-1 byte
      {"\xc2\x9b" "31m", true},          // C1 in UTF-8
  };
  for (const Case& k : cases) EXPECT_EQ(holds_control_character(k.text), k.control) << one_line(k.text);
}

}  // namespace
}  // namespace dune
