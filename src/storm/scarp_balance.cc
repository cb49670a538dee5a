#include "storm/scarp_balance.h"

#include "storm/slope_relaxation.h"

namespace dune {
namespace {

// The scarp foot: of the moved contours ITOP..IEND, the one furthest
// landward (the deeper of equal ones); 0 when none moved.
int scarp_foot(const WorkingGrid& g, int ITOP, int IEND) {
  constexpr float kFarthest = 10000.0f;
  int KSCARP = 0;
  double XMIN = kFarthest;
  for (int I = ITOP; I <= IEND; ++I) {
    if (g.XA(I) <= XMIN && g.DIST(I) != 0.0f) {
      XMIN = g.XA(I);
      KSCARP = I;
    }
  }
  return KSCARP;
}

// Contours above the foot that stand seaward of the line rising landward
// from the foot at the beach-face slope are cut back onto it.
void trim_scarp(WorkingGrid& g, float XMD, int KSCARP) {
  const double R = 1.0 / XMD;
  for (int I = 1; I <= KSCARP; ++I) {
    const double XL = g.XA(KSCARP) - (static_cast<double>(g.HA(KSCARP)) - g.HA(I)) * R;
    if (g.XA(I) >= XL) g.XA(I) = static_cast<float>(XL);
  }
}

double accretion(const WorkingGrid& g) {
  double area = 0.0;
  for (int I = 1; I <= g.NELM; ++I) {
    if (g.DIST(I) >= 0.0f) area += g.DIST(I);
  }
  return area;
}

}  // namespace

SedimentBalance trim_and_balance(WorkingGrid& g, float XMD, int ITOP, bool treated,
                                 float AREA1, CarriedIndices& c) {
  SedimentBalance b;
  b.AREA1 = AREA1;
  const int KSCARP = treated ? scarp_foot(g, ITOP, CarriedRecord::read(c.record.IEND, c.IEND)) : 0;
  if (KSCARP != 0) trim_scarp(g, XMD, KSCARP);

  for (int I = 1; I <= g.NELM; ++I) {
    g.DIST(I) = static_cast<float>(static_cast<double>(g.XA(I)) - g.XSAVE(I));
  }
  for (int I = 1; I <= g.NELM && !(g.DIST(I) > 0.0f); ++I) b.AREA2 += g.DIST(I);
  b.RATIO21 = AREA1 != 0.0f ? b.AREA2 / AREA1 : 0.0;
  b.AREA4 = accretion(g);
  b.RATIO24 = b.AREA4 != 0.0 ? -(b.AREA2 / b.AREA4) : 0.0;

  // Every advanced contour moves to its pre-storm position plus RATIO24
  // times its advance, so accretion equals erosion.
  bool above_datum = false;
  for (int I = 1; I <= g.NELM; ++I) {
    if (g.HA(I) < 0.0f) {
      c.IMSL = I + 1;
      above_datum = true;
    }
    if (g.DIST(I) >= 0.0f) {
      g.XA(I) = static_cast<float>(g.XA(I) + (b.RATIO24 - 1.0) * g.DIST(I));
      g.DIST(I) = static_cast<float>(b.RATIO24 * g.DIST(I));
    }
  }

  // From the contour one foot above the datum down; a profile wholly below
  // the datum starts at its second contour. DIST is left as the balance
  // made it.
  if (above_datum) CarriedRecord::set(c.record.IMSL);
  const int NFIRST = above_datum ? CarriedRecord::read(c.record.IMSL, c.IMSL) : 2;
  relax_slope(g.XA, g.HA, NFIRST, g.NELM, NPASS, SLPMAX);

  b.AREA3 = accretion(g);
  return b;
}

}  // namespace dune
