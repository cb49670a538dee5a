// The storm model on idealised beaches against closed forms: the exact sand
// balance of the model's own geometry at equilibrium, and the recession and
// volume of Kriebel and Dean (1993) through a storm. Each case is a one-
// profile county run by the program; the results are read from COUNTY.dn1,
// VOLUME.OUT and fort.2 and every reference value is computed here from the
// equations.
//
// The beach: a berm at B ft to 1000 ft from the monument, then the model's
// equilibrium profile at the datum (planar face of slope 0.05 down to HSTAR,
// then the Dean curve) down to trunc(h_b) + 15 ft, a survey point on every
// whole foot. IAFIT 0 with the beach's A, no erosion factors. A "held" storm
// keeps its peak level for 40 steps; a "real" one rises and falls as
// S sin^2(pi t / 36 h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kG = 32.174;          // ft/s^2
constexpr double kSlope = 0.05;        // XMD, and the face of every beach
constexpr double kBermEdge = 1000.0;   // ft from the monument
constexpr double kStormHours = 36.0;   // T_D of a real storm
constexpr double kDuneCrest = 15.0;    // ft above the datum
constexpr double kDuneToBerm = 50.0;   // W: from the dune toe to the berm edge

struct Beach {
  double A, S, B;  // Dean parameter, peak storm level, berm height
  double HBW = 8.0;
  bool dune = false;  // a dune on the berm, its toe kDuneToBerm behind the edge
  double hb() const { return 1.25 * HBW; }
  double D() const { return kDuneCrest - B; }
};

struct Storm {
  double K;          // per hour
  double DT = 1.0;   // hours
  bool held = false;
};

// Distance of the depth d below the water level from the Dean origin on the
// model's equilibrium profile: the planar face down to HSTAR, then the Dean
// curve.
double profile_x(double d, double A) {
  const double HSTAR = std::pow(static_cast<double>(0.667f) * std::pow(A, 1.5) / kSlope, 2.0);
  const double XSTAR = std::pow(HSTAR / A, 1.5);
  return d <= HSTAR ? (d - HSTAR) / kSlope + XSTAR : std::pow(d / A, 1.5);
}

// Where the initial profile's Dean origin stands: its face meets the berm
// at the berm edge.
double initial_offset(const Beach& b) { return kBermEdge - profile_x(-b.B, b.A); }

std::vector<Point> survey(const Beach& b) {
  std::vector<Point> points;
  if (b.dune) {
    const double toe = kBermEdge - kDuneToBerm, rise = b.D();
    const double seaward_top = toe - 3.0 * rise, landward_top = seaward_top - 40.0;
    const double landward_toe = landward_top - 3.0 * rise;
    points.push_back({landward_toe - 100.0, b.B});
    points.push_back({landward_toe, b.B});
    for (int z = static_cast<int>(std::ceil(b.B)); z < kDuneCrest; ++z) {
      points.push_back({landward_toe + 3.0 * (z - b.B), z});
    }
    points.push_back({landward_top, kDuneCrest});
    points.push_back({seaward_top, kDuneCrest});
    for (int z = static_cast<int>(kDuneCrest) - 1; z > b.B; --z) {
      points.push_back({toe - 3.0 * (z - b.B), z});
    }
    points.push_back({toe, b.B});
  } else {
    points.push_back({0.0, b.B});
  }
  points.push_back({kBermEdge, b.B});
  const double B0 = initial_offset(b);
  const int bottom = -(static_cast<int>(std::trunc(b.hb())) + 15);
  for (int z = static_cast<int>(std::floor(b.B)); z >= bottom; --z) {
    points.push_back({B0 + profile_x(-z, b.A), z});
  }
  return points;
}

std::string parameters(const Beach& b, const Storm& s) {
  char buf[128];
  std::string text = "VALIDATION CASE          \nIDEALISED BEACH\n";
  const auto real = [&](const char* label, double v) {
    std::snprintf(buf, sizeof buf, "%-20s%10.4f\n", label, v);
    text += buf;
  };
  const auto integer = [&](const char* label, int v) {
    std::snprintf(buf, sizeof buf, "%-20s%10d\n", label, v);
    text += buf;
  };
  real("A", b.A);
  real("K", s.K);
  real("XMD", kSlope);
  real("EFACT", 1.0);
  integer("IAFIT", 0);
  real("HBW", b.HBW);
  real("DT", s.DT);
  real("SPARE", 0.0);
  integer("NSURGE", 1);
  integer("NHYD", 1);
  text += "GROUP BOUNDS                 1   2\n";
  std::snprintf(buf, sizeof buf, "%7.1f\n", b.S);
  text += buf;
  const int steps = s.held ? 40 : static_cast<int>(std::lround(kStormHours / s.DT));
  std::snprintf(buf, sizeof buf, "%3d\n", steps);
  text += buf;
  for (int n = 1; n <= steps; ++n) {
    const double level = s.held ? 1.0 : std::pow(std::sin(kPi * n * s.DT / kStormHours), 2.0);
    std::snprintf(buf, sizeof buf, "HOUR %4d %10.2f\n", n, level);
    text += buf;
  }
  return text;
}

// What the program's files say about the profile.
struct Outcome {
  std::map<int, double> eroded;  // elevation -> distance eroded, every contour the report lists
  double R = 0.0;        // mean recession of the face contours from S up to the berm, ft
  double V = 0.0;        // VOLUME ERODED, cubic yards per foot
  double V_table = 0.0;  // the volume of VOLUME.OUT
  double ratio24 = 0.0;  // area2/area4 of fort.2: 1 when the storm kept its sand
};

Outcome run_case(ScratchCounty& c, const Beach& b, const Storm& s, PlacementRule placement) {
  c.write_inputs("VAL\n" + profile_record("R-1", survey(b)), parameters(b, s), "   0\n\n");
  Outcome o;
  EXPECT_EQ(c.run(RunOptions{.placement = placement}), 0) << c.err();
  for (const std::string& line : lines_of(c.read("COUNTY.dn1"))) {
    float depth, x, dist;
    if (std::sscanf(line.c_str(), " %f FT. CONTOUR: %f %f", &depth, &x, &dist) == 3) {
      o.eroded[static_cast<int>(std::lround(-depth))] = dist;
    }
    std::sscanf(line.c_str(), " VOLUME ERODED: %lf", &o.V);
  }
  const std::vector<std::string> volume = lines_of(c.read("VOLUME.OUT"));
  EXPECT_EQ(volume.size(), 1u);
  if (!volume.empty()) o.V_table = std::strtod(volume[0].substr(38, 10).c_str(), nullptr);
  const std::string fort2 = c.read("fort.2");
  const std::size_t at = fort2.rfind("area2/area4=");
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) o.ratio24 = std::strtod(fort2.c_str() + at + 12, nullptr);
  int face = 0;
  for (int z = static_cast<int>(std::ceil(b.S)); z <= b.B; ++z, ++face) {
    const auto e = o.eroded.find(z);
    o.R -= e == o.eroded.end() ? 0.0 : e->second;
  }
  o.R /= face;
  return o;
}

// --- closed forms ---------------------------------------------------------

// Distance from the still-water shoreline to the breaking depth.
double x_b(const Beach& b) { return profile_x(b.hb(), b.A) - profile_x(0.0, b.A); }

// Eq. 22: equilibrium recession of a berm.
double R_inf(const Beach& b) {
  return b.S * (x_b(b) - b.hb() / kSlope) / (b.B + b.hb() - b.S / 2.0);
}
// Eq. 24, in cubic yards per foot.
double V_inf(const Beach& b) {
  return (R_inf(b) * b.B + b.S * b.S / (2.0 * kSlope) -
          0.4 * std::pow(b.S, 2.5) / std::pow(b.A, 1.5)) / 27.0;
}
// Eq. 26 and 28: recession of a dune face and the volume, cubic yards per foot.
double V_dune(const Beach& b) {
  const double h = b.hb(), W = kDuneToBerm;
  const double Rd = (b.S * (x_b(b) - h / kSlope) - W * (b.B + h - b.S / 2.0)) /
                    (b.B + b.D() + h - b.S / 2.0);
  return (Rd * b.D() + (Rd + W) * b.B + b.S * b.S / (2.0 * kSlope) -
          0.4 * std::pow(b.S, 2.5) / std::pow(b.A, 1.5)) / 27.0;
}
// Eq. 31: the response time, hours, with B + D for a dune face.
double T_S(const Beach& b) {
  const double height = b.dune ? b.B + b.D() : b.B;
  const double seconds = 320.0 * std::pow(b.HBW, 1.5) / (std::sqrt(kG) * std::pow(b.A, 3.0)) /
                         (1.0 + b.hb() / height + kSlope * x_b(b) / b.hb());
  return seconds / 3600.0;
}

// Eq. 10-13: R_max / R_inf for a level S sin^2(pi t / T_D) and a response
// time T = 1/K: the peak of the convolution, at sigma t_m in (pi/2, pi)
// where exp(-2 sigma t_m / beta) = cos 2 sigma t_m - sin(2 sigma t_m) / beta.
double peak_ratio(double K) {
  const double beta = 2.0 * kPi / (K * kStormHours);
  const auto f = [beta](double s) {
    return std::exp(-2.0 * s / beta) - (std::cos(2.0 * s) - std::sin(2.0 * s) / beta);
  };
  double lo = kPi / 2.0, hi = kPi;
  for (int i = 0; i < 100; ++i) {
    const double mid = 0.5 * (lo + hi);
    ((f(mid) > 0.0) == (f(lo) > 0.0) ? lo : hi) = mid;
  }
  return 0.5 * (1.0 - std::cos(lo + hi));
}

// The exact sand balance of the model's geometry at the level S: the
// equilibrium profile (face, Dean curve, vertical step at the breaking
// depth) shifted until it holds the initial profile's sand. Its face
// recession, and its volume eroded above the datum in cubic yards per foot.
struct Balance {
  double R, V;
};
Balance exact_balance(const Beach& b) {
  const double h = b.hb(), B0 = initial_offset(b), XBRK = std::pow(h / b.A, 1.5);
  const auto moved = [&](double B1, double z) {  // seaward move of the profile at z
    const double old = B0 + profile_x(-z, b.A);
    if (z >= b.S - h) return B1 + profile_x(b.S - z, b.A) - old;
    return std::max(0.0, B1 + XBRK - old);
  };
  const auto integral = [&](double B1, double from, double to, bool eroded_only) {
    constexpr int kSteps = 20000;
    const double dz = (to - from) / kSteps;
    double sum = 0.0;
    for (int i = 0; i < kSteps; ++i) {
      const double m = moved(B1, from + (i + 0.5) * dz);
      sum += eroded_only ? std::max(0.0, -m) : m;
    }
    return sum * dz;
  };
  double lo = B0 - b.S / kSlope - 1000.0, hi = B0 - b.S / kSlope;
  for (int i = 0; i < 50; ++i) {
    const double mid = 0.5 * (lo + hi);
    (integral(mid, b.S - h - 40.0, b.B, false) > 0.0 ? hi : lo) = mid;
  }
  const double B1 = 0.5 * (lo + hi);
  return {B0 - B1 - b.S / kSlope, integral(B1, 0.0, b.B, true) / 27.0};
}

const PlacementRule kBoth[] = {PlacementRule::Legacy, PlacementRule::Conserving};

std::string name(PlacementRule p) { return std::string(placement_name(p)); }

// --- the cases ----------------------------------------------------------

// A held level with RFAC of almost 1: the placement itself, at
// equilibrium, for either rule.
TEST(ValidationTest, HeldLevelAtFastResponseLandsOnTheExactBalance) {
  const Beach beaches[] = {{0.15, 3, 5.5}, {0.10, 5, 7.5}, {0.20, 2, 4.5}, {0.15, 3, 5.5, 9.6}};
  ScratchCounty c;
  for (const Beach& b : beaches) {
    const Balance exact = exact_balance(b);
    for (const PlacementRule p : kBoth) {
      SCOPED_TRACE(::testing::Message() << name(p) << " A " << b.A << " S " << b.S << " HBW " << b.HBW);
      const Outcome o = run_case(c, b, Storm{.K = 10.0, .held = true}, p);
      EXPECT_GE(o.R / exact.R, 1.000);
      EXPECT_LE(o.R / exact.R, 1.030);
      EXPECT_GE(o.V - exact.V, -0.3);
      EXPECT_LE(o.V - exact.V, 1.1);
      EXPECT_NEAR(o.ratio24, 1.0, 0.005);
    }
  }
}

TEST(ValidationTest, StormLevelAtTheDatumMovesNothingAtOrAboveIt) {
  ScratchCounty c;
  for (const PlacementRule p : kBoth) {
    SCOPED_TRACE(name(p));
    const Outcome o = run_case(c, Beach{0.15, 0, 2.5}, Storm{.K = 10.0, .held = true}, p);
    for (const auto& [z, dist] : o.eroded) EXPECT_LT(z, 0) << "moved: the contour at " << z << " ft";
    EXPECT_EQ(o.V, 0.0);
    EXPECT_EQ(o.V_table, 0.0);
  }
}

// Fast response through a 36-hour storm: Kriebel and Dean's peak recession
// and volume.
TEST(ValidationTest, FastResponseFollowsTheClosedFormThroughAStorm) {
  struct Case {
    double A, K;
  };
  ScratchCounty c;
  for (const Case k : {Case{0.08, 0.5}, Case{0.15, 1.0}, Case{0.20, 0.5}}) {
    const Beach b{k.A, 3, 4.5};
    const double ratio = peak_ratio(k.K);
    for (const PlacementRule p : kBoth) {
      SCOPED_TRACE(::testing::Message() << name(p) << " A " << k.A << " K " << k.K);
      const Outcome o = run_case(c, b, Storm{.K = k.K}, p);
      EXPECT_NEAR(o.R / (R_inf(b) * ratio), 1.0, 0.10);
      EXPECT_NEAR(o.V / (V_inf(b) * ratio), 1.0, 0.20);
    }
  }
}

// Slow response (K = 0.05 per hour, RFAC about 0.05), where a calibrated
// response time lies, at three storm steps.
const double kSlowSteps[] = {0.5, 1.0, 2.0};
const Beach kSlowBeach{0.15, 4, 6.5};
constexpr double kSlowK = 0.05;

TEST(ValidationTest, SlowResponseConservingFollowsTheClosedFormAtEveryStep) {
  ScratchCounty c;
  const double reference = R_inf(kSlowBeach) * peak_ratio(kSlowK);
  std::vector<double> R;
  for (const double DT : kSlowSteps) {
    SCOPED_TRACE(::testing::Message() << "DT " << DT);
    const Outcome o = run_case(c, kSlowBeach, Storm{.K = kSlowK, .DT = DT}, PlacementRule::Conserving);
    EXPECT_GE(o.R / reference, 0.8);
    EXPECT_LE(o.R / reference, 1.2);
    EXPECT_NEAR(o.ratio24, 1.0, 0.005);
    R.push_back(o.R);
  }
  EXPECT_LE(*std::max_element(R.begin(), R.end()) / *std::min_element(R.begin(), R.end()), 1.03);
}

// The legacy placement's documented deviation on the same storms: about
// half the closed-form recession at DT of 1 h and less, far more at 2 h, and
// storms that do not keep their sand. A change here changes stored results.
TEST(ValidationTest, SlowResponseLegacyUnderErodesAsDocumented) {
  ScratchCounty c;
  const double reference = R_inf(kSlowBeach) * peak_ratio(kSlowK);
  std::map<double, double> R;
  for (const double DT : kSlowSteps) {
    SCOPED_TRACE(::testing::Message() << "DT " << DT);
    const Outcome o = run_case(c, kSlowBeach, Storm{.K = kSlowK, .DT = DT}, PlacementRule::Legacy);
    EXPECT_GT(std::fabs(o.ratio24 - 1.0), 0.1);
    EXPECT_LT(o.R / reference, 0.9);
    R[DT] = o.R;
  }
  EXPECT_LT(R[0.5] / reference, 0.6);
  EXPECT_LT(R[1.0] / reference, 0.6);
  EXPECT_GT(R[2.0] / R[1.0], 1.5);
  // A held level at this rate does not erode at all.
  const Outcome held = run_case(c, kSlowBeach, Storm{.K = kSlowK, .held = true}, PlacementRule::Legacy);
  EXPECT_EQ(held.V, 0.0);
}

// Every storm keeps its sand with the conserving placement, also where the
// active zone starts below the Dean-curve joint (fast response, long steps)
// and where the placement ends unconverged (very slow response).
TEST(ValidationTest, ConservingStormsKeepTheirSand) {
  struct Case {
    Beach beach;
    Storm storm;
  };
  const Case cases[] = {
      {{0.20, 5, 5.5}, {.K = 1.0, .DT = 2.0}},
      {{0.15, 4, 8.5}, {.K = 0.02, .DT = 2.0}},
      {{0.10, 3, 7.5}, {.K = 0.05, .DT = 1.0}},
  };
  ScratchCounty c;
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "A " << k.beach.A << " K " << k.storm.K << " DT " << k.storm.DT);
    EXPECT_NEAR(run_case(c, k.beach, k.storm, PlacementRule::Conserving).ratio24, 1.0, 0.005);
  }
}

// A dune on the berm, at the response rate of Kriebel and Dean's time scale.
TEST(ValidationTest, DuneVolumeFollowsTheClosedForm) {
  const Beach b{0.15, 5, 6.5, 8.0, true};
  const double K = std::round(1e4 / T_S(b)) / 1e4;  // as COUNTY.100 holds it
  ScratchCounty c;
  for (const PlacementRule p : kBoth) {
    SCOPED_TRACE(name(p));
    const Outcome o = run_case(c, b, Storm{.K = K}, p);
    EXPECT_NEAR(o.V / (V_dune(b) * peak_ratio(K)), 1.0, 0.20);
  }
}

}  // namespace
}  // namespace dune::testing
