// relax_slope (once named smoth2) relaxes the submerged profile: wherever two neighbouring contours stand
// closer together than the largest slope allows, they are pushed apart by
// equal and opposite amounts, overshooting the limit by a tenth of the
// excess. NPASS passes over the pairs (NFIRST-1, NFIRST) .. (NLAST-1, NLAST),
// in place, each pair seeing the shifts of the pair before it. A pass that
// pushes no pair leaves the contours as they were, so every later pass
// would see the same contours and push none either: the passes stop there.
#pragma once

#include "records/one_based.h"

namespace dune {

template <int N>
void relax_slope(OneBased<float, N>& XA, const OneBased<float, N>& HA, int NFIRST, int NLAST,
            int NPASS, float SLPMAX) {
  constexpr float kOvershoot = 1.1f;
  constexpr float kHalf = 0.5f;
  for (int pass = 1; pass <= NPASS; ++pass) {
    const double R = 1.0 / SLPMAX;
    bool pushed = false;
    for (int I = NFIRST; I <= NLAST; ++I) {
      const double E = (static_cast<double>(XA(I)) - XA(I - 1)) -
                       (static_cast<double>(HA(I)) - HA(I - 1)) * R;
      if (E > 0.0) continue;
      pushed = true;
      const double A = E * kOvershoot * kHalf;
      XA(I) = static_cast<float>(XA(I) - A);
      XA(I - 1) = static_cast<float>(XA(I - 1) + A);
    }
    if (!pushed) return;
  }
}

}  // namespace dune
