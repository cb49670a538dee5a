#include "profile/conditioning.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <string>

#include "records/error.h"
#include "records/format.h"

namespace dune {
namespace {

constexpr float kCrestAllowance = 0.2f;  // lifts a crest of 9.8 ft to a 10 ft contour
constexpr float kInitialCut = -20.0f;    // the initial smoothed profile stops below -20 ft

[[noreturn]] void reject(std::string_view survey_name, const SurveyedProfile& p,
                         const std::string& why) {
  throw Error(at_line(survey_name, p.first_line,
                      "profile \"" + std::string(without_trailing_blanks(p.header.RNG)) + "\": " +
                          why));
}

// Whole feet of an elevation, truncated toward zero.
int whole_feet(double elevation, std::string_view survey_name, const SurveyedProfile& p) {
  const double t = std::trunc(elevation);
  if (!(t >= std::numeric_limits<std::int32_t>::min() &&
        t <= std::numeric_limits<std::int32_t>::max())) {
    reject(survey_name, p, "an elevation of " + std::to_string(elevation) +
                               " ft is beyond the range of whole-foot contours");
  }
  return static_cast<int>(t);
}

// "point 1 (line 5): elevation 999.99 ft": a surveyed point as a message names it.
std::string point_named(const SurveyedProfile& p, int I) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "point %d (line %ld): elevation %.2f ft", I,
                p.first_line + 3 + (I - 1) / 5, static_cast<double>(p.HIN(I)));
  return buf;
}

// The whole-foot contours of one face, from the crest point ICREST down to
// its low point ILOW, are `count`: at most as many as the grid holds.
void check_capacity(std::string_view survey_name, const SurveyedProfile& p, const char* what,
                    std::int64_t count, int ICREST, int ILOW) {
  if (count > WorkingGrid::kContours) {
    char low[64];
    std::snprintf(low, sizeof low, "%.2f ft of point %d", static_cast<double>(p.HIN(ILOW)), ILOW);
    reject(survey_name, p,
           beyond_capacity(std::string("the count of ") + what, count, WorkingGrid::kContours) + " from " +
               point_named(p, ICREST) + ", down to the " + low + ": check the two elevations");
  }
}

// Both faces, each within its capacity, fit the double-face list.
static_assert(2 * WorkingGrid::kContours <= WorkingGrid::kEntries);

}  // namespace

void clear_grid(WorkingGrid& g) {
  for (int I = 1; I <= WorkingGrid::kContours; ++I) {
    g.XLAND(I) = -1000.0f;
    g.XPRE(I) = 0.0f;
    g.NCON(I) = 0;
    g.XA(I) = 0.0f;
    g.HA(I) = 0.0f;
  }
}

namespace {

// The entries of one face in the order level_face() walks them, from the crest
// entry outward: walk position w is entry first + w * step. Their
// elevations HA do not rise along the walk (condition_profile lays them out
// so), so "above a level" holds on a leading run of positions.
struct FaceWalk {
  int first = 0;
  int step = 1;
  int n = 0;  // positions
  int entry(int w) const { return first + w * step; }
};

// The first position from `from` on where `holds` fails, `n` when it never
// does; `holds` holds on a leading run of positions. Looked for by steps
// from `near`: the segments of a face follow one another, so the position
// is close to where the last segment had it.
template <class Holds>
int first_failing(const FaceWalk& walk, int from, int near, Holds holds) {
  int w = std::clamp(near, from, walk.n);
  while (w < walk.n && holds(walk.entry(w))) ++w;
  while (w > from && !holds(walk.entry(w - 1))) --w;
  return w;
}

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

void level_face(WorkingGrid& g, const SurveyedProfile& p, int NSTART, int NFINI, int IDIR) {
  int step, first, last, NEL2;
  if (IDIR == 2) {
    step = -1;
    first = NSTART - 1;
    last = NFINI;
    NEL2 = 1;
  } else {
    step = 1;
    first = NSTART;
    last = NFINI - 1;
    NEL2 = g.NTOT;
  }
  const FaceWalk walk{g.NDUNE, step, (NEL2 - g.NDUNE) / step + 1};
  if (walk.n < 1) return;

  // Every segment adds its whole length to the entries below its lower
  // end. The deepest entries of the walk, from position `deep` on, have
  // been below every segment so far and started equal, so they hold one
  // value, `tail`, which each segment changes once, by the very addition
  // each of them would make, instead of once per entry. An entry leaves the
  // tail, taking its value, when a segment reaches down to it.
  int deep = walk.n - 1;
  const float start = g.XA(walk.entry(deep));
  while (deep > 0 && same_bits(g.XA(walk.entry(deep - 1)), start)) --deep;
  float tail = start;
  const auto leave_tail = [&](int until) {
    for (; deep < until; ++deep) g.XA(walk.entry(deep)) = tail;
  };

  int top = 0, low = 0;
  const int segments = (last - first + step) / step;
  for (int n = 0, N = first; n < segments; ++n, N += step) {
    const double H1 = p.HIN(N);
    const double H2 = p.HIN(N + 1);
    const double DH = std::fabs(H1 - H2);
    const double DX = static_cast<double>(p.XIN(N + 1)) - p.XIN(N);
    const double HU = H1 < H2 ? H2 : H1;
    const double HL = H2 < H1 ? H2 : H1;

    // Entries at or above the segment's upper end gain nothing from it;
    // those above its lower end a share, the rest its whole length.
    top = first_failing(walk, 0, top, [&](int K) { return !(g.HA(K) < HU); });
    if (top == walk.n) continue;
    low = first_failing(walk, top, low, [&](int K) { return g.HA(K) > HL; });
    leave_tail(low);

    for (int w = top; w < deep; ++w) {
      const int K = walk.entry(w);
      if (g.HA(K) > HL) {
        const double DEL1 = (HU - g.HA(K)) / DH;
        g.XA(K) = static_cast<float>(g.XA(K) + DEL1 * DX);
      } else {
        g.XA(K) = static_cast<float>(g.XA(K) + DX);
      }
    }
    if (deep < walk.n) tail = static_cast<float>(tail + DX);
  }
  leave_tail(walk.n);
}

void condition_profile(WorkingGrid& g, const SurveyedProfile& p, std::string_view survey_name) {
  const int NPA = p.header.NPA;

  // Crest point, and the low points of the landward and seaward faces; of
  // equal points the first wins. The seaward low's first candidate is
  // point 1, not the crest.
  int IMAX = 1;
  for (int I = 1; I <= NPA; ++I) {
    if (p.HIN(I) > p.HIN(IMAX)) IMAX = I;
  }
  int IMINL = 1;
  for (int I = 1; I <= IMAX; ++I) {
    if (p.HIN(I) < p.HIN(IMINL)) IMINL = I;
  }
  int IMINS = 1;
  for (int I = IMAX; I <= NPA; ++I) {
    if (p.HIN(I) < p.HIN(IMINS)) IMINS = I;
  }

  // Contour range in whole feet.
  const int IDUNE = whole_feet(static_cast<double>(p.HIN(IMAX)) + kCrestAllowance, survey_name, p);
  const int IBOTL = whole_feet(p.HIN(IMINL), survey_name, p);
  const int IBOTS = whole_feet(p.HIN(IMINS), survey_name, p);

  const std::int64_t NDUNE = std::int64_t{IDUNE} - IBOTL + 1;
  const std::int64_t NSEA = std::int64_t{IDUNE} - IBOTS + 1;
  check_capacity(survey_name, p, "dune contours", NDUNE, IMAX, IMINL);
  check_capacity(survey_name, p, "seaward contours", NSEA, IMAX, IMINS);
  g.IDUNE = IDUNE;
  g.NDUNE = static_cast<int>(NDUNE);
  g.NTOT = static_cast<int>(NDUNE + NSEA);
  g.NELM = g.NTOT;

  // Double-face list: the landward face from its lowest contour up to the
  // crest, then the seaward face from the crest down.
  for (int I = 1; I <= g.NDUNE; ++I) g.HA(I) = static_cast<float>(IBOTL + (I - 1));
  for (int I = g.NDUNE + 1; I <= g.NTOT; ++I) {
    g.HA(I) = static_cast<float>(IDUNE - (I - g.NDUNE - 1));
  }
  for (int I = 1; I <= g.NTOT; ++I) {
    g.NCON(I) = 1;
    g.XA(I) = 0.0f;
  }

  level_face(g, p, IMAX, 1, 2);
  level_face(g, p, IMAX, NPA, 1);

  // Initial smoothed profile: entry NDUNE holds both faces' widths and is
  // placed at the crest itself.
  const double XCREST = p.XIN(IMAX);
  for (int I = 1; I <= g.NDUNE - 1; ++I) g.XINIT(I) = static_cast<float>(XCREST - g.XA(I));
  g.XINIT(g.NDUNE) = static_cast<float>(XCREST);
  for (int I = g.NDUNE + 1; I <= g.NTOT; ++I) g.XINIT(I) = static_cast<float>(XCREST + g.XA(I));
  for (int I = 1; I <= g.NTOT; ++I) g.HINIT(I) = g.HA(I);
  g.NINIT = g.NTOT;
  for (int I = 1; I <= g.NTOT; ++I) {
    if (g.HINIT(I) < kInitialCut) {
      g.NINIT = I - 1;
      break;
    }
  }

  // Landward face into the grid: entry NDUNE + 1 - K lies at the elevation
  // of contour K.
  for (int K = 1; K <= g.NDUNE; ++K) {
    const int J = g.NDUNE + 1 - K;
    g.NCON(J) = 2;
    g.XLAND(K) = static_cast<float>(XCREST - g.XA(J));
  }
  // Seaward face into the grid, elevations turned into depths. Ascending,
  // so no entry is overwritten before it is read.
  for (int I = g.NDUNE + 1; I <= g.NTOT; ++I) {
    const int J = I - g.NDUNE;
    g.XPRE(J) = static_cast<float>(XCREST + g.XA(I));
    g.HA(J) = -g.HA(I);
  }
  g.NELM = static_cast<int>(NSEA);
  // The lowest landward contour is never taken as a crossing of the face.
  g.XLAND(g.NDUNE) = -1000.0f;
  for (int J = 1; J <= g.NELM; ++J) g.XA(J) = g.XPRE(J);
}

}  // namespace dune
