#include "profile/storm_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "profile/dean_fit.h"

namespace dune {
namespace {

// Groups 1..19 and 20..39 with their hydrographs.
StormParameters two_groups(const std::vector<float>& first, const std::vector<float>& second) {
  StormParameters par;
  par.NHYD = 2;
  par.ITAB(1) = 1;
  par.ITAB(2) = 20;
  par.ITAB(3) = 40;
  par.NSURGE = 40;
  par.SURGE(19) = 6.0f;
  par.SURGE(20) = 9.0f;
  par.SURGE(25) = 9.0f;
  const std::vector<float>* hyd[] = {&first, &second};
  for (int J = 1; J <= 2; ++J) {
    par.NH(J) = static_cast<int>(hyd[J - 1]->size());
    for (int I = 1; I <= par.NH(J); ++I) {
      par.HYD(J)(I) = (*hyd[J - 1])[I - 1];
      if (par.HYD(J)(I) > par.SMAX(J)) par.SMAX(J) = par.HYD(J)(I);
    }
  }
  return par;
}

StormSeries storm_of(const StormParameters& par, const char* RNG, float offset = 0.0f) {
  ProfileHeader h;
  h.RNG = RNG;
  WorkingGrid g;
  StormSeries s;
  set_up_storm(par, h, g, s, offset);
  return s;
}

// A raised storm tide lifts every step by the offset, the peak with them; a
// range with no storm step stays without one.
TEST(StormSetupTest, OffsetRaisesEveryStepAndThePeak) {
  const StormParameters par = two_groups({1, 2, 1}, {1, 3, 2, 1});
  const StormSeries s = storm_of(par, "R-25    ", 1.5f);
  ASSERT_EQ(s.NT, 4);
  const float expected[] = {4.5f, 10.5f, 7.5f, 4.5f};
  for (int N = 1; N <= 4; ++N) EXPECT_EQ(s.STIDE(N), expected[N - 1]) << N;
  EXPECT_EQ(s.WTL, 10.5);
  EXPECT_EQ(storm_of(par, "R-45    ", 1.5f).NT, 0);
  EXPECT_EQ(storm_of(par, "R-45    ", 1.5f).WTL, 0.0);
}

TEST(StormSetupTest, HydrographScaledToTheRangesPeak) {
  const StormParameters par = two_groups({1, 2, 1}, {1, 3, 2, 1});
  const StormSeries s = storm_of(par, "R-25    ");
  EXPECT_EQ(s.IRNG, 25);
  ASSERT_EQ(s.NT, 4);
  const float expected[] = {3, 9, 6, 3};
  for (int N = 1; N <= 4; ++N) EXPECT_FLOAT_EQ(s.STIDE(N), expected[N - 1]) << N;
  EXPECT_DOUBLE_EQ(s.WTL, 9.0);
}

TEST(StormSetupTest, GroupBoundsAreInclusiveBelowExclusiveAbove) {
  const StormParameters par = two_groups({1, 2, 1}, {1, 3, 2, 1});
  EXPECT_EQ(storm_of(par, "R-19    ").NT, 3);
  EXPECT_EQ(storm_of(par, "R-20    ").NT, 4);
}

TEST(StormSetupTest, GroupWithoutAPositiveOrdinateTakesThePreviousShape) {
  const StormParameters par = two_groups({1, 2, 1}, {-1, 0, -2, -1, 0});
  const StormSeries s = storm_of(par, "R-25    ");
  EXPECT_EQ(s.NT, 5);  // its own number of steps
  EXPECT_FLOAT_EQ(s.STIDE(2), 9.0f);
  EXPECT_DOUBLE_EQ(s.WTL, 9.0);
}

TEST(StormSetupTest, NoStormStepOutsideEveryGroupOrWithoutAnyShape) {
  EXPECT_EQ(storm_of(two_groups({1, 2, 1}, {1, 3}), "R-45    ").NT, 0);
  EXPECT_EQ(storm_of(two_groups({1, 2, 1}, {1, 3}), "AB      ").NT, 0);  // range 0
  const StormSeries flat = storm_of(two_groups({0, -1}, {1, 3}), "R-5     ");
  EXPECT_EQ(flat.NT, 0);
  EXPECT_EQ(flat.WTL, 0.0);
}

TEST(StormSetupTest, RangeWithoutASurgeValueGetsAFlatSeriesAtTheDatum) {
  const StormSeries s = storm_of(two_groups({1, 2, 1}, {1, 3}), "R-7     ");
  EXPECT_EQ(s.NT, 3);
  EXPECT_EQ(s.STIDE(2), 0.0f);
  EXPECT_EQ(s.WTL, 0.0);
}

TEST(StormSetupTest, LastRangeOfTheSurgeTable) {
  StormParameters par = two_groups({1, 2, 1}, {1, 3, 2, 1});
  par.ITAB(3) = 1000;
  par.NSURGE = StormParameters::kRanges;
  par.SURGE(693) = 4.0f;
  EXPECT_DOUBLE_EQ(storm_of(par, "R-693   ").WTL, 4.0);
  EXPECT_EQ(storm_of(par, "R-694   ").WTL, 0.0);  // beyond the table: no SURGE value
}

// A grid whose contours 1..N lie at depths -2, -1, -0.0, 1, 2, ... with the
// given positions.
WorkingGrid fitted_grid(const std::vector<float>& positions, int top) {
  WorkingGrid g;
  g.NELM = static_cast<int>(positions.size());
  for (int J = 1; J <= g.NELM; ++J) {
    g.HA(J) = -static_cast<float>(top - (J - 1));
    g.XA(J) = positions[J - 1];
  }
  return g;
}

TEST(DeanFitTest, ExactDeanProfileGivesItsA) {
  // depth = 0.1 (x - 250)^(2/3): x = 250 + (depth / 0.1)^1.5.
  std::vector<float> x = {200, 230, 250};
  for (int d = 1; d <= 20; ++d) x.push_back(static_cast<float>(250.0 + std::pow(d / 0.1, 1.5)));
  const WorkingGrid g = fitted_grid(x, 2);
  EXPECT_NEAR(fit_dean_A(g, g.NELM, 0.5f), 0.1f, 1e-6);
}

TEST(DeanFitTest, DatumAtTheMonumentIsNoShoreline) {
  // The datum contour at 0.0 ft cannot be the origin: the next one is, and
  // the fit starts one contour deeper.
  std::vector<float> x = {0, 100};
  for (int d = 2; d <= 10; ++d) x.push_back(static_cast<float>(100.0 + std::pow((d - 1) / 0.2, 1.5)));
  const WorkingGrid g = fitted_grid(x, 0);
  // Depths 2..10 at distances ((d-1)/0.2)^1.5 from the origin: not an exact
  // Dean profile in d, but an exact one in d - 1 would give 0.2.
  double mean = 0.0;
  for (int d = 2; d <= 10; ++d) {
    mean += std::log(static_cast<double>(d)) - 0.6666667f * std::log(std::pow((d - 1) / 0.2, 1.5));
  }
  EXPECT_NEAR(fit_dean_A(g, g.NELM, 0.5f), std::exp(mean / 9), 1e-5);
}

TEST(DeanFitTest, NothingToFitKeepsTheFilesA) {
  const WorkingGrid g = fitted_grid({50, 80, 100}, 2);  // down to the datum only
  EXPECT_EQ(fit_dean_A(g, g.NELM, 0.13f), 0.13f);
}

}  // namespace
}  // namespace dune
