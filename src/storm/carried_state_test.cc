// What a profile records of the state carried to it, and a run followed
// through profiles modelled each from a state of its own: a profile whose
// record reads what the true state holds has, bit for bit, the results of
// the run on one grid; one that does not is found out.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "profile/grid.h"
#include "profile/storm_setup.h"
#include "records/erosion_factors.h"
#include "storm/carried_state.h"
#include "storm/erosion_factor.h"
#include "storm/placement.h"
#include "storm/scarp_balance.h"
#include "storm/storm_state.h"
#include "storm/time_stepping.h"
#include "storm/volume.h"

namespace dune {
namespace {

// One beach: contour 1 at `top` ft, `contours` one foot apart, the first
// `dune` of them with a landward face; its storm's water levels.
struct Beach {
  int top = 10;
  int contours = 40;
  int dune = 4;
  float A = 0.12f, XMD = 0.08f, K = 0.5f;
  std::vector<float> levels;
  float top_advance = 0.0f;  // ft the top contour stands seaward of its pre-storm position
};

// A hydrograph rising to `peak` ft and falling again over `steps` steps.
std::vector<float> hydrograph(double peak, int steps) {
  std::vector<float> levels;
  for (int N = 1; N <= steps; ++N) {
    levels.push_back(static_cast<float>(peak * std::sin(3.14159265358979 * N / (steps + 1))));
  }
  return levels;
}

// What the run shows of a profile.
struct Results {
  std::vector<float> XA, DIST;
  int ITOP = 0;
  double VOLE = 0.0;
  SedimentBalance balance;
  float efact = 0.0f;  // as its fort.2 record shows it

  bool operator==(const Results& o) const {
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return XA == o.XA && DIST == o.DIST && ITOP == o.ITOP && bits(VOLE) == bits(o.VOLE) &&
           bits(balance.AREA2) == bits(o.balance.AREA2) && bits(balance.AREA3) == bits(o.balance.AREA3) &&
           std::bit_cast<std::uint32_t>(efact) == std::bit_cast<std::uint32_t>(o.efact);
  }
};

// The state a run carries from profile to profile.
struct State {
  WorkingGrid g;
  CarriedIndices c;
  float efact = 1.5f;
};

ErosionFactorTable factors() {
  ErosionFactorTable t;
  t.NEFACT = 3;
  t.EFKEY(1) = 0.0f, t.EFVAL(1) = 1.0f;
  t.EFKEY(2) = 2.0f, t.EFVAL(2) = 1.2f;
  t.EFKEY(3) = 4.0f, t.EFVAL(3) = 1.4f;
  return t;
}

// Lays the beach out in the grid (entries 1..200 reset, as for every
// profile) and runs its storm and the steps after it.
Results model(const Beach& b, State& s) {
  WorkingGrid& g = s.g;
  for (int I = 1; I <= WorkingGrid::kContours; ++I) {
    g.XLAND(I) = -1000.0f;
    g.XPRE(I) = g.XA(I) = g.HA(I) = 0.0f;
    g.NCON(I) = 0;
  }
  g.NELM = b.contours;
  g.NDUNE = b.dune;
  g.IDUNE = b.top;
  double x = 200.0;
  for (int I = 1; I <= g.NELM; ++I) {
    g.HA(I) = static_cast<float>(I - 1 - b.top);
    x += g.HA(I) < 0.0f ? 6.0 + (I % 3) : 8.0 + 30.0 * std::sqrt(static_cast<double>(I));
    g.XA(I) = g.XPRE(I) = g.XSAVE(I) = static_cast<float>(x);
    g.NCON(I) = I <= g.NDUNE ? 2 : 1;
  }
  g.XA(1) += b.top_advance;
  for (int I = 1; I < g.NDUNE; ++I) g.XLAND(I) = g.XA(I) - 15.0f * static_cast<float>(g.NDUNE - I);
  StormSeries series;
  series.NT = static_cast<int>(b.levels.size());
  for (int N = 1; N <= series.NT; ++N) series.STIDE(N) = b.levels[static_cast<std::size_t>(N - 1)];
  const EquilibriumShape shape = equilibrium_shape(b.A, b.XMD, b.K, 1.0f, 8.0f);

  Results r;
  r.ITOP = run_storm(g, series, shape, b.A, b.XMD, s.c);
  const ErosionFactorResult f = apply_erosion_factor(g, factors(), r.ITOP, s.c, s.efact);
  r.balance = trim_and_balance(g, b.XMD, r.ITOP, f.treated, f.AREA1, s.c);
  r.efact = s.efact;
  r.VOLE = eroded_volume(g, r.ITOP);
  for (int I = 1; I <= g.NELM; ++I) {
    r.XA.push_back(g.XA(I));
    r.DIST.push_back(g.DIST(I));
  }
  return r;
}

Beach deep() {
  Beach b;
  b.contours = 150;
  b.levels = hydrograph(9.0, 60);
  return b;
}
// A beach so shallow and a storm so low that no slice holds HSTAR: ISTAR
// stays where a deeper profile left it, beyond this one's last contour.
Beach shallow() {
  Beach b;
  b.top = 20;
  b.contours = 8;
  b.levels = {1.0f, 1.5f, 2.0f};
  return b;
}

TEST(CarriedRecordTest, IstarCarriedBeyondTheContoursReadsTheEntriesADeeperProfileLeft) {
  State s;
  model(deep(), s);
  ASSERT_GT(s.c.ISTAR, shallow().contours);
  const WorkingGrid left = s.g;
  const int ISTAR = s.c.ISTAR;
  model(shallow(), s);
  const CarriedRecord& r = s.c.record;
  EXPECT_EQ(r.ISTAR.use, CarriedUse::Read);
  EXPECT_EQ(r.ISTAR.read, ISTAR);
  EXPECT_EQ(s.c.ISTAR, ISTAR);  // never set: passed on as it came
  ASSERT_EQ(r.grid.FROM, 9);
  ASSERT_EQ(r.grid.TO, ISTAR);
  for (int I = r.grid.FROM; I <= r.grid.TO; ++I) EXPECT_EQ(r.DHA_read(I), left.DHA(I)) << I;
  EXPECT_EQ(r.grid.DPTC, left.DPTC(ISTAR));
  EXPECT_EQ(r.DHA_written, 8);
  EXPECT_EQ(r.DPTC_written, 8);
}

TEST(CarriedRecordTest, WhatEachProfileReadsAndSets) {
  const auto with = [](Beach b, auto change) {
    change(b);
    return b;
  };
  using U = CarriedUse;
  const struct {
    const char* what;
    Beach beach;
    U ISTAR, ISEA, IEND, IMSL, efact;
    int DPTC_written;
  } cases[] = {
      {"a storm over the beach", deep(), U::Set, U::Set, U::Set, U::Set, U::Set, 150},
      {"no storm step", with(deep(), [](Beach& b) { b.levels.clear(); }),
       U::Kept, U::Kept, U::Set, U::Set, U::Set, 0},
      {"water that reaches no slice holding HSTAR", shallow(), U::Read, U::Set, U::Set, U::Set, U::Set, 8},
      // No contour is treated: the record shows the carried factor.
      {"the top contour advanced",
       with(deep(), [](Beach& b) {
         b.levels.clear();
         b.top_advance = 5.0f;
       }),
       U::Kept, U::Kept, U::Kept, U::Set, U::Read, 0},
      {"a beach wholly below the datum",
       with(deep(), [](Beach& b) {
         b.top = -2;
         b.dune = 1;
         b.levels.clear();
       }),
       U::Kept, U::Kept, U::Set, U::Kept, U::Set, 0},
  };
  for (const auto& k : cases) {
    State s;
    model(deep(), s);  // a state with something in it
    model(k.beach, s);
    const CarriedRecord& r = s.c.record;
    EXPECT_EQ(r.ISTAR.use, k.ISTAR) << k.what;
    EXPECT_EQ(r.ISEA.use, k.ISEA) << k.what;
    EXPECT_EQ(r.IEND.use, k.IEND) << k.what;
    EXPECT_EQ(r.IMSL.use, k.IMSL) << k.what;
    EXPECT_EQ(r.efact, k.efact) << k.what;
    EXPECT_EQ(r.DHA_written, k.beach.contours) << k.what;
    EXPECT_EQ(r.DPTC_written, k.DPTC_written) << k.what;
    if (k.efact == U::Read) {
      EXPECT_EQ(r.efact_read, s.efact) << k.what;
    }
  }
}

// Beaches of all depths under storms of all heights: many profiles carry
// ISTAR on, some beyond their last contour.
std::vector<Beach> county(int count) {
  std::vector<Beach> beaches;
  for (int k = 0; k < count; ++k) {
    Beach b;
    b.top = 4 + (k * 7) % 19;
    b.contours = (k % 4 == 0) ? 6 + k % 5 : b.top + 10 + (k * 13) % 50;
    b.dune = 1 + k % 4;
    b.K = 0.1f + 0.05f * static_cast<float>(k % 9);
    b.levels = k % 6 == 5 ? std::vector<float>{} : hydrograph(k % 4 == 0 ? 2.0 : 4.0 + k % 7, 20 + k % 40);
    beaches.push_back(b);
  }
  return beaches;
}

// The run on one grid, against the same profiles modelled each from a
// state of its own (a fresh one, or the one its neighbour left) and judged
// in order: each that stands on the true state keeps its results, each
// that does not is modelled again from the true state. Both give the same
// results and carry the same state.
TEST(CarriedStateTest, ProfilesModelledApartAndJudgedInOrderGiveTheRunOnOneGrid) {
  const std::vector<Beach> beaches = county(120);
  State one;  // the run on one grid
  State truth;   // followed by pass_on(), modelled in where a profile does not stand on it
  State apart;   // a fresh state every third profile, else what the one before left
  int kept = 0, again = 0, read_grid = 0;
  for (std::size_t k = 0; k < beaches.size(); ++k) {
    if (k % 3 == 0) apart = State{};
    const Results expected = model(beaches[k], one);
    Results r = model(beaches[k], apart);
    CarriedLeft left;
    take_left(apart.g, apart.c, apart.efact, left);
    if (left.record.grid.FROM <= left.record.grid.TO) ++read_grid;
    if (stands_on(left, truth.g, truth.c, truth.efact)) {
      ++kept;
      pass_on(left, truth.g, truth.c, truth.efact);
    } else {
      ++again;
      r = model(beaches[k], truth);
    }
    ASSERT_TRUE(r == expected) << "profile " << k + 1;
    ASSERT_EQ(truth.c.ISTAR, one.c.ISTAR) << k + 1;
    ASSERT_EQ(truth.c.ISEA, one.c.ISEA) << k + 1;
    ASSERT_EQ(truth.c.IEND, one.c.IEND) << k + 1;
    ASSERT_EQ(truth.c.IMSL, one.c.IMSL) << k + 1;
    ASSERT_EQ(truth.efact, one.efact) << k + 1;
    for (int I = 1; I <= WorkingGrid::kContourSlots; ++I) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(truth.g.DHA(I)), std::bit_cast<std::uint32_t>(one.g.DHA(I))) << k + 1;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(truth.g.DPTC(I)), std::bit_cast<std::uint32_t>(one.g.DPTC(I))) << k + 1;
    }
  }
  // Both ways were taken, and some profiles read the grid beyond their contours.
  EXPECT_GT(kept, 0);
  EXPECT_GT(again, 0);
  EXPECT_GT(read_grid, 0);
}

// A chunk's first profile, modelled from a fresh grid with the indices
// the run carries to it: through ISTAR it reads entries that no profile of
// its state wrote. Its record does not stand on the true state, and its
// results differ, until it is modelled from the true state.
TEST(CarriedStateTest, AProfileReadingAStaleGridEntryIsFoundOut) {
  State truth;
  model(deep(), truth);
  State stale;
  stale.c.ISTAR = truth.c.ISTAR;
  stale.efact = truth.efact;
  ASSERT_NE(truth.g.DHA(truth.c.ISTAR), stale.g.DHA(truth.c.ISTAR));

  const Results from_stale = model(shallow(), stale);
  CarriedLeft left;
  take_left(stale.g, stale.c, stale.efact, left);
  EXPECT_FALSE(stands_on(left, truth.g, truth.c, truth.efact));
  State copy = truth;
  const Results from_truth = model(shallow(), copy);
  EXPECT_FALSE(from_stale == from_truth);
  take_left(copy.g, copy.c, copy.efact, left);
  EXPECT_TRUE(stands_on(left, truth.g, truth.c, truth.efact));
}

}  // namespace
}  // namespace dune
