// Range names used twice, in a table whose size does not grow.
#include "driver/range_names.h"

#include <gtest/gtest.h>

#include <string>

namespace dune {
namespace {

TEST(RangeNamesTest, ANameUsedAgainGivesItsFirstPlace) {
  RangeNames names;
  EXPECT_EQ(names.first_use("R-3     ", 2), 0);
  EXPECT_EQ(names.first_use("R-30    ", 8), 0);
  EXPECT_EQ(names.first_use(std::string("\0\0\0\0\0\0\0\0", 8), 14), 0);  // bytes are names too
  EXPECT_EQ(names.first_use("R-3     ", 20), 2);
  EXPECT_EQ(names.first_use("R-3", 26), 2);  // padded with blanks, as the field is
  EXPECT_EQ(names.first_use(std::string("\0\0\0\0\0\0\0\0", 8), 32), 14);
}

TEST(RangeNamesTest, BeyondItsRoomANameIsComparedButNotKept) {
  RangeNames names;
  for (std::size_t n = 1; n <= RangeNames::kMostNames; ++n) {
    const std::string name = std::to_string(n).insert(0, 1, 'P');
    ASSERT_EQ(names.first_use(name, static_cast<long>(n)), 0);
  }
  EXPECT_EQ(names.first_use("P1", 1'000'000), 1);
  EXPECT_EQ(names.first_use("late", 1'000'001), 0);
  EXPECT_EQ(names.first_use("late", 1'000'002), 0);
}

}  // namespace
}  // namespace dune
