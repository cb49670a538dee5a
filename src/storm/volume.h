// The volume of sand the storm removed above the mean-sea-level contour,
// cubic yards per foot of shoreline.
#pragma once

#include "profile/grid.h"

namespace dune {

// Fixes ITOP, the top contour still standing (a dune cut through above it),
// and returns the eroded volume VOLE: the whole width of the dune at every
// elevation above ITOP, plus the recession of the contours from ITOP down to
// the datum, up to the first one that advanced.
double eroded_volume(const WorkingGrid& g, int& ITOP);

}  // namespace dune
