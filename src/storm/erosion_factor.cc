#include "storm/erosion_factor.h"

namespace dune {

ErosionFactorResult apply_erosion_factor(WorkingGrid& g, const ErosionFactorTable& table,
                                         int& ITOP, CarriedIndices& c, float& efact) {
  ErosionFactorResult r;
  // A contour never counts as moved further landward than the landward
  // face of the dune at its elevation.
  for (int I = 1; I <= g.NELM; ++I) {
    const double moved = static_cast<double>(g.XA(I)) - g.XSAVE(I);
    const double to_face = static_cast<double>(g.XLAND(I)) - g.XPRE(I);
    g.DIST(I) = static_cast<float>(moved < to_face ? to_face : moved);
  }

  // Only the leading run of contours, from the top, with zero or landward
  // displacement counts.
  double area = 0.0;
  for (int I = 1; I <= g.NELM && !(g.DIST(I) > 0.0f); ++I) area += g.DIST(I);
  r.AREA1 = static_cast<float>(area);

  int ILAST = ITOP;
  for (int I = 1; I <= g.NELM && !(g.DIST(I) > 0.0f); ++I) {
    const float EF = table.factor(-g.HA(I));
    efact = EF;
    const double XNEW = g.XA(I) + (static_cast<double>(EF) - 1.0) * g.DIST(I);
    double DNEW = static_cast<double>(EF) * g.DIST(I);
    c.IEND = I;
    r.treated = true;
    if (I <= g.NDUNE && XNEW <= g.XLAND(I)) {
      g.XA(I) = g.XLAND(I);
      DNEW = static_cast<double>(g.XLAND(I)) - g.XPRE(I);
      ILAST = I;
    } else {
      g.XA(I) = static_cast<float>(XNEW);
    }
    g.DIST(I) = static_cast<float>(DNEW);
  }
  ITOP = ILAST;
  // The profile's fort.2 record shows efact: the carried one when no
  // contour was treated.
  if (r.treated) {
    CarriedRecord::set(c.record.IEND);
    c.record.efact = CarriedUse::Set;
  } else if (c.record.efact == CarriedUse::Kept) {
    c.record.efact = CarriedUse::Read;
    c.record.efact_read = efact;
  }
  return r;
}

}  // namespace dune
