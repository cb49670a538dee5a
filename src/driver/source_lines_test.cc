// Messages with their input line and a caret line under the columns named.
#include "driver/source_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace dune {
namespace {

TEST(SourceLinesTest, TheLineAndACaretUnderTheColumnsOfEachMessageThatNamesThem) {
  const std::string path = ::testing::TempDir() + "source_lines_" + std::to_string(::getpid()) + ".100";
  // The temporary stream closes at the end of this statement, so the contents are written out
  // before the file is read back.
  std::ofstream(path) << "TITLE\nK RATE PER HOUR         0,1000\n  -50,0   8.00\n";
  const std::string messages =
      "dune-erosion: " + path + ":2: columns 21-30: \"0,1000\" is not a number (F10.4: a number in its 10 columns with a decimal point, e.g. 8.0000)\n"
      "dune-erosion: " + path + ":3: warning: column 4 holds a comma [tab]\n"
      "dune-erosion: " + path + ":3: warning: the peak storm tide (" + path + ":2: columns 1-7) [storm-tide]\n"
      "dune-erosion: " + path + ": cannot replace: Permission denied\n"
      "dune-erosion: " + path + ":9: columns 1-7: a line the file does not have\n";
  EXPECT_EQ(with_source_lines(messages),
            "dune-erosion: " + path + ":2: columns 21-30: \"0,1000\" is not a number (F10.4: a number in its 10 columns with a decimal point, e.g. 8.0000)\n"
            " 2 | K RATE PER HOUR         0,1000\n"
            "   |                     ^^^^^^^^^^\n"
            "dune-erosion: " + path + ":3: warning: column 4 holds a comma [tab]\n"
            " 3 |   -50,0   8.00\n"
            "   |    ^\n"
            // Columns of another file's line, a message without a line, a
            // line past the file's end: the message alone.
            "dune-erosion: " + path + ":3: warning: the peak storm tide (" + path + ":2: columns 1-7) [storm-tide]\n"
            "dune-erosion: " + path + ": cannot replace: Permission denied\n"
            "dune-erosion: " + path + ":9: columns 1-7: a line the file does not have\n");
  // Reached even when the comparison fails, since EXPECT_EQ, unlike ASSERT_EQ, does not leave the
  // test.
  std::filesystem::remove(path);
}

TEST(SourceLinesTest, ALongLineIsShownAroundTheColumnsAndBytesAsOneColumnEach) {
  // The process id keeps test processes that run at once off each other's file.
  const std::string path = ::testing::TempDir() + "source_lines_long_" + std::to_string(::getpid());
  std::ofstream(path) << std::string(200, '7') << "x\tz\n";
  // Columns 201 to 203 are x, the tab and z. The last nine sevens, columns 192 to 200, stay behind
  // three dots, so 3 + 9 blanks precede the carets. The tab becomes one blank to keep them
  // aligned.
  EXPECT_EQ(with_source_lines("dune-erosion: " + path + ":1: columns 201-203: here\n"),
            "dune-erosion: " + path + ":1: columns 201-203: here\n"
            " 1 | ..." + std::string(9, '7') + "x z\n"
            "   |    " + std::string(9, ' ') + "^^^\n");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace dune
