#include "extras/alongshore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dune {
namespace {

// Ranges 1 to 10 three apart, then a jump to 40: the usual gap is 3, the
// jump of 13 is more than twice it; even gaps break nowhere.
TEST(AlongshoreTest, ALineBreaksWhereTheRangesJumpBeyondTheUsualSpacing) {
  const struct {
    std::vector<double> x;
    std::vector<bool> breaks;
  } cases[] = {
      {{1, 4, 7, 10, 23, 26}, {false, false, false, false, true, false}},
      {{1, 4, 9, 17, 26, 38, 51, 66, 84, 101}, std::vector<bool>(10, false)},  // the example county
      {{1, 4, 7, 13}, {false, false, false, false}},    // exactly twice: no break
      {{1, 2, 3, 3, 3}, {false, false, false, false, false}},  // median gap 0: none
      {{1, 50}, {false, false}},                          // too few to know the usual
  };
  for (const auto& c : cases) EXPECT_EQ(breaks_before(c.x), c.breaks);
}

// Monuments 300 ft east then 400 ft north of each other, given out of range
// order, and one off the map: distances along the shore 0, 300, 700.
TEST(AlongshoreTest, DistanceAlongTheShoreFromMonumentToMonument) {
  MapSites sites;
  const auto add = [&](int IRNG, bool placed, double e, double n) {
    MapProfile p;
    p.IRNG = IRNG;
    if (placed) p.monument = Monument{e, n, 90.0};
    sites.profiles.push_back(p);
  };
  add(3, true, 300.0, 400.0);
  add(1, true, 0.0, 0.0);
  add(2, true, 300.0, 0.0);
  add(4, false, 0.0, 0.0);
  const std::vector<double> at = alongshore_ft(sites);
  ASSERT_EQ(at.size(), 4u);
  EXPECT_DOUBLE_EQ(at[0], 700.0);
  EXPECT_DOUBLE_EQ(at[1], 0.0);
  EXPECT_DOUBLE_EQ(at[2], 300.0);
  EXPECT_TRUE(std::isnan(at[3]));
}

}  // namespace
}  // namespace dune
