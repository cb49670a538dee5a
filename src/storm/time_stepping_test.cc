// The storm model against its plain form, bit for bit: every contour's
// depth, displacement and position, the top contour and the carried indices
// after each profile of a run, on generated beaches and on the edges (a dune
// of the full 200 contours, ISTAR carried beyond a shallower profile's last
// contour, contours not one foot apart, NaN and infinite levels and
// positions, both placement rules).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "profile/grid.h"
#include "profile/storm_setup.h"
#include "storm/placement.h"
#include "storm/storm_state.h"
#include "storm/time_stepping.h"

namespace dune {
namespace {

// The plain model: every sum made again at every iteration, the landward
// limit searched from ITOP, every depth filled and every contour scanned at
// every step, one pass for the displacements and one for the moves.
void plain_placement(const WorkingGrid& g, const EquilibriumShape& shape, float A, float XMD,
                     const Placement& at, double& BB, int& ILAND, int& ISEA,
                     PlacementRule rule) {
  const bool conserving = rule == PlacementRule::Conserving;
  const double HSTAR = shape.HSTAR, XSTAR = shape.XSTAR, XBRK = shape.XBRK;
  const int IB = at.IB, ISTAR = at.ISTAR, ITOP = at.ITOP;
  ILAND = ITOP;
  const double XSTR = g.XA(ISTAR);
  const double XOFF = (g.DPTC(ISTAR) - HSTAR) / XMD;
  const double HLINE = conserving ? static_cast<double>(g.DPTC(ISTAR)) : HSTAR;
  int JOLD = ILAND;
  for (int IIT = 1; IIT <= 10; ++IIT) {
    double S1 = 0.0, S2 = 0.0, S3 = 0.0, S4 = 0.0;
    for (int I = ILAND; I <= ISTAR; ++I) {
      S4 = S4 + ((at.SLEV + g.HA(I)) - HSTAR) * g.DHA(I) / XMD;
      S4 = S4 + XSTAR * g.DHA(I);
      S3 = S3 + g.DHA(I);
      S2 = S2 + g.XA(I) * static_cast<double>(g.DHA(I));
    }
    const int first_dean = conserving ? (ISTAR + 1 > ILAND ? ISTAR + 1 : ILAND) : ISTAR + 1;
    for (int I = first_dean; I <= IB; ++I) {
      S1 = S1 + pow15(g.DPTC(I) / static_cast<double>(A)) * g.DHA(I);
    }
    for (int I = first_dean; I <= IB; ++I) {
      S3 = S3 + g.DHA(I);
      S2 = S2 + g.XA(I) * static_cast<double>(g.DHA(I));
    }
    const double XSTEP = XBRK + BB;
    ISEA = IB;
    for (int I = IB + 1; I <= g.NELM; ++I) {
      if (g.XA(I) > XSTEP) break;
      S2 = S2 + g.XA(I) * static_cast<double>(g.DHA(I));
      S3 = S3 + g.DHA(I);
      S1 = S1 + XBRK * g.DHA(I);
      ISEA = I;
    }
    if (S3 == 0.0) return;
    const double OLDB = BB;
    BB = ((S2 - S1) - S4) / S3;
    JOLD = ILAND;
    const double BSTAR = ((((XSTAR + BB) - XSTR) + XOFF) * shape.RFAC) + XSTR;
    ILAND = ITOP;
    for (int I = ITOP; I <= IB; ++I) {
      const double ZZ = (g.DPTC(I) - HLINE) / XMD + BSTAR - g.XA(I);
      if (ZZ < 0.0) break;
      ILAND = I + 1;
    }
    if (ILAND == JOLD && std::fabs(OLDB - BB) <= 0.01f) return;
  }
  if (conserving) ILAND = JOLD;
}

int plain_storm(WorkingGrid& g, const StormSeries& s, const EquilibriumShape& shape, float A,
                float XMD, CarriedIndices& c, PlacementRule rule) {
  double BB = 0.0;
  slice_thicknesses(g);
  int ITOP = 1;
  for (int NTIME = 1; NTIME <= s.NT; ++NTIME) {
    const double SLEV = s.STIDE(NTIME);
    for (int I = 1; I <= g.NELM; ++I) g.DPTC(I) = static_cast<float>(SLEV + g.HA(I));
    const int IB = reference_contours(g, shape, c.ISTAR);
    int ILAND = ITOP;
    plain_placement(g, shape, A, XMD, Placement{SLEV, IB, c.ISTAR, ITOP}, BB, ILAND, c.ISEA,
                    rule);
    for (int I = ILAND; I <= c.ISEA; ++I) {
      double equilibrium;
      if (c.ISTAR < I && I <= IB) {
        equilibrium = pow15((SLEV + g.HA(I)) / A) + BB;
      } else if (I > IB) {
        equilibrium = shape.XBRK + BB;
      } else {
        equilibrium = ((SLEV + g.HA(I)) - shape.HSTAR) / XMD + (BB + shape.XSTAR);
      }
      g.DIST(I) = static_cast<float>(g.XA(I) - equilibrium);
    }
    for (int I = ILAND; I <= c.ISEA; ++I) {
      g.XA(I) = static_cast<float>(g.XA(I) - shape.RFAC * g.DIST(I));
      if (g.NCON(ITOP) == 2 && g.XLAND(ITOP) > g.XA(ITOP)) ++ITOP;
    }
  }
  return ITOP;
}

// Small deterministic numbers, the same on every machine.
class Numbers {
 public:
  explicit Numbers(std::uint64_t seed) : state_(seed) {}
  double uniform(double low, double high) {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return low + (high - low) * static_cast<double>(z >> 11) / 9007199254740992.0;
  }
  int whole(int low, int high) { return low + static_cast<int>(uniform(0.0, high - low + 0.999)); }

 private:
  std::uint64_t state_;
};

// One profile of a run: the grid as the conditioning leaves it (entries
// 1..200 reset, the rest as earlier profiles left them), its storm and its
// shape.
struct Profile {
  int top = 10;        // crest elevation, ft
  int contours = 40;   // NELM
  int dune = 5;        // NDUNE
  float spacing = 1;   // ft between contours
  float A = 0.12f, XMD = 0.08f, K = 0.5f, DT = 1.0f, HBW = 8.0f;
  std::vector<float> levels;  // the water level of each step
  std::vector<std::pair<int, float>> positions;  // contours placed by hand
  float far_face = 0;  // when set, every dune contour's landward face is this far seaward
};

void lay_out(WorkingGrid& g, const Profile& p, Numbers& n) {
  for (int I = 1; I <= WorkingGrid::kContours; ++I) {
    g.XLAND(I) = -1000.0f;
    g.XPRE(I) = g.XA(I) = g.HA(I) = 0.0f;
    g.NCON(I) = 0;
  }
  g.NELM = p.contours;
  g.NDUNE = p.dune;
  g.IDUNE = p.top;
  double x = 200.0;
  for (int I = 1; I <= g.NELM; ++I) {
    g.HA(I) = static_cast<float>(-p.top + (I - 1) * static_cast<double>(p.spacing));
    const double depth = g.HA(I);
    if (depth < 0.0) {
      x += n.uniform(2.0, 25.0);  // dune and beach
    } else {
      const double dean = std::pow(depth / p.A, 1.5);
      x = std::fmax(x + n.uniform(-15.0, 5.0), 300.0 + dean) + n.uniform(-20.0, 20.0);  // bars
    }
    g.XA(I) = g.XPRE(I) = g.XSAVE(I) = static_cast<float>(x);
    g.NCON(I) = I <= g.NDUNE ? 2 : 1;
  }
  for (int I = 1; I < g.NDUNE && I <= g.NELM; ++I) {
    g.XLAND(I) = p.far_face != 0.0f ? g.XA(I) + p.far_face
                                     : static_cast<float>(g.XA(I) - 10.0 * (g.NDUNE - I + 1));
  }
  for (const auto& [I, x_at] : p.positions) g.XA(I) = x_at;
}

StormSeries storm(const std::vector<float>& levels) {
  StormSeries s;
  s.NT = static_cast<int>(levels.size());
  for (int N = 1; N <= s.NT; ++N) s.STIDE(N) = levels[static_cast<std::size_t>(N - 1)];
  return s;
}

// A hydrograph rising to `peak` ft and falling again over `steps` steps.
std::vector<float> hydrograph(double peak, int steps) {
  std::vector<float> levels;
  for (int N = 1; N <= steps; ++N) {
    levels.push_back(static_cast<float>(peak * std::sin(3.14159265358979 * N / (steps + 1))));
  }
  return levels;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs the profiles one after the other through one grid with each model,
// and compares the two grids and indices after every profile.
void expect_same_runs(const std::vector<Profile>& profiles, PlacementRule rule,
                      const std::string& what) {
  WorkingGrid fast, plain;
  CarriedIndices fast_c, plain_c;
  Numbers fast_n(17), plain_n(17);
  int profile = 0;
  for (const Profile& p : profiles) {
    ++profile;
    lay_out(fast, p, fast_n);
    lay_out(plain, p, plain_n);
    const EquilibriumShape shape = equilibrium_shape(p.A, p.XMD, p.K, p.DT, p.HBW);
    const StormSeries s = storm(p.levels);
    const int fast_top = run_storm(fast, s, shape, p.A, p.XMD, fast_c, rule);
    const int plain_top = plain_storm(plain, s, shape, p.A, p.XMD, plain_c, rule);
    const std::string where = what + ", profile " + std::to_string(profile);
    ASSERT_EQ(fast_top, plain_top) << where;
    ASSERT_EQ(fast_c.ISTAR, plain_c.ISTAR) << where;
    ASSERT_EQ(fast_c.ISEA, plain_c.ISEA) << where;
    for (int I = 1; I <= WorkingGrid::kContourSlots; ++I) {
      ASSERT_TRUE(same_bits(fast.XA(I), plain.XA(I))) << where << ", XA(" << I << ")";
      ASSERT_TRUE(same_bits(fast.DIST(I), plain.DIST(I))) << where << ", DIST(" << I << ")";
      ASSERT_TRUE(same_bits(fast.DPTC(I), plain.DPTC(I))) << where << ", DPTC(" << I << ")";
      ASSERT_TRUE(same_bits(fast.DHA(I), plain.DHA(I))) << where << ", DHA(" << I << ")";
    }
  }
}

// Beaches like those of a county: crests of -2 to 25 ft, 10 to 40 ft of
// water beyond the beach, storms of 20 to 110 steps peaking at 5 to 12 ft.
std::vector<Profile> county(std::uint64_t seed, int count) {
  Numbers n(seed);
  std::vector<Profile> profiles;
  for (int k = 0; k < count; ++k) {
    Profile p;
    p.top = n.whole(-2, 25);
    p.contours = std::min(200, p.top + n.whole(10, 40));
    p.dune = std::min(p.contours, n.whole(1, std::max(1, p.top)));
    p.A = static_cast<float>(n.uniform(0.07, 0.2));
    p.XMD = static_cast<float>(n.uniform(0.02, 0.15));
    p.K = static_cast<float>(n.uniform(0.02, 1.5));
    p.HBW = static_cast<float>(n.uniform(4.0, 12.0));
    p.levels = hydrograph(n.uniform(5.0, 12.0), n.whole(20, 110));
    profiles.push_back(p);
  }
  return profiles;
}

TEST(StormAgainstPlainModelTest, GeneratedCounties) {
  for (const PlacementRule rule : {PlacementRule::Legacy, PlacementRule::Conserving}) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
      expect_same_runs(county(seed, 40), rule,
                       std::string(placement_name(rule)) + " seed " + std::to_string(seed));
    }
  }
}

TEST(StormAgainstPlainModelTest, Edges) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const auto with = [](Profile p, auto change) {
    change(p);
    return p;
  };
  Profile base;
  base.levels = hydrograph(9.0, 60);
  // A deep profile, then a shallow one whose water never reaches HSTAR on
  // any slice: ISTAR stays beyond its last contour and reads what the deep
  // one left there.
  Profile deep = with(base, [](Profile& p) { p.contours = 150; });
  Profile shallow = with(base, [](Profile& p) {
    p.top = 20;
    p.contours = 8;
    p.levels = {1.0f, 1.5f, 2.0f};
  });
  const struct {
    const char* what;
    std::vector<Profile> profiles;
  } cases[] = {
      {"ISTAR carried beyond the last contour", {deep, shallow, shallow, deep}},
      {"a dune of 200 contours cut through to the spare entry",
       {with(base, [](Profile& p) {
         p.top = 195;
         p.contours = 200;
         p.dune = 200;
         p.HBW = 160.0f;  // the breaking depth at the last contour
         p.far_face = 5000.0f;
         p.positions = {{200, -1.0e7f}};  // far behind its absent landward face
         p.levels = std::vector<float>(30, 190.0f);
       })}},
      {"contours half a foot apart", {with(base, [](Profile& p) { p.spacing = 0.5f; })}},
      {"contours 1.5 ft apart", {with(base, [](Profile& p) { p.spacing = 1.5f; })}},
      {"one contour", {with(base, [](Profile& p) { p.contours = 1; p.dune = 1; })}},
      {"an infinite and a NaN water level",
       {with(base, [=](Profile& p) { p.levels = {3.0f, kInf, 4.0f, kNaN, 5.0f, -kInf, 6.0f}; })}},
      {"a NaN position in the Dean curve",
       {with(base, [=](Profile& p) { p.positions = {{14, kNaN}}; }), base}},
      {"an infinite position on the beach face",
       {with(base, [=](Profile& p) { p.positions = {{9, kInf}, {11, -kInf}}; }), base}},
      {"an infinite breaking depth", {with(base, [=](Profile& p) { p.HBW = kInf; })}},
      {"every contour in equilibrium at once", {with(base, [](Profile& p) { p.K = 200.0f; })}},
      {"no storm step", {with(base, [](Profile& p) { p.levels.clear(); }), base}},
  };
  for (const PlacementRule rule : {PlacementRule::Legacy, PlacementRule::Conserving}) {
    for (const auto& k : cases) {
      expect_same_runs(k.profiles, rule, std::string(placement_name(rule)) + ": " + k.what);
    }
  }
}

}  // namespace
}  // namespace dune
