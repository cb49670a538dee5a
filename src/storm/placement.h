// The equilibrium profile at one storm step: a planar beach face of slope
// XMD, the Dean curve down to the breaking depth, then a vertical step,
// shifted horizontally by BB until the sand it removes above balances the
// sand it adds below.
#pragma once

#include "profile/grid.h"
#include "storm/storm_state.h"

namespace dune {

// HSTAR, XSTAR, RFAC, HB and XBRK of a profile.
EquilibriumShape equilibrium_shape(float A, float XMD, float K, float DT, float HBW);

// One step's placement. Reads DPTC, DHA, HA, XA of the grid; rewrites BB
// (the previous step's shift on entry) and sets ILAND and ISEA, the first
// and last contour of the active zone. At most ten iterations, until ILAND
// stops changing and BB changes by at most 0.01 ft.
struct Placement {
  double SLEV;  // storm water level of the step
  int IB;       // contour nearest the breaking depth
  int ISTAR;    // contour whose slice holds HSTAR
  int ITOP;     // highest contour still in play
};
void place_equilibrium(const WorkingGrid& g, const EquilibriumShape& shape, float A, float XMD,
                       const Placement& at, double& BB, int& ILAND, int& ISEA);

}  // namespace dune
