/*
 * Checks which monument rows are taken or refused and the exact text of the warnings, line numbers
 * included. The CSV tests go through messages_of, which writes a temporary file, runs
 * read_monuments on it with a fresh Diagnostics and hands back the table and the rendered
 * messages. The last test needs no file: it fills a ProfileHeader and checks header_monument
 * alone.
 */
#include "extras/monuments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace dune {
namespace {

namespace fs = std::filesystem;

std::string messages_of(const std::string& csv, MonumentTable& table) {
  // The process id keeps test processes running at the same time off each other's file; calls
  // within one process share the name.
  const fs::path path = fs::path(::testing::TempDir()) /
                        ("monuments_" + std::to_string(::getpid()) + ".csv");
  // Binary mode keeps CRLF as spelled, and the unnamed stream closes at the end of this statement,
  // so the text is written out before read_monuments opens it.
  std::ofstream(path, std::ios::binary) << csv;
  Diagnostics d;
  table = read_monuments(path.string(), "monuments.csv", d);
  fs::remove(path);
  return d.render();
}

// Columns by name in any order after a spreadsheet's byte-order mark,
// quoted fields, CRLF line ends, extra columns and blank lines; every row that cannot be used is named with its
// cause and left out.
TEST(MonumentsTest, RowsReadAndRowsRefused) {
  MonumentTable t;
  const std::string messages = messages_of(
      "\xEF\xBB\xBF" "Azimuth,Range,note,Northing,Easting\r\n"
      "98.5,R-1,\"dune walkover, north end\",1183420.25,704512.375\r\n"
      "\r\n"
      "99.25, R-4 ,,1180377.5,705860.125\n"
      "100,R-9,,1176455.875,7071x0.625\n"
      "100,R-10,,0,0\n"
      "400,R-11,,1176455.875,707120.625\n"
      "100,,,1176455.875,707120.625\n"
      "97,R-1,,1,1\n",
      t);
  ASSERT_EQ(t.by_range.size(), 2u);
  EXPECT_EQ(t.by_range.at("R-1").easting, 704512.375);
  EXPECT_EQ(t.by_range.at("R-1").northing, 1183420.25);
  EXPECT_EQ(t.by_range.at("R-1").azimuth_deg, 98.5);
  EXPECT_EQ(t.by_range.at("R-4").azimuth_deg, 99.25);
  EXPECT_EQ(t.line_of.at("R-4"), 4);
  EXPECT_EQ(messages,
            "dune-erosion: monuments.csv:5: warning: the easting, northing and azimuth must be "
            "numbers, found \"7071x0.625\", \"1176455.875\", \"100\": the row is not used [monuments-file]\n"
            "dune-erosion: monuments.csv:6: warning: the easting and northing are both 0: no "
            "position is given: the row is not used [monuments-file]\n"
            "dune-erosion: monuments.csv:7: warning: the azimuth 400.00 is not between 0 and 360 "
            "degrees: the row is not used [monuments-file]\n"
            "dune-erosion: monuments.csv:7: warning: and 2 more rows of monuments.csv that cannot "
            "be used [monuments-file]\n");
}

TEST(MonumentsTest, AFileThatGivesNoMonument) {
  struct Case {
    const char* csv;
    const char* message;
  };
  // The first file's data row is taken for the header and ends the reading; the second never
  // yields a header, so its warning has no line number.
  const Case cases[] = {
      {"R-1,704512.375,1183420.25,98.5\n",
       "dune-erosion: monuments.csv:1: warning: the first row must name the columns range, "
       "easting, northing and azimuth: no profile is on the map [monuments-file]\n"},
      {"\n\n", "dune-erosion: monuments.csv: warning: is empty: no profile is on the map [monuments-file]\n"},
  };
  for (const Case& k : cases) {
    MonumentTable t;
    EXPECT_EQ(messages_of(k.csv, t), k.message);
    EXPECT_TRUE(t.by_range.empty());
  }
  Diagnostics d;
  const MonumentTable missing = read_monuments("/nonexistent/monuments.csv", "monuments.csv", d);
  EXPECT_FALSE(missing.read);
  EXPECT_EQ(d.render(),
            "dune-erosion: monuments.csv: warning: cannot be opened: no profile is on the map "
            "(give monuments.csv beside the inputs, or --monuments-from-header) [monuments-file]\n");
}

TEST(MonumentsTest, HeaderLineFields) {
  ProfileHeader h;
  // These values need at most 23 significant bits, so a float holds them exactly and the
  // comparisons below can be exact.
  h.real1 = 704512.375f, h.real2 = 1183420.25f, h.real3 = 98.5f;
  const HeaderMonument m = header_monument(h);
  ASSERT_TRUE(m.monument);
  EXPECT_EQ(m.monument->easting, 704512.375);
  EXPECT_EQ(m.monument->northing, 1183420.25);
  h.real1 = h.real2 = h.real3 = 0.0f;  // a survey that keeps nothing there
  EXPECT_EQ(header_monument(h).why_not,
            "the easting and northing are both 0: no position is given on header line 1");
}

}  // namespace
}  // namespace dune
