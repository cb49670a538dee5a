/*
 * Builds a parameter file as text, reads it through the three read functions in file order and
 * checks the counts and the last values given, where an error in capacity or line breaks would
 * show.
 */
#include "records/parameters.h"

#include <gtest/gtest.h>

#include "tests/reader_of.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace dune {
namespace {

RecordReader reader_of(const std::string& content) { return testing::reader_of(content, "COUNTY.100"); }

// Every table of the parameter file filled to its capacity: 693 SURGE
// values, 10 range groups, 120 ordinates in the last hydrograph.
TEST(ParametersTest, TablesFilledToCapacityAreRead) {
  std::string text = "TITLE ONE\nTITLE TWO\n";
  char line[64];
  const auto value = [&](const char* format, double v) {
    std::snprintf(line, sizeof line, format, v);
    text += line;
  };
  for (double v : {0.1, 0.05, 0.08, 1.0}) value("VALUE               %10.4f\n", v);
  text += "IAFIT                        0\n";
  for (double v : {8.0, 1.0, 0.0}) value("VALUE               %10.4f\n", v);
  text += "NSURGE                     693\nNHYD                        10\n";
  text += std::string(26, ' ');
  // Eleven bounds from 0 to 700 enclose ten groups. They keep increasing, as the reader expects.
  for (int J = 0; J <= 10; ++J) value("%4.0f", 70.0 * J);
  text += "\n";
  // A line ends after each tenth value and after the last, giving 69 full lines and one of three
  // values.
  for (int I = 1; I <= 693; ++I) value(I % 10 == 0 || I == 693 ? "%7.1f\n" : "%7.1f", I / 10.0);
  for (int J = 1; J <= 10; ++J) {
    // Ordinates rise by 0.1, so the 120th, 12.0, is also the peak expected in SMAX(10).
    const int ordinates = J == 10 ? 120 : 1;
    value("%3.0f\n", ordinates);
    for (int I = 1; I <= ordinates; ++I) value("          %10.2f\n", I / 10.0);
  }
  RecordReader in = reader_of(text);
  StormParameters p;
  read_titles(in, p);
  read_coefficients(in, p);
  read_tables(in, p);
  EXPECT_EQ(p.NSURGE, 693);
  EXPECT_FLOAT_EQ(p.SURGE(693), 69.3f);
  EXPECT_EQ(p.NHYD, 10);
  EXPECT_EQ(p.ITAB(11), 700);
  EXPECT_EQ(p.NH(10), 120);
  EXPECT_FLOAT_EQ(p.HYD(10)(120), 12.0f);
  EXPECT_FLOAT_EQ(p.SMAX(10), 12.0f);
}

}  // namespace
}  // namespace dune
