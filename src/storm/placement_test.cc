// The placement of the equilibrium profile at one storm step, on small
// hand-made grids: every expected shift is worked out from what the shift
// means, the mean distance, over the contours of the active zone, between
// each contour and its unshifted equilibrium position. Then the conserving
// rule where it differs, and the warning rule about slow response.
#include "storm/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "profile/grid.h"
#include "storm/storm_state.h"

namespace dune {
namespace {

// A round shape: the beach face (slope 1/8) meets the Dean curve of
// A = 0.25 at the depth 1 ft, 8 ft from the curve's origin; the breaking
// depth 4 ft lies 64 ft from it.
constexpr float kA = 0.25f;
constexpr float kXMD = 0.125f;
constexpr int kISTAR = 3;  // the contour at the depth HSTAR when the water stands at 1 ft

EquilibriumShape round_shape(double RFAC) {
  EquilibriumShape s;
  s.HSTAR = 1.0;
  s.XSTAR = 8.0;
  s.RFAC = RFAC;
  s.HB = 4.0;
  s.XBRK = 64.0;
  return s;
}

// Contours at elevations 2, 1, 0, -1, ... ft, one-foot slices, the water at
// SLEV. The contours of `offsets` lie that far seaward of their unshifted
// equilibrium position plus 100 ft; those of `beyond` at the positions
// given.
struct Step {
  double SLEV;
  int IB;
  WorkingGrid g;
};

double depth(const Step& s, int I) { return s.SLEV + s.g.HA(I); }

// The unshifted equilibrium position of contour I, by zone.
double equilibrium(const Step& s, int I) {
  const double d = depth(s, I);
  if (I <= kISTAR) return 8.0 + (d - 1.0) / kXMD;    // beach face
  if (I <= s.IB) return std::pow(d / kA, 1.5);       // Dean curve
  return 64.0;                                       // beyond the breaking depth
}

Step step(double SLEV, int IB, const std::vector<float>& offsets,
          const std::vector<float>& beyond = {}) {
  Step s{SLEV, IB, WorkingGrid{}};
  WorkingGrid& g = s.g;
  g.NELM = static_cast<int>(offsets.size() + beyond.size());
  for (int I = 1; I <= g.NELM; ++I) {
    g.HA(I) = static_cast<float>(I - 3);
    g.DHA(I) = 1.0f;
    g.DPTC(I) = static_cast<float>(SLEV + g.HA(I));
  }
  for (int I = 1; I <= static_cast<int>(offsets.size()); ++I) {
    g.XA(I) = static_cast<float>(equilibrium(s, I) + 100.0 + offsets[I - 1]);
  }
  for (std::size_t k = 0; k < beyond.size(); ++k) {
    g.XA(static_cast<int>(offsets.size() + k + 1)) = beyond[k];
  }
  return s;
}

// The shift that balances the zone: beach face ILAND..ISTAR, Dean curve
// ISTAR+1..IB (whatever ILAND is), deposit IB+1..ISEA.
double balancing_shift(const Step& s, int ILAND, int ISEA) {
  double sum = 0.0;
  int n = 0;
  const auto add = [&](int from, int to) {
    for (int I = from; I <= to; ++I, ++n) sum += s.g.XA(I) - equilibrium(s, I);
  };
  add(ILAND, kISTAR);
  add(kISTAR + 1, s.IB);
  add(s.IB + 1, ISEA);
  return sum / n;
}

struct Placed {
  double BB;
  int ILAND, ISEA;
};

Placed place(const Step& s, double RFAC, int ITOP, double BB) {
  Placed p{BB, -1, -1};
  place_equilibrium(s.g, round_shape(RFAC), kA, kXMD, Placement{s.SLEV, s.IB, kISTAR, ITOP},
                    p.BB, p.ILAND, p.ISEA);
  return p;
}

TEST(PlacementTest, ShiftBalancesTheActiveZone) {
  struct Case {
    const char* what;
    double SLEV, RFAC;
    int ITOP, IB;
    double BB;  // the previous step's shift
    std::vector<float> offsets, beyond;
    int ILAND, ISEA;
  };
  const Case cases[] = {
      {"every zone; the top contour seaward of the face line", 1.0, 1.0, 1, 6, 0.0,
       {6, 2, 0, -2, -3, -3}, {1000, 1100}, 1, 6},
      // Shift 100: the face line lies 6 ft seaward of contour 1, which is
      // left out; then 101.2 from contours 2-6, still 2.8 ft landward of
      // contour 2.
      {"the top contour behind the face line", 1.0, 1.0, 1, 6, 0.0,
       {-6, 4, 2, 0, 0, 0}, {1000, 1100}, 2, 6},
      // The first iteration gives back the previous step's shift, but the
      // zone has moved: the placement goes on with contours 2-6.
      {"the shift as before, the zone not", 1.0, 1.0, 1, 6, 100.0,
       {-6, 4, 2, 0, 0, 0}, {1000, 1100}, 2, 6},
      // The shift is exactly 100 and contour 1 lies exactly on the line:
      // ZZ = 0 does not stop the search.
      {"the top contour exactly on the face line", 1.0, 1.0, 1, 3, 0.0,
       {0, 1, -1}, {1000}, 2, 3},
      // The step first stands at 64 + 0 ft; once shifted by about 100 ft
      // it reaches over contour 7 (163 ft) but not contour 8 (200 ft);
      // contour 9 behind it is not reached.
      {"the deposit reaches the contours landward of the shifted step", 1.0, 1.0, 1, 6, 0.0,
       {6, 2, 0, -2, -3, -3}, {163, 200, 150}, 1, 7},
      {"a contour exactly at the shifted step is taken", 1.0, 1.0, 1, 3, 100.0,
       {2, -2, 0}, {164, 164.5}, 1, 4},
      {"contours 1-3 retired: no beach face", 1.0, 1.0, 4, 6, 0.0,
       {-50, -50, -50, 3, 0, -3}, {1000}, 4, 6},
      // Contour 4 is retired, its Dean-curve slice still counts.
      {"the Dean curve counts from below ISTAR whatever ITOP is", 1.0, 1.0, 5, 6, 0.0,
       {-50, -50, -50, 9, 0, -3}, {1000}, 5, 6},
      // The water at 1.25 ft: contour ISTAR lies 0.25 ft below HSTAR, so
      // the line stands 2 ft seaward of its equilibrium; with RFAC = 0.5 it
      // passes through 110 + 0.5 × (8 + BB + 2 − 110). At the shift 97.33
      // of contours 4-6 that is 108.67: 3.67, 0.17 and 0.67 ft seaward of
      // contours 1-3, so the zone starts at contour 4.
      {"the face line through contour ISTAR moved the fraction RFAC", 1.25, 0.5, 1, 6, 0.0,
       {-3, 0.5, 0, -2, -3, -3}, {1000, 1100}, 4, 6},
  };
  for (const Case& k : cases) {
    const Step s = step(k.SLEV, k.IB, k.offsets, k.beyond);
    const Placed p = place(s, k.RFAC, k.ITOP, k.BB);
    EXPECT_EQ(p.ILAND, k.ILAND) << k.what;
    EXPECT_EQ(p.ISEA, k.ISEA) << k.what;
    EXPECT_NEAR(p.BB, balancing_shift(s, k.ILAND, k.ISEA), 1e-9) << k.what;
  }
}

// The placement stops once the shift changes by at most 0.01 ft. Contour 7
// lies just seaward of the step where the previous shift puts it, and
// landward of it where the first iteration's shift (100) puts it: a second
// iteration takes it into the deposit.
TEST(PlacementTest, StopsOnceTheShiftChangesByAtMostAHundredthOfAFoot) {
  struct Case {
    double previous;   // BB of the previous step
    float contour7;    // its position
    int ISEA;
  };
  const Case cases[] = {
      {99.95, 163.98f, 7},    // changed by 0.05: iterates, and takes contour 7
      {99.995, 163.998f, 6},  // changed by 0.005: converged at once
  };
  for (const Case& k : cases) {
    const Step s = step(1.0, 6, {6, 2, 0, -2, -3, -3}, {k.contour7, 1000});
    ASSERT_GT(s.g.XA(7), 64.0 + k.previous);
    const Placed p = place(s, 1.0, 1, k.previous);
    EXPECT_EQ(p.ILAND, 1) << k.previous;
    EXPECT_EQ(p.ISEA, k.ISEA) << k.previous;
    EXPECT_NEAR(p.BB, balancing_shift(s, 1, k.ISEA), 1e-9) << k.previous;
  }
}

// With RFAC = 0.5 the face line moves half as far as the shift. With
// contour 1 in the zone the shift is 87.875 and the line passes landward of
// contour 1; without it the shift is 86 and the line cuts contour 1 again.
// The zone never settles: the tenth iteration, whose sums began at contour
// 2, gives the shift, and its landward limit (contour 1) is what is left.
TEST(PlacementTest, TenIterationsAtMost) {
  const Step s = step(1.0, 4, {-6.5, -2, 0, -40}, {1000});
  const double with_contour_1 = balancing_shift(s, 1, 4);
  const double without = balancing_shift(s, 2, 4);
  ASSERT_NEAR(with_contour_1, 87.875, 1e-5);
  ASSERT_NEAR(without, 86.0, 1e-5);
  const Placed p = place(s, 0.5, 1, 0.0);
  EXPECT_NEAR(p.BB, without, 1e-9);
  EXPECT_EQ(p.ILAND, 1);
  EXPECT_EQ(p.ISEA, 4);
}

// No contour in any zone (the beach face retired, IB at ISTAR, the first
// contour beyond it seaward of the step): the shift stays as it was, the
// zone is empty from ITOP, and ISEA is IB.
TEST(PlacementTest, NoContourInAnyZoneKeepsTheShift) {
  const Step s = step(1.0, 3, {0, 0, 0}, {1000});
  Placed p{7.5, -1, 99};
  place_equilibrium(s.g, round_shape(1.0), kA, kXMD, Placement{1.0, 3, kISTAR, 4}, p.BB,
                    p.ILAND, p.ISEA);
  EXPECT_EQ(p.BB, 7.5);
  EXPECT_EQ(p.ILAND, 4);
  EXPECT_EQ(p.ISEA, 3);
}

// The conserving rule, on the same grids. Its balance takes the Dean curve
// only from ILAND down, as the step moves it.
double conserving_shift(const Step& s, int ILAND, int ISEA) {
  double sum = 0.0;
  int n = 0;
  for (int I = ILAND; I <= ISEA; ++I, ++n) sum += s.g.XA(I) - equilibrium(s, I);
  return sum / n;
}

TEST(PlacementTest, ConservingRuleDiffersWhereTheLegacyOneLosesSand) {
  struct Case {
    const char* what;
    double SLEV, RFAC;
    int IB;
    std::vector<float> offsets;
    int legacy_ILAND, conserving_ILAND;
  };
  const Case cases[] = {
      // The water at 1.4 ft: contour ISTAR lies 0.4 ft below HSTAR, 3.2 ft
      // of face. The legacy line through BSTAR at HSTAR stands 3.2 ft
      // seaward of the equilibrium face: contour 1, 2 ft seaward of its
      // place, is left alone with the whole face (shift 100). The line at
      // the depth of contour ISTAR is the equilibrium face: contour 1 is
      // in the zone (shift 100 1/3).
      {"the face line at the depth of contour ISTAR", 1.4, 1.0, 6, {2, 0, 0, 0, 0, 0}, 4, 1},
      // Contours 1-4 lie far behind the line: the zone starts at contour 5,
      // below the joint. The legacy sums still count contour 4 (shift
      // 83 1/3), which the step does not move; the conserving ones do not
      // (shift 100).
      {"the Dean-curve sums from ILAND", 1.0, 1.0, 6, {-50, -50, -50, -50, 0, 0}, 5, 5},
      // The grid of TenIterationsAtMost: the tenth iteration's sums began
      // at contour 2, and so does the conserving zone.
      {"unconverged: the landward end the sums used", 1.0, 0.5, 4, {-6.5, -2, 0, -40}, 1, 2},
  };
  for (const Case& k : cases) {
    const Step s = step(k.SLEV, k.IB, k.offsets, {1000});
    for (const PlacementRule rule : {PlacementRule::Legacy, PlacementRule::Conserving}) {
      const bool conserving = rule == PlacementRule::Conserving;
      Placed p{0.0, -1, -1};
      place_equilibrium(s.g, round_shape(k.RFAC), kA, kXMD,
                        Placement{s.SLEV, s.IB, kISTAR, 1}, p.BB, p.ILAND, p.ISEA, rule);
      const int ILAND = conserving ? k.conserving_ILAND : k.legacy_ILAND;
      SCOPED_TRACE(std::string(k.what) + (conserving ? ", conserving" : ", legacy"));
      EXPECT_EQ(p.ILAND, ILAND);
      EXPECT_EQ(p.ISEA, k.IB);
      // Unconverged, both keep the tenth iteration's shift, of contours 2-4.
      // (DPTC holds 1.4 ft as a float, hence the tolerance.)
      const int summed = k.RFAC < 1.0 ? 2 : ILAND;
      EXPECT_NEAR(p.BB,
                  conserving ? conserving_shift(s, summed, k.IB) : balancing_shift(s, summed, k.IB),
                  1e-5);
    }
  }
}

TEST(SlowResponseWarningTest, OnlyBelowATenthOfTheWayAndOnlyForTheLegacyPlacement) {
  struct Case {
    float K, DT;
    PlacementRule rule;
    const char* rfac;  // as the warning shows it; nullptr: no warning
  };
  const Case cases[] = {
      {0.05f, 1.0f, PlacementRule::Legacy, "0.049"},
      {0.1f, 1.0f, PlacementRule::Legacy, "0.095"},
      {0.2f, 0.5f, PlacementRule::Legacy, "0.095"},  // the step counts, not K alone
      {0.2f, 1.0f, PlacementRule::Legacy, nullptr},
      {0.1f, 2.0f, PlacementRule::Legacy, nullptr},
      {0.0f, 1.0f, PlacementRule::Legacy, "0.000"},  // no response at all
      {0.05f, 1.0f, PlacementRule::Conserving, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "K " << k.K << " DT " << k.DT);
    const std::optional<std::string> w = slow_response_warning(k.K, k.DT, k.rule);
    ASSERT_EQ(w.has_value(), k.rfac != nullptr) << w.value_or("");
    if (!w) continue;
    EXPECT_NE(w->find(std::string("RFAC = 1 - exp(-K*DT) = ") + k.rfac), std::string::npos) << *w;
    EXPECT_NE(w->find("--placement=conserving"), std::string::npos) << *w;
  }
}

}  // namespace
}  // namespace dune
