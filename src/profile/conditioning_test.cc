#include "profile/conditioning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "records/error.h"

namespace dune {
namespace {

SurveyedProfile surveyed(const std::vector<std::pair<float, float>>& points) {
  SurveyedProfile p;
  p.header.RNG = "R-7     ";
  p.first_line = 12;
  p.header.NPA = static_cast<int>(points.size());
  for (int I = 1; I <= p.header.NPA; ++I) {
    p.XIN(I) = points[I - 1].first;
    p.HIN(I) = points[I - 1].second;
  }
  return p;
}

// A grid conditioned from the given points, on a fresh run-wide grid.
struct Conditioned {
  SurveyedProfile p;
  WorkingGrid g;
  explicit Conditioned(const std::vector<std::pair<float, float>>& points) : p(surveyed(points)) {
    clear_grid(g);
    condition_profile(g, p, "COUNTY.IN");
  }
  float elevation(int J) const { return -g.HA(J); }
};

TEST(SmoothTest, SegmentWidthsAboveEachContour) {
  // Landward points (0, 5) and (50, 12.5), crest at the second point,
  // contours 5 to 12 ft.
  SurveyedProfile p = surveyed({{0.0f, 5.0f}, {50.0f, 12.5f}});
  WorkingGrid g;
  g.NDUNE = 8;
  g.NTOT = 8;
  for (int I = 1; I <= 8; ++I) {
    g.HA(I) = static_cast<float>(4 + I);
    g.XA(I) = 0.0f;
  }
  smooth(g, p, 2, 1, 2);
  EXPECT_FLOAT_EQ(g.XA(8), 50.0f * 0.5f / 7.5f);  // 12 ft: 3.333
  EXPECT_FLOAT_EQ(g.XA(1), 50.0f);                // 5 ft, at the lower end: the whole length
  EXPECT_FLOAT_EQ(g.XA(4), static_cast<float>(50.0 * (12.5 - 8.0) / 7.5));
}

TEST(SmoothTest, LevelSegmentAddsItsLengthOnlyBelowIt) {
  // Seaward face from a crest at 6 ft: a level stretch at 4 ft.
  SurveyedProfile p = surveyed({{0.0f, 6.0f}, {10.0f, 4.0f}, {30.0f, 4.0f}, {40.0f, 2.0f}});
  WorkingGrid g;
  g.NDUNE = 1;
  g.NTOT = 6;  // entry 1 the landward crest, entries 2..6 at 6, 5, 4, 3, 2 ft
  g.HA(1) = 6.0f;
  const float elevations[] = {6, 5, 4, 3, 2};
  for (int I = 2; I <= 6; ++I) g.HA(I) = elevations[I - 2];
  smooth(g, p, 1, 4, 1);
  EXPECT_FLOAT_EQ(g.XA(1), 0.0f);   // the crest contour gains nothing
  EXPECT_FLOAT_EQ(g.XA(3), 5.0f);   // 5 ft: half the first segment
  EXPECT_FLOAT_EQ(g.XA(4), 10.0f);  // 4 ft: at the level stretch, which adds nothing to it
  EXPECT_FLOAT_EQ(g.XA(5), 35.0f);  // 3 ft: first segment, level stretch, half the last
  EXPECT_FLOAT_EQ(g.XA(6), 40.0f);
}

TEST(ConditioningTest, CrestOf9Point8GivesA10FootContourAtTheCrest) {
  Conditioned c({{0.0f, 2.0f}, {40.0f, 9.8f}, {100.0f, 0.0f}, {300.0f, -6.0f}});
  EXPECT_EQ(c.g.IDUNE, 10);
  EXPECT_EQ(c.g.NDUNE, 9);  // 10 ft down to the landward low of 2 ft
  EXPECT_FLOAT_EQ(c.g.XA(1), 40.0f);
  EXPECT_FLOAT_EQ(c.g.XLAND(1), 40.0f);
  EXPECT_EQ(c.g.NELM, 17);  // 10 ft down to -6 ft
  EXPECT_FLOAT_EQ(c.elevation(c.g.NELM), -6.0f);
  EXPECT_FLOAT_EQ(c.g.XLAND(c.g.NDUNE), -1000.0f);
}

// The crest contour is the crest elevation plus 0.2 ft, truncated.
TEST(ConditioningTest, CrestAllowanceIsTwoTenthsOfAFoot) {
  struct Case {
    float crest;
    int IDUNE;
  };
  for (const Case k : {Case{9.8f, 10}, Case{9.75f, 9}, Case{10.79f, 10}, Case{10.8f, 11}}) {
    Conditioned c({{0.0f, 2.0f}, {40.0f, k.crest}, {100.0f, 0.0f}, {300.0f, -6.0f}});
    EXPECT_EQ(c.g.IDUNE, k.IDUNE) << k.crest;
  }
}

TEST(ConditioningTest, FirstOfEqualHighestPointsIsTheCrest) {
  Conditioned c({{0.0f, 1.0f}, {20.0f, 8.0f}, {60.0f, 8.0f}, {120.0f, -3.0f}});
  // Both faces are measured from the first 8 ft point, at 20 ft: the
  // seaward face includes the level crest.
  EXPECT_FLOAT_EQ(c.g.XA(1), 20.0f);
  EXPECT_FLOAT_EQ(c.g.XA(2), static_cast<float>(20.0 + 40.0 + 60.0 * (1.0 / 11.0)));
}

TEST(ConditioningTest, NegativeElevationsTruncateTowardZero) {
  // Highest -0.5 (+0.2 gives -0.3): the crest contour is 0 ft; the seaward
  // low of -25.7 gives a deepest contour at -25 ft.
  Conditioned c({{0.0f, -0.5f}, {500.0f, -25.7f}});
  EXPECT_EQ(c.g.IDUNE, 0);
  EXPECT_EQ(c.g.NELM, 26);
  EXPECT_FLOAT_EQ(c.elevation(26), -25.0f);
  // A landward low of 3.6 ft gives a lowest landward contour at 3 ft.
  Conditioned d({{0.0f, 3.6f}, {50.0f, 12.0f}, {200.0f, -2.0f}});
  EXPECT_EQ(d.g.NDUNE, 12 - 3 + 1);
}

TEST(ConditioningTest, DatumContourHasNegativeZeroDepth) {
  Conditioned c({{0.0f, 5.0f}, {100.0f, -5.0f}});
  const int datum = c.g.IDUNE + 1;
  EXPECT_EQ(c.g.HA(datum), 0.0f);
  EXPECT_TRUE(std::signbit(c.g.HA(datum)));
  EXPECT_FLOAT_EQ(c.g.XA(datum), 50.0f);
}

TEST(ConditioningTest, CrestAsFirstPointHasNoLandwardFace) {
  Conditioned c({{0.0f, 7.5f}, {100.0f, -5.0f}});
  EXPECT_EQ(c.g.NDUNE, 1);
  EXPECT_FLOAT_EQ(c.g.XLAND(1), -1000.0f);
  // Adding 0.2 carries 7.9 past a whole foot: a second dune contour.
  Conditioned d({{0.0f, 7.9f}, {100.0f, -5.0f}});
  EXPECT_EQ(d.g.NDUNE, 2);
  EXPECT_FLOAT_EQ(d.g.XLAND(1), 0.0f);
  EXPECT_FLOAT_EQ(d.g.XLAND(2), -1000.0f);
}

TEST(ConditioningTest, CrestAsLastPointPutsEveryContourAtTheCrest) {
  Conditioned c({{0.0f, -4.0f}, {100.0f, 6.0f}});
  for (int J = 1; J <= c.g.NELM; ++J) EXPECT_FLOAT_EQ(c.g.XA(J), 100.0f) << J;
  EXPECT_EQ(c.g.NELM, 11);  // the seaward low is point 1, at -4 ft
}

TEST(ConditioningTest, BarAndTroughAreFilled) {
  // A trough at -8 ft behind a bar at -4 ft.
  Conditioned c({{0.0f, 6.0f}, {100.0f, 0.0f}, {300.0f, -8.0f}, {400.0f, -4.0f},
                 {500.0f, -8.0f}, {900.0f, -15.0f}});
  for (int J = 2; J <= c.g.NELM; ++J) EXPECT_GE(c.g.XA(J), c.g.XA(J - 1)) << J;
  // At -6 ft: the face above it is 100 + 150 (down to -6) + 50 + 50 (the
  // bar above -6) = 350 ft wide.
  const int J = c.g.IDUNE + 1 + 6;
  EXPECT_FLOAT_EQ(c.elevation(J), -6.0f);
  EXPECT_FLOAT_EQ(c.g.XA(J), 350.0f);
}

TEST(ConditioningTest, NoPointsGivesOneContourAtTheDatum) {
  Conditioned c({});
  EXPECT_EQ(c.g.IDUNE, 0);
  EXPECT_EQ(c.g.NDUNE, 1);
  EXPECT_EQ(c.g.NELM, 1);
  EXPECT_FLOAT_EQ(c.g.XA(1), 0.0f);
  EXPECT_FLOAT_EQ(c.g.XLAND(1), -1000.0f);
  EXPECT_EQ(c.g.NINIT, 2);
}

TEST(ConditioningTest, InitialProfileRunsOverTheCrestAndStopsBelow20Feet) {
  Conditioned c({{0.0f, 2.0f}, {30.0f, 4.0f}, {100.0f, 0.0f}, {800.0f, -30.0f}});
  // Landward 2..4 ft (3 entries), seaward 4 down to -30 ft; the list stops
  // before -21 ft.
  EXPECT_EQ(c.g.NINIT, 3 + (4 + 20 + 1));
  EXPECT_FLOAT_EQ(c.g.HINIT(1), 2.0f);
  EXPECT_FLOAT_EQ(c.g.XINIT(1), 0.0f);
  EXPECT_FLOAT_EQ(c.g.XINIT(3), 30.0f);  // the crest entry sits at the crest
  EXPECT_FLOAT_EQ(c.g.HINIT(c.g.NINIT), -20.0f);
}

TEST(ConditioningTest, OnlyTheFirst200EntriesAreReset) {
  WorkingGrid g;
  g.XA(250) = 7.0f;
  g.XA(200) = 7.0f;
  clear_grid(g);
  EXPECT_FLOAT_EQ(g.XA(200), 0.0f);
  EXPECT_FLOAT_EQ(g.XA(250), 7.0f);
}

TEST(ConditioningTest, ProfileBeyondTheGridIsRejectedWithItsRangeAndPoints) {
  struct Case {
    std::vector<std::pair<float, float>> points;
    const char* message;
  };
  const Case cases[] = {
      {{{0.0f, 150.0f}, {1000.0f, -60.0f}},
       "COUNTY.IN:12: profile \"R-7\": point 1 (line 15): elevation 150.00 ft gives 211 seaward "
       "contours down to the -60.00 ft of point 2; the grid holds 200"},
      {{{0.0f, -100.0f}, {50.0f, 1.0f}, {100.0f, 1.0f}, {150.0f, 1.0f}, {200.0f, 1.0f},
        {250.0f, 150.5f}, {300.0f, 149.0f}},
       "COUNTY.IN:12: profile \"R-7\": point 6 (line 16): elevation 150.50 ft gives 251 dune "
       "contours down to the -100.00 ft of point 1; the grid holds 200"},
  };
  for (const Case& k : cases) {
    SurveyedProfile p = surveyed(k.points);
    WorkingGrid g;
    clear_grid(g);
    try {
      condition_profile(g, p, "COUNTY.IN");
      ADD_FAILURE() << "expected an error: " << k.message;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), k.message);
    }
  }
}

}  // namespace
}  // namespace dune
