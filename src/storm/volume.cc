/*
 * Scans the contours from ITOP down to settle which one still stands, then sums widths in feet,
 * each contour counting for one foot of height, and converts the sum to cubic yards.
 */
#include "storm/volume.h"

namespace dune {

double eroded_volume(const WorkingGrid& g, int& ITOP) {
  constexpr float kBehindFace = -10.0f;
  constexpr float kCubicYardsPerCubicFoot = 0.037037037f;

  int ILIM = ITOP;
  // The negated test lets a NaN displacement pass, so the scan goes on to the next contour.
  for (int I = ITOP; I <= g.NELM && !(g.DIST(I) > 0.0f); ++I) {
    if (I <= g.NDUNE && g.XLAND(I) >= g.XA(I)) ILIM = I;
  }
  if (static_cast<double>(g.XA(ILIM)) - g.XLAND(ILIM) < kBehindFace) ++ILIM;
  ITOP = ILIM;

  double VOL = 0.0;
  bool below_datum = false;
  for (int I = 1; I <= ITOP - 1; ++I) {
    if (g.HA(I) > 0.0f) {
      below_datum = true;
      break;
    }
    VOL += static_cast<double>(g.XPRE(I)) - g.XLAND(I);
  }
  if (!below_datum) {
    for (int I = ITOP; I <= g.NELM; ++I) {
      const double T = static_cast<double>(g.XPRE(I)) - g.XA(I);
      if (g.HA(I) > 0.0f || T < 0.0) break;
      VOL += T;
    }
  }
  return VOL * kCubicYardsPerCubicFoot;
}

}  // namespace dune
