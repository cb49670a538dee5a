// Axis ticks: round steps over a range, none over a range that is empty or
// not finite (a county without profiles, a degenerate profile).
#include "extras/axis.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace dune {
namespace {

TEST(AxisTest, Ticks) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double lo, hi;
    int target;
    std::vector<double> expected;
    int decimals;
  } cases[] = {
      {-3, 101, 5, {0, 50, 100}, 0},  // steps of 50: the round step above 104 / 5
      {0.05, 0.32, 4, {0.1, 0.2, 0.3}, 1},
      {1, 1.5, 1, {1.0, 1.2, 1.4}, 1},  // a step of 0.5 gives two: never fewer than three
      {5, 5, 4, {}, 0},
      {7, 2, 4, {}, 0},
      {nan, 1, 4, {}, 0},
      {-inf, inf, 4, {}, 0},
      {-1.7e308, 1.7e308, 4, {}, 0},  // the width overflows
  };
  for (const auto& c : cases) {
    int decimals = -1;
    const std::vector<double> t = ticks(c.lo, c.hi, c.target, decimals);
    ASSERT_EQ(t.size(), c.expected.size()) << c.lo << " " << c.hi;
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.expected[i], 1e-12);
    EXPECT_EQ(decimals, c.decimals) << c.lo << " " << c.hi;
  }
}

}  // namespace
}  // namespace dune
