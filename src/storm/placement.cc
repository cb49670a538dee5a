#include "storm/placement.h"

#include <cmath>

namespace dune {

EquilibriumShape equilibrium_shape(float A, float XMD, float K, float DT, float HBW) {
  constexpr float kTwoThirds = 0.667f;
  constexpr float kBreakingRatio = 1.25f;
  EquilibriumShape s;
  const double t = kTwoThirds * pow15(A) / XMD;
  s.HSTAR = t * t;
  s.XSTAR = pow15(s.HSTAR / A);
  // The exponential is taken in single precision.
  const float X = static_cast<float>(-static_cast<double>(DT) * K);
  s.RFAC = 1.0 - static_cast<double>(std::exp(X));
  s.HB = kBreakingRatio * static_cast<double>(HBW);
  s.XBRK = pow15(s.HB / A);
  return s;
}

void place_equilibrium(const WorkingGrid& g, const EquilibriumShape& shape, float A, float XMD,
                       const Placement& at, double& BB, int& ILAND, int& ISEA) {
  constexpr float kTolerance = 0.01f;
  const double HSTAR = shape.HSTAR, XSTAR = shape.XSTAR, XBRK = shape.XBRK;
  const int IB = at.IB, ISTAR = at.ISTAR, ITOP = at.ITOP;

  ILAND = ITOP;
  const double XSTR = g.XA(ISTAR);
  const double XOFF = (g.DPTC(ISTAR) - HSTAR) / XMD;

  // The sums over the beach face and the Dean curve change only with ILAND
  // (the Dean curve's S1 not even then), so an iteration that leaves ILAND
  // where it was reuses them.
  double S1DEAN = 0.0;
  for (int I = ISTAR + 1; I <= IB; ++I) {
    S1DEAN = S1DEAN + pow15(g.DPTC(I) / static_cast<double>(A)) * g.DHA(I);
  }
  int summed_from = -1;  // the ILAND of S2UP, S3UP and S4UP
  double S2UP = 0.0, S3UP = 0.0, S4UP = 0.0;

  for (int IIT = 1; IIT <= 10; ++IIT) {
    if (ILAND != summed_from) {
      double S2 = 0.0, S3 = 0.0, S4 = 0.0;
      // Beach face.
      for (int I = ILAND; I <= ISTAR; ++I) {
        S4 = S4 + ((at.SLEV + g.HA(I)) - HSTAR) * g.DHA(I) / XMD;
        S4 = S4 + XSTAR * g.DHA(I);
        S3 = S3 + g.DHA(I);
        S2 = S2 + g.XA(I) * static_cast<double>(g.DHA(I));
      }
      // Dean curve.
      for (int I = ISTAR + 1; I <= IB; ++I) {
        S3 = S3 + g.DHA(I);
        S2 = S2 + g.XA(I) * static_cast<double>(g.DHA(I));
      }
      S2UP = S2;
      S3UP = S3;
      S4UP = S4;
      summed_from = ILAND;
    }
    double S1 = S1DEAN, S2 = S2UP, S3 = S3UP;
    const double S4 = S4UP;
    // Beyond the breaking depth: the deposit reaches over the contours at
    // or landward of the shifted step.
    const double XSTEP = XBRK + BB;
    ISEA = IB;
    for (int I = IB + 1; I <= g.NELM; ++I) {
      if (g.XA(I) > XSTEP) break;
      S2 = S2 + g.XA(I) * static_cast<double>(g.DHA(I));
      S3 = S3 + g.DHA(I);
      S1 = S1 + XBRK * g.DHA(I);
      ISEA = I;
    }

    // No contour in any zone: the shift stays as it was.
    if (S3 == 0.0) return;
    const double OLDB = BB;
    BB = ((S2 - S1) - S4) / S3;
    const int JOLD = ILAND;

    // Contour ISTAR moved the fraction RFAC of the way to its shifted
    // equilibrium position anchors the beach-face line.
    const double BSTAR = ((((XSTAR + BB) - XSTR) + XOFF) * shape.RFAC) + XSTR;
    ILAND = ITOP;
    for (int I = ITOP; I <= IB; ++I) {
      const double ZZ = (g.DPTC(I) - HSTAR) / XMD + BSTAR - g.XA(I);
      if (ZZ < 0.0) break;
      ILAND = I + 1;
    }

    if (ILAND == JOLD && std::fabs(OLDB - BB) <= kTolerance) return;
  }
}

}  // namespace dune
