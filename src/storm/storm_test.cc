// The storm model's steps on small hand-made grids.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "profile/grid.h"
#include "records/erosion_factors.h"
#include "storm/erosion_factor.h"
#include "storm/placement.h"
#include "storm/scarp_balance.h"
#include "storm/slope_relaxation.h"
#include "storm/time_stepping.h"
#include "storm/volume.h"

namespace dune {
namespace {

// A grid whose contour 1 lies at elevation `top` ft, one foot apart, at the
// given pre-storm positions; the first `dune` contours have the given
// landward faces (the last of them none, as the conditioning leaves it).
WorkingGrid grid(int top, const std::vector<float>& positions,
                 const std::vector<float>& landward = {}) {
  WorkingGrid g;
  g.IDUNE = top;
  g.NELM = static_cast<int>(positions.size());
  g.NDUNE = landward.empty() ? 1 : static_cast<int>(landward.size());
  for (int J = 1; J <= g.NELM; ++J) {
    g.HA(J) = -static_cast<float>(top - (J - 1));
    g.XA(J) = g.XPRE(J) = g.XSAVE(J) = positions[J - 1];
    g.NCON(J) = J <= g.NDUNE ? 2 : 1;
  }
  for (int J = 1; J <= static_cast<int>(landward.size()); ++J) g.XLAND(J) = landward[J - 1];
  g.XLAND(g.NDUNE) = -1000.0f;
  return g;
}

TEST(EquilibriumShapeTest, JoinOfBeachFaceAndDeanCurve) {
  const EquilibriumShape s = equilibrium_shape(0.15f, 0.08f, 0.05f, 1.0f, 8.0f);
  EXPECT_NEAR(s.HSTAR, 0.235, 0.0005);
  EXPECT_NEAR(s.XSTAR, 1.96, 0.005);
  const EquilibriumShape half = equilibrium_shape(0.15f, 0.04f, 0.05f, 1.0f, 8.0f);
  EXPECT_NEAR(half.HSTAR / s.HSTAR, 4.0, 1e-6);
}

TEST(EquilibriumShapeTest, ResponseFractionAndBreakingDistance) {
  const EquilibriumShape s = equilibrium_shape(0.15f, 0.08f, 0.05f, 1.0f, 8.0f);
  EXPECT_NEAR(s.RFAC, 0.0488, 0.00005);
  EXPECT_EQ(s.RFAC, 1.0 - static_cast<double>(std::exp(-0.05f)));
  EXPECT_EQ(s.HB, 10.0);
  EXPECT_NEAR(s.XBRK, 544.3, 0.05);
  // exp(-200) is 0 in single precision: the contours reach equilibrium.
  EXPECT_EQ(equilibrium_shape(0.15f, 0.08f, 200.0f, 1.0f, 8.0f).RFAC, 1.0);
}

TEST(TimeSteppingTest, OneFootContoursHaveOneFootSlices) {
  WorkingGrid g = grid(3, {10, 20, 30, 40, 50, 60});
  slice_thicknesses(g);
  for (int J = 1; J <= g.NELM; ++J) EXPECT_EQ(g.DHA(J), 1.0f) << J;
}

TEST(TimeSteppingTest, SearchFindsTheContoursTheScanFinds) {
  // Water levels every 1/8 ft put the breaking depth and HSTAR exactly
  // halfway between two contours, on a contour, on the edge of a slice,
  // beyond either end of the grid and more than 100 ft from every contour.
  WorkingGrid g = grid(12, std::vector<float>(40, 100.0f));
  slice_thicknesses(g);
  ASSERT_TRUE(regular_grid(g));
  SearchStart last;
  const auto same_contours = [&](double SLEV, double HB, double HSTAR, int carried) {
    EquilibriumShape shape;
    shape.HB = HB;
    shape.HSTAR = HSTAR;
    for (int I = 1; I <= g.NELM; ++I) g.DPTC(I) = static_cast<float>(SLEV + g.HA(I));
    int scanned_star = carried;
    const int IB = reference_contours(g, shape, scanned_star);
    // Searches started before the first contour, at either end, in the
    // middle, past the last contour and far beyond it, and from where the
    // last search ended.
    for (const int start : {-5, 1, 2, 20, 40, 41, 500, 0}) {
      SearchStart from{start, start};
      if (start == 0) from = last;
      int searched_star = carried;
      EXPECT_EQ(reference_contours_searched(g, shape, searched_star, from), IB)
          << "SLEV " << SLEV << " HB " << HB << " from " << start;
      EXPECT_EQ(searched_star, scanned_star)
          << "SLEV " << SLEV << " HSTAR " << HSTAR << " from " << start;
      if (start == 0) last = from;
    }
  };
  for (const double HB : {0.5, 3.25, 7.5, 12.0, 30.0}) {
    for (const double HSTAR : {0.25, 0.5, 1.0, 2.875}) {
      for (double SLEV = -140.0; SLEV <= 140.0; SLEV += 0.125) {
        for (const int carried : {1, 17}) same_contours(SLEV, HB, HSTAR, carried);
      }
    }
  }
  // Depths too large for single precision to tell contours one foot apart:
  // several contours are equally near, and the deepest of them is taken.
  for (const double SLEV : {1.0e9, 1.0e9 + 20.0, 1.0e9 + 64.0, 1.0e9 + 100.0}) {
    same_contours(SLEV, 1.0e9 + 64.0, 1.0e9 + 64.0, 1);
  }
  // Contours not one foot apart are scanned.
  g.HA(5) += 0.5f;
  slice_thicknesses(g);
  EXPECT_FALSE(regular_grid(g));
}

// Contours of a crest some 16.8 million ft high: in single precision the
// elevations 16777217 and 16777216 are one, so one step reads as one foot
// and its slice is not one foot thick. Such a grid is scanned.
TEST(TimeSteppingTest, ContoursSinglePrecisionCannotTellApartAreScanned) {
  WorkingGrid g = grid(0, {100, 110, 120, 130});
  const float depths[] = {16777214.0f, 16777215.0f, 16777216.0f, 16777217.0f};
  for (int J = 1; J <= 4; ++J) g.HA(J) = depths[J - 1];
  ASSERT_EQ(g.HA(4), g.HA(3));
  slice_thicknesses(g);
  EXPECT_FALSE(regular_grid(g));
}

TEST(TimeSteppingTest, NoStormStepLeavesTheProfileAlone) {
  WorkingGrid g = grid(3, {10, 20, 30, 40, 50, 60});
  StormSeries s;
  s.NT = 0;
  CarriedIndices c;
  const int ITOP = run_storm(g, s, equilibrium_shape(0.1f, 0.08f, 0.05f, 1.0f, 8.0f), 0.1f,
                             0.08f, c);
  EXPECT_EQ(ITOP, 1);
  for (int J = 1; J <= g.NELM; ++J) EXPECT_EQ(g.XA(J), g.XSAVE(J));
}

// The reference contours of a step with the water at the datum, contours
// at depths 0, 1, 2, ... ft. ISTAR: the deepest contour whose slice holds
// HSTAR, a slice boundary included. IB: the contour nearest the breaking
// depth when one lies within 100 ft of it; with IB the deepest contour the
// active zone ends there (ISEA).
TEST(TimeSteppingTest, ReferenceContoursOfAStep) {
  struct Case {
    const char* what;
    int contours;
    double HSTAR, HB;
    int ISTAR, ISEA;
  };
  const Case cases[] = {
      {"HSTAR on the boundary of the slices at 1 and 2 ft", 6, 1.5, 5.0, 3, 6},
      {"every contour 30 to 40 ft above the breaking depth", 11, 1.5, 40.0, 3, 11},
      // The breaking depth far below the deepest contour (10 ft): within
      // 100 ft of it the deepest is the nearest; beyond, none is near.
      {"the breaking depth 100 ft below the deepest contour", 11, 1.5, 110.0, 3, 11},
      {"the breaking depth 101 ft below the deepest contour", 11, 1.5, 111.0, 3, 3},
      {"the breaking depth a mile below", 11, 1.5, 5280.0, 3, 3},
  };
  for (const Case& k : cases) {
    std::vector<float> x;
    for (int J = 1; J <= k.contours; ++J) x.push_back(100.0f + 20.0f * J);
    WorkingGrid g = grid(0, x);
    StormSeries s;
    s.NT = 1;
    s.STIDE(1) = 0.0f;
    EquilibriumShape shape;
    shape.HSTAR = k.HSTAR;
    shape.XSTAR = std::pow(k.HSTAR / 0.25, 1.5);
    shape.RFAC = 0.5;
    shape.HB = k.HB;
    shape.XBRK = 50.0;  // the step close inshore: the deposit reaches little
    CarriedIndices c;
    c.ISEA = -1;
    run_storm(g, s, shape, 0.25f, 0.125f, c);
    EXPECT_EQ(c.ISTAR, k.ISTAR) << k.what;
    EXPECT_EQ(c.ISEA, k.ISEA) << k.what;
  }
}

TEST(TimeSteppingTest, StormCutsThroughANarrowDune) {
  // A 4 ft dune, 10 ft wide at its base, on a beach falling to -12 ft.
  std::vector<float> x = {100, 103, 106, 110, 130, 150, 170, 190};
  for (int d = 1; d <= 12; ++d) x.push_back(190.0f + 60.0f * d);
  WorkingGrid g = grid(7, x, {97, 95, 92, 90});
  StormSeries s;
  s.NT = 6;
  for (int N = 1; N <= s.NT; ++N) s.STIDE(N) = 6.0f;
  CarriedIndices c;
  const EquilibriumShape shape = equilibrium_shape(0.12f, 0.08f, 1.0f, 1.0f, 6.0f);
  const int ITOP = run_storm(g, s, shape, 0.12f, 0.08f, c);
  EXPECT_GT(ITOP, 1);           // the top of the dune is cut through
  EXPECT_LE(ITOP, g.NDUNE);     // but never passes the last dune contour
  EXPECT_LT(g.XA(5), x[4]);     // the beach below the dune erodes
}

TEST(SlopeRelaxationTest, SteepPairIsPushedApartPastTheLimit) {
  OneBased<float, 4> XA, HA;
  XA(1) = 100.0f;
  XA(2) = 105.0f;
  HA(1) = 0.0f;
  HA(2) = 1.0f;
  relax_slope(XA, HA, 2, 2, 1, 0.0625f);
  EXPECT_FLOAT_EQ(XA(1), 93.95f);
  EXPECT_FLOAT_EQ(XA(2), 111.05f);
}

TEST(SlopeRelaxationTest, PairsAtOrBeyondTheLimit) {
  struct Case {
    float lower;  // position of the lower contour; the upper one is at 100
    float expected_upper, expected_lower;
  };
  const Case cases[] = {
      {116.0f, 100.0f, 116.0f},  // exactly at the limit: treated, shift 0
      {116.5f, 100.0f, 116.5f},  // flatter: left alone
      {90.0f, static_cast<float>(100.0 + (-26.0 * 1.1f * 0.5f)),
       static_cast<float>(90.0 - (-26.0 * 1.1f * 0.5f))},  // reversed pair
  };
  for (const Case& c : cases) {
    OneBased<float, 4> XA, HA;
    XA(1) = 100.0f;
    XA(2) = c.lower;
    HA(2) = 1.0f;
    relax_slope(XA, HA, 2, 2, 20, 0.0625f);
    EXPECT_FLOAT_EQ(XA(1), c.expected_upper) << c.lower;
    EXPECT_FLOAT_EQ(XA(2), c.expected_lower) << c.lower;
  }
}

TEST(SlopeRelaxationTest, NothingBeyondTheRangeMovesAndSumsAreKept) {
  OneBased<float, 6> XA, HA;
  const float x[] = {0, 10, 12, 14, 16, 500};
  for (int I = 1; I <= 6; ++I) {
    XA(I) = x[I - 1];
    HA(I) = static_cast<float>(I);
  }
  relax_slope(XA, HA, 3, 5, 20, 0.0625f);
  EXPECT_EQ(XA(1), 0.0f);
  EXPECT_LT(XA(2), 10.0f);  // contour NFIRST-1 moves landward
  EXPECT_EQ(XA(6), 500.0f);
  EXPECT_NEAR(XA(2) + XA(3) + XA(4) + XA(5), 52.0, 1e-3);
}

ErosionFactorTable table(const std::vector<std::pair<float, float>>& rows) {
  ErosionFactorTable t;
  t.NEFACT = static_cast<int>(rows.size());
  for (int J = 1; J <= t.NEFACT; ++J) {
    t.EFKEY(J) = rows[J - 1].first;
    t.EFVAL(J) = rows[J - 1].second;
  }
  return t;
}

TEST(ErosionFactorTest, ErosionIsMultipliedUpToTheFirstAdvancedContour) {
  // Contours at 2, 1, 0, -1 ft; the storm moved them by -10, -4, +3, -6.
  WorkingGrid g = grid(2, {100, 120, 140, 160});
  const float moved[] = {-10, -4, 3, -6};
  for (int J = 1; J <= 4; ++J) g.XA(J) = g.XSAVE(J) + moved[J - 1];
  int ITOP = 1;
  CarriedIndices c;
  float efact = 7.0f;
  const ErosionFactorResult r =
      apply_erosion_factor(g, table({{2, 2.0f}, {1, 1.5f}, {-1, 3.0f}}), ITOP, c, efact);
  EXPECT_FLOAT_EQ(r.AREA1, -14.0f);
  EXPECT_FLOAT_EQ(g.XA(1), 80.0f);
  EXPECT_FLOAT_EQ(g.DIST(1), -20.0f);
  EXPECT_FLOAT_EQ(g.DIST(2), -6.0f);
  EXPECT_FLOAT_EQ(g.DIST(3), 3.0f);   // the first advanced contour ends the run
  EXPECT_FLOAT_EQ(g.DIST(4), -6.0f);  // not multiplied
  EXPECT_EQ(c.IEND, 2);
  EXPECT_EQ(efact, 1.5f);
}

TEST(ErosionFactorTest, FactorOfAnElevationIsTheLastRowWithItsKey) {
  struct Case {
    std::vector<std::pair<float, float>> rows;
    float elevation, factor;
  };
  const Case cases[] = {
      {{{4, 1.5f}, {4, 2.0f}}, 4.0f, 2.0f},
      {{{4, 2.0f}, {3, 1.25f}, {4, 1.5f}}, 4.0f, 1.5f},
      {{{2.5f, 3.0f}}, 2.0f, 1.0f},  // no row: 1.0
      {{{-2, 0.5f}}, -2.0f, 0.5f},
      {{}, 0.0f, 1.0f},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(table(k.rows).factor(k.elevation), k.factor) << k.elevation;
  }
}

TEST(ErosionFactorTest, KeyOfZeroMatchesTheDatumContour) {
  WorkingGrid g = grid(0, {100, 120});
  ASSERT_TRUE(std::signbit(g.HA(1)));
  g.XA(1) = 90.0f;
  g.XA(2) = 121.0f;  // advanced: the datum contour is the last one treated
  int ITOP = 1;
  CarriedIndices c;
  float efact = 0.0f;
  apply_erosion_factor(g, table({{0, 1.5f}}), ITOP, c, efact);
  EXPECT_EQ(efact, 1.5f);
  EXPECT_FLOAT_EQ(g.DIST(1), -15.0f);
}

TEST(ErosionFactorTest, DuneContourStopsOnItsLandwardFaceEqualityIncluded) {
  // The dune contour at 5 ft has its landward face at 80; eroded 10 ft from
  // 100, a factor of 2 carries it exactly onto the face.
  WorkingGrid g = grid(5, {100, 110, 130}, {80, 60});
  g.XA(1) = 90.0f;
  int ITOP = 1;
  CarriedIndices c;
  float efact = 0.0f;
  apply_erosion_factor(g, table({{5, 2.0f}}), ITOP, c, efact);
  EXPECT_FLOAT_EQ(g.XA(1), 80.0f);
  EXPECT_FLOAT_EQ(g.DIST(1), -20.0f);
  EXPECT_EQ(ITOP, 1);
  // Carried beyond the face by the storm itself: counted only to the face.
  WorkingGrid h = grid(5, {100, 110, 130}, {80, 60});
  h.XA(1) = 75.0f;
  h.XA(2) = 111.0f;
  apply_erosion_factor(h, table({}), ITOP, c, efact);
  EXPECT_FLOAT_EQ(h.DIST(1), -20.0f);
  EXPECT_FLOAT_EQ(h.XA(1), 80.0f);
}

// Contour 2 (4 ft), eroded 25 ft to 85, doubled exactly onto its landward
// face at 60: it is stopped there, and becomes the top contour in play.
TEST(ErosionFactorTest, ContourCarriedExactlyOntoItsFaceBecomesTheTop) {
  WorkingGrid g = grid(5, {100, 110, 130}, {80, 60, 50});
  g.XA(1) = 90.0f;
  g.XA(2) = 85.0f;
  g.XA(3) = 131.0f;
  int ITOP = 1;
  CarriedIndices c;
  float efact = 0.0f;
  apply_erosion_factor(g, table({{4, 2.0f}}), ITOP, c, efact);
  EXPECT_EQ(ITOP, 2);
  EXPECT_FLOAT_EQ(g.XA(1), 90.0f);
  EXPECT_FLOAT_EQ(g.XA(2), 60.0f);
  EXPECT_FLOAT_EQ(g.DIST(2), -50.0f);
}

TEST(ErosionFactorTest, NothingTreatedWhenTheTopContourAdvanced) {
  WorkingGrid g = grid(2, {100, 120, 140});
  g.XA(1) = 101.0f;
  int ITOP = 1;
  CarriedIndices c;
  c.IEND = 9;
  float efact = 1.25f;
  const ErosionFactorResult r = apply_erosion_factor(g, table({{2, 3.0f}}), ITOP, c, efact);
  EXPECT_FALSE(r.treated);
  EXPECT_EQ(r.AREA1, 0.0f);
  EXPECT_EQ(efact, 1.25f);
  EXPECT_EQ(c.IEND, 9);
  EXPECT_FLOAT_EQ(g.XA(1), 101.0f);
}

TEST(SedimentBalanceTest, AccretionIsScaledToTheErosion) {
  // Contours at 1, 0, -1, -2 ft; eroded 70 and 50 ft, advanced 10 and 70 ft.
  WorkingGrid g = grid(1, {100, 200, 300, 400});
  const float moved[] = {-70, -50, 10, 70};
  for (int J = 1; J <= 4; ++J) g.XA(J) = g.XSAVE(J) + moved[J - 1];
  CarriedIndices c;
  const SedimentBalance b = trim_and_balance(g, 0.08f, 1, false, -120.0f, c);
  EXPECT_DOUBLE_EQ(b.AREA2, -120.0);
  EXPECT_DOUBLE_EQ(b.AREA4, 80.0);
  EXPECT_DOUBLE_EQ(b.RATIO24, 1.5);
  EXPECT_DOUBLE_EQ(b.RATIO21, 1.0);
  EXPECT_FLOAT_EQ(g.DIST(3), 15.0f);
  EXPECT_DOUBLE_EQ(b.AREA3, 120.0);
  EXPECT_EQ(c.IMSL, 2);
}

// Nothing eroded before the factor, nothing advanced: both ratios are 0
// and nothing moves.
TEST(SedimentBalanceTest, RatiosWithoutErosionOrAccretionAreZero) {
  WorkingGrid g = grid(1, {100, 200, 300});
  g.XA(1) = 90.0f;
  g.XA(2) = 190.0f;
  g.XA(3) = 290.0f;
  CarriedIndices c;
  const SedimentBalance b = trim_and_balance(g, 0.08f, 1, false, 0.0f, c);
  EXPECT_DOUBLE_EQ(b.AREA2, -30.0);
  EXPECT_EQ(b.RATIO21, 0.0);
  EXPECT_EQ(b.AREA4, 0.0);
  EXPECT_EQ(b.RATIO24, 0.0);
  EXPECT_FLOAT_EQ(g.XA(2), 190.0f);
}

TEST(SedimentBalanceTest, ScarpAboveTheFootIsCutBackToTheBeachFaceSlope) {
  // The foot is contour 3 (0 ft), eroded from 170 to 150. The line rising
  // landward from it at a slope of 0.05 lies at 130 at 1 ft and 110 at 2 ft:
  // contour 2 (1 ft, at 160) is cut back to it, contour 1 (2 ft, at 100)
  // already lies landward of it.
  WorkingGrid g = grid(2, {100, 160, 170, 400});
  g.XA(3) = 150.0f;
  g.DIST(3) = -20.0f;
  CarriedIndices c;
  c.IEND = 3;
  trim_and_balance(g, 0.05f, 1, true, -20.0f, c);
  EXPECT_FLOAT_EQ(g.XA(1), 100.0f);
  EXPECT_FLOAT_EQ(g.XA(2), 130.0f);
  EXPECT_FLOAT_EQ(g.XA(3), 150.0f);  // the foot never moves
  EXPECT_FLOAT_EQ(g.DIST(2), -30.0f);
}

// Of the moved contours ITOP..IEND, the furthest landward is the scarp foot,
// the deeper of equal ones; a contour that did not move is none. Contours
// at 3, 2, 1, 0 and -1 ft; the line rising at 0.05 from a foot at 1 ft
// (contour 3, at 150) lies at 130 at 2 ft, and from a foot at 2 ft
// (contour 2, at 150) it passes through contour 2 itself.
TEST(SedimentBalanceTest, ScarpFootIsTheFurthestLandwardMovedContour) {
  struct Case {
    const char* what;
    float dist2, dist3;  // contours 2 and 3 both at 150
    float expected2;
  };
  const Case cases[] = {
      {"equal positions: the deeper contour is the foot", -10.0f, -20.0f, 130.0f},
      {"contour 3 did not move: contour 2 is the foot", -10.0f, 0.0f, 150.0f},
  };
  for (const Case& k : cases) {
    WorkingGrid g = grid(3, {100, 160, 170, 190, 400});
    g.XA(2) = g.XA(3) = 150.0f;
    g.DIST(2) = k.dist2;
    g.DIST(3) = k.dist3;
    CarriedIndices c;
    c.IEND = 3;
    trim_and_balance(g, 0.05f, 1, true, -30.0f, c);
    EXPECT_FLOAT_EQ(g.XA(2), k.expected2) << k.what;
    EXPECT_FLOAT_EQ(g.XA(3), 150.0f) << k.what;
  }
}

// No contour above the datum (the top one at 0 ft): the relaxation starts at
// contour 2, so the steep pair of contours 1 and 2 is pushed apart once, to
// 1.1 times the limit less a tenth of the excess (1 - 16): 17.5 ft; the
// mean-sea-level index an earlier profile left stays.
TEST(SedimentBalanceTest, ProfileWhollyBelowTheDatumRelaxesFromItsSecondContour) {
  WorkingGrid g = grid(0, {100, 101, 300});
  CarriedIndices c;
  c.IMSL = 3;
  trim_and_balance(g, 0.08f, 1, false, 0.0f, c);
  EXPECT_EQ(c.IMSL, 3);
  EXPECT_FLOAT_EQ(g.XA(1), 91.75f);
  EXPECT_FLOAT_EQ(g.XA(2), 109.25f);
  EXPECT_FLOAT_EQ(g.XA(3), 300.0f);
}

// The recession down to the datum in cubic yards; a contour that did not
// move is no advance: the recession of the contours below it still counts.
TEST(VolumeTest, RecessionDownToTheDatumInCubicYards) {
  struct Case {
    float recession[4];
    double square_feet;
  };
  const Case cases[] = {
      {{10, 20, 30, 40}, 60.0},  // 2.22 cubic yards per foot
      {{10, 0, 30, 40}, 40.0},
  };
  for (const Case& k : cases) {
    WorkingGrid g = grid(2, {100, 200, 300, 400});
    for (int J = 1; J <= 4; ++J) {
      g.XA(J) = g.XPRE(J) - k.recession[J - 1];
      g.DIST(J) = -k.recession[J - 1];
    }
    int ITOP = 1;
    EXPECT_DOUBLE_EQ(eroded_volume(g, ITOP), k.square_feet * 0.037037037f) << k.square_feet;
    EXPECT_EQ(ITOP, 1);
  }
}

// Contour 2 exactly on its landward face is cut through: it is the top
// contour, and the whole dune width at 2 ft (100 - 90) counts.
TEST(VolumeTest, ContourExactlyOnItsFaceIsCutThrough) {
  WorkingGrid g = grid(2, {100, 120, 140}, {90, 70, 50});
  g.XA(1) = 95.0f;
  g.DIST(1) = -5.0f;
  g.XA(2) = 70.0f;
  g.DIST(2) = -50.0f;
  int ITOP = 1;
  const double VOLE = eroded_volume(g, ITOP);
  EXPECT_EQ(ITOP, 2);
  EXPECT_DOUBLE_EQ(VOLE, (10.0 + 50.0) * 0.037037037f);
}

TEST(VolumeTest, DuneContourOnOrFarBehindItsLandwardFace) {
  struct Case {
    float behind;  // how far the top contour lies landward of its face
    int ITOP;
  };
  for (const Case& k : {Case{0.0f, 1}, Case{10.0f, 1}, Case{10.5f, 2}}) {
    WorkingGrid g = grid(2, {100, 120, 140}, {90, 70});
    g.XA(1) = 90.0f - k.behind;
    g.DIST(1) = g.XA(1) - 100.0f;
    int ITOP = 1;
    eroded_volume(g, ITOP);
    EXPECT_EQ(ITOP, k.ITOP) << k.behind;
  }
}

TEST(VolumeTest, WholeDuneWidthAboveTheTopContourCounts) {
  WorkingGrid g = grid(1, {100, 120, 140}, {90, 70});
  g.DIST(1) = -10.0f;
  g.XA(2) = 110.0f;
  g.DIST(2) = -10.0f;
  int ITOP = 2;
  const double VOLE = eroded_volume(g, ITOP);
  EXPECT_EQ(ITOP, 2);
  EXPECT_DOUBLE_EQ(VOLE, (10.0 + 10.0) * 0.037037037f);
}

}  // namespace
}  // namespace dune
