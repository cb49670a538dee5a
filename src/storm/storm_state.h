// What the storm model keeps between storm steps and between profiles.
#pragma once

#include <cmath>

namespace dune {

// Contour indices that carry over from one profile to the next: each keeps
// its value when a profile does not set it.
struct CarriedIndices {
  int ISTAR = 1;  // contour whose slice holds the depth HSTAR
  int ISEA = 0;   // deepest contour of the active zone
  int IEND = 0;   // last contour treated by the erosion factor
  int IMSL = 0;   // first contour at or below the datum
};

// The shape of the equilibrium profile and the storm's constants for one
// profile.
struct EquilibriumShape {
  double HSTAR = 0.0;  // depth where the beach face joins the Dean curve
  double XSTAR = 0.0;  // Dean-curve distance of that depth
  double RFAC = 0.0;   // fraction of the way to equilibrium moved in one step
  double HB = 0.0;     // breaking depth below the storm water level
  double XBRK = 0.0;   // Dean-curve distance of the breaking depth
};

// y^1.5, always as y * sqrt(y).
inline double pow15(double y) { return y * std::sqrt(y); }

}  // namespace dune
