/*
 * Writes a table that fills every row to a temporary file, reads it back, and checks the count and
 * the last row.
 */
#include "records/erosion_factors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace dune {
namespace {

TEST(ErosionFactorTableTest, TableOfItsFullCapacityIsRead) {
  std::string text = " 999\n";
  char line[32];
  for (int J = 1; J <= 999; ++J) {
    // Row 999 has key 100 - 999 = -899.0, and its factor 1.999 is printed as 2.00, hence the 2.0
    // expected below.
    std::snprintf(line, sizeof line, "%10.1f%10.2f\n", 100.0 - J, 1.0 + J / 1000.0);
    text += line;
  }
  std::FILE* f = std::tmpfile();
  if (f == nullptr) throw std::runtime_error("tmpfile failed");
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  RecordReader in("efact5.dat", f);
  ErosionFactorTable t;
  read_erosion_factors(in, t);
  EXPECT_EQ(t.NEFACT, 999);
  EXPECT_EQ(t.EFKEY(999), -899.0f);
  EXPECT_EQ(t.factor(-899.0f), 2.0f);
}

}  // namespace
}  // namespace dune
