#include "storm/time_stepping.h"

#include <cmath>

#include "storm/placement.h"

namespace dune {
namespace {

// The contour nearest the breaking depth (the deepest of equally near ones,
// contour 1 when none is within 100 ft), and the deepest contour whose
// slice holds HSTAR; ISTAR keeps its value when no slice does.
int reference_contours(const WorkingGrid& g, const EquilibriumShape& shape, int& ISTAR) {
  constexpr float kFarthest = 100.0f;
  int IB = 1;
  double DMIN = kFarthest;
  for (int I = 1; I <= g.NELM; ++I) {
    const double d = std::fabs(g.DPTC(I) - shape.HB);
    if (d <= DMIN) {
      DMIN = d;
      IB = I;
    }
    if (std::fabs(shape.HSTAR - g.DPTC(I)) <= 0.5 * g.DHA(I)) ISTAR = I;
  }
  return IB;
}

}  // namespace

void slice_thicknesses(WorkingGrid& g) {
  g.DHA(1) = 1.0f;
  for (int I = 2; I <= g.NELM; ++I) {
    g.DHA(I) = static_cast<float>(2.0 * ((static_cast<double>(g.HA(I)) - g.HA(I - 1)) -
                                         0.5 * g.DHA(I - 1)));
  }
}

int run_storm(WorkingGrid& g, const StormSeries& s, const EquilibriumShape& shape, float A,
              float XMD, CarriedIndices& c, PlacementRule rule) {
  double BB = 0.0;
  slice_thicknesses(g);
  int ITOP = 1;

  for (int NTIME = 1; NTIME <= s.NT; ++NTIME) {
    const double SLEV = s.STIDE(NTIME);
    for (int I = 1; I <= g.NELM; ++I) g.DPTC(I) = static_cast<float>(SLEV + g.HA(I));
    const int IB = reference_contours(g, shape, c.ISTAR);

    int ILAND = ITOP;
    place_equilibrium(g, shape, A, XMD, Placement{SLEV, IB, c.ISTAR, ITOP}, BB, ILAND, c.ISEA,
                      rule);

    // Distance of each active contour from its shifted equilibrium position.
    for (int I = ILAND; I <= c.ISEA; ++I) {
      double equilibrium;
      if (c.ISTAR < I && I <= IB) {
        equilibrium = pow15((SLEV + g.HA(I)) / A) + BB;  // Dean curve
      } else if (I > IB) {
        equilibrium = shape.XBRK + BB;  // beyond the breaking depth
      } else {
        equilibrium = ((SLEV + g.HA(I)) - shape.HSTAR) / XMD + (BB + shape.XSTAR);  // beach face
      }
      g.DIST(I) = static_cast<float>(g.XA(I) - equilibrium);
    }

    // Move, and retire contour ITOP once the dune is cut through there. The
    // test looks at contour ITOP, once for every contour moved.
    for (int I = ILAND; I <= c.ISEA; ++I) {
      g.XA(I) = static_cast<float>(g.XA(I) - shape.RFAC * g.DIST(I));
      if (g.NCON(ITOP) == 2 && g.XLAND(ITOP) > g.XA(ITOP)) ++ITOP;
    }
  }
  return ITOP;
}

}  // namespace dune
