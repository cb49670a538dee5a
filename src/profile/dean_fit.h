// The Dean parameter A of a profile, by least squares on the working grid
// with the exponent held at 2/3: the shoreline is the first contour at or
// below the datum, and each deeper contour gives a point (distance from the
// shoreline, depth).
#pragma once

#include "profile/grid.h"

namespace dune {

// fit_dean_A (once named calca): fits A to contours 1..N of the grid. When no contour lies deeper than the
// shoreline there is nothing to fit, and the result is `A_file`, the A of
// the parameter file.
float fit_dean_A(const WorkingGrid& g, int N, float A_file);

}  // namespace dune
