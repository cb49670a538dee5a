// After the storm: the displacement of every contour, the erosion area, and
// the erosion of the leading run of eroded contours multiplied by the
// factor of each contour's elevation. A dune contour carried to or beyond
// its landward face is stopped on the face.
#pragma once

#include "profile/grid.h"
#include "records/erosion_factors.h"
#include "storm/storm_state.h"

namespace dune {

struct ErosionFactorResult {
  float AREA1 = 0.0f;    // erosion area before the factor, sq ft per ft, <= 0
  bool treated = false;  // whether any contour was treated
};

// Rewrites XA and DIST; sets ITOP, IEND (in `c`) and `efact` to the factor
// of the last contour treated, leaving them as they were when none is.
ErosionFactorResult apply_erosion_factor(WorkingGrid& g, const ErosionFactorTable& table,
                                         int& ITOP, CarriedIndices& c, float& efact);

}  // namespace dune
