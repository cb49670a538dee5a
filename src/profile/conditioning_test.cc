#include "profile/conditioning.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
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
  level_face(g, p, 2, 1, 2);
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
  level_face(g, p, 1, 4, 1);
  EXPECT_FLOAT_EQ(g.XA(1), 0.0f);   // the crest contour gains nothing
  EXPECT_FLOAT_EQ(g.XA(3), 5.0f);   // 5 ft: half the first segment
  EXPECT_FLOAT_EQ(g.XA(4), 10.0f);  // 4 ft: at the level stretch, which adds nothing to it
  EXPECT_FLOAT_EQ(g.XA(5), 35.0f);  // 3 ft: first segment, level stretch, half the last
  EXPECT_FLOAT_EQ(g.XA(6), 40.0f);
}

// Each segment of the face added to every entry below its upper end in
// turn, entry by entry: what level_face() must give, to the bit.
void level_face_entry_by_entry(WorkingGrid& g, const SurveyedProfile& p, int NSTART, int NFINI,
                           int IDIR) {
  const int step = IDIR == 2 ? -1 : 1;
  const int first = IDIR == 2 ? NSTART - 1 : NSTART;
  const int last = IDIR == 2 ? NFINI : NFINI - 1;
  const int NEL2 = IDIR == 2 ? 1 : g.NTOT;
  for (int N = first; N != last + step; N += step) {
    const double H1 = p.HIN(N), H2 = p.HIN(N + 1);
    const double DH = std::fabs(H1 - H2);
    const double DX = static_cast<double>(p.XIN(N + 1)) - p.XIN(N);
    const double HU = H1 < H2 ? H2 : H1, HL = H2 < H1 ? H2 : H1;
    for (int K = g.NDUNE;; K += step) {
      if (g.HA(K) < HU) {
        const double DEL1 = g.HA(K) > HL ? (HU - g.HA(K)) / DH : 1.0;
        g.XA(K) = static_cast<float>(g.XA(K) + (g.HA(K) > HL ? DEL1 * DX : DX));
      }
      if (K == NEL2) break;
    }
  }
}

// Both faces of `p` smoothed over the double-face list of its contours
// IBOTL..IDUNE (landward) and IDUNE..IBOTS (seaward), starting from `start`.
WorkingGrid smoothed(const SurveyedProfile& p, int IMAX, int IBOTL, int IDUNE, int IBOTS,
                     float start, bool entry_by_entry) {
  WorkingGrid g;
  g.NDUNE = IDUNE - IBOTL + 1;
  g.NTOT = g.NDUNE + IDUNE - IBOTS + 1;
  for (int I = 1; I <= g.NDUNE; ++I) g.HA(I) = static_cast<float>(IBOTL + I - 1);
  for (int I = g.NDUNE + 1; I <= g.NTOT; ++I) g.HA(I) = static_cast<float>(IDUNE - (I - g.NDUNE - 1));
  for (int I = 1; I <= g.NTOT; ++I) g.XA(I) = start;
  const auto sweep = entry_by_entry ? level_face_entry_by_entry : level_face;
  sweep(g, p, IMAX, 1, 2);
  sweep(g, p, IMAX, p.header.NPA, 1);
  return g;
}

// Entries below the deepest point reached so far are not visited one by
// one; every entry must still end as if it had been.
TEST(SmoothTest, EveryEntryAsIfEachSegmentWereAddedToItInTurn) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> points;  // the crest the highest
    float start;
  };
  std::vector<Case> cases = {
      {"dune, beach, bar and trough", {{0, 2}, {30, 14}, {60, 6}, {200, -9}, {260, -5}, {400, -16}}, 0.0f},
      {"trough deeper than the end", {{0, 12}, {100, -20}, {150, -4}, {300, -12}}, 0.0f},
      {"level stretches", {{0, 1}, {10, 9}, {20, 9}, {40, 3}, {90, 3}, {95, -6}}, 0.0f},
      {"points within one foot", {{0, 8.4f}, {7, 8.1f}, {9, 7.95f}, {16, 7.2f}, {30, 6.99f}}, 0.0f},
      {"negative zero to start", {{0, 5}, {50, -5}, {80, -7}}, -0.0f},
      {"a distance without end", {{0, 6}, {kInf, 1}, {300, -8}}, 0.0f},
      {"an elevation not a number", {{0, 6}, {10, kNaN}, {300, -8}}, 0.0f},
      {"the start not a number", {{0, 6}, {300, -8}}, kNaN},
  };
  // Profiles of the benchmark's kind: a dune, a beach and an offshore
  // curve with bars, points a few feet to a hundred feet apart.
  std::mt19937 random(17);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int n = 0; n < 200; ++n) {
    std::vector<std::pair<float, float>> points;
    float x = 0.0f, h = 2.0f + 6.0f * unit(random);
    const float crest = h + 4.0f + 15.0f * unit(random);
    while (h < crest) points.push_back({x += 2.0f + 20.0f * unit(random), h += 3.0f * unit(random)});
    while (h > -30.0f && points.size() < 150) {
      h += unit(random) < 0.2f ? 2.5f * unit(random) : -1.8f * unit(random);
      points.push_back({x += 1.0f + 120.0f * unit(random), h});
    }
    cases.push_back({"generated", points, 0.0f});
  }

  for (const Case& k : cases) {
    const SurveyedProfile p = surveyed(k.points);
    int IMAX = 1, IMINL = 1, IMINS = 1;
    for (int I = 1; I <= p.header.NPA; ++I) {
      if (p.HIN(I) > p.HIN(IMAX)) IMAX = I;
    }
    for (int I = 1; I <= IMAX; ++I) {
      if (p.HIN(I) < p.HIN(IMINL)) IMINL = I;
    }
    for (int I = IMAX; I <= p.header.NPA; ++I) {
      if (p.HIN(I) < p.HIN(IMINS)) IMINS = I;
    }
    const int IDUNE = static_cast<int>(p.HIN(IMAX) + 0.2f);
    const int IBOTL = static_cast<int>(p.HIN(IMINL)), IBOTS = static_cast<int>(p.HIN(IMINS));
    const WorkingGrid fast = smoothed(p, IMAX, IBOTL, IDUNE, IBOTS, k.start, false);
    const WorkingGrid plain = smoothed(p, IMAX, IBOTL, IDUNE, IBOTS, k.start, true);
    for (int I = 1; I <= fast.NTOT; ++I) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(fast.XA(I)), std::bit_cast<std::uint32_t>(plain.XA(I)))
          << k.what << ", entry " << I << ": " << fast.XA(I) << " against " << plain.XA(I);
    }
  }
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
       "COUNTY.IN:12: profile \"R-7\": the count of seaward contours must be at most 200, found 211 "
       "from point 1 (line 15): elevation 150.00 ft, down to the -60.00 ft of point 2: check the two "
       "elevations"},
      // One contour beyond the grid: the whole feet from 150 down to -50.
      {{{0.0f, 150.0f}, {1000.0f, -50.0f}},
       "COUNTY.IN:12: profile \"R-7\": the count of seaward contours must be at most 200, found 201 "
       "from point 1 (line 15): elevation 150.00 ft, down to the -50.00 ft of point 2: check the two "
       "elevations"},
      {{{0.0f, -100.0f}, {50.0f, 1.0f}, {100.0f, 1.0f}, {150.0f, 1.0f}, {200.0f, 1.0f},
        {250.0f, 150.5f}, {300.0f, 149.0f}},
       "COUNTY.IN:12: profile \"R-7\": the count of dune contours must be at most 200, found 251 "
       "from point 6 (line 16): elevation 150.50 ft, down to the -100.00 ft of point 1: check the two "
       "elevations"},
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

// A face of as many contours as the grid holds: -49.5 ft truncates to the
// -49 ft contour, 200 whole feet below the 150 ft crest contour.
TEST(ConditioningTest, AFaceOfAsManyContoursAsTheGridHoldsIsConditioned) {
  const SurveyedProfile p = surveyed({{0.0f, 150.0f}, {1000.0f, -49.5f}});
  WorkingGrid g;
  clear_grid(g);
  condition_profile(g, p, "COUNTY.IN");
  EXPECT_EQ(g.NTOT - g.NDUNE, WorkingGrid::kContours);
  EXPECT_FLOAT_EQ(g.HA(g.NTOT), -49.0f);
}

}  // namespace
}  // namespace dune
