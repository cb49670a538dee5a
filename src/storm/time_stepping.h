// The storm: one step per water level of the profile's storm-tide series.
// At every step the equilibrium profile is placed and every contour of the
// active zone moves the fraction RFAC of the way towards it; dune contours
// whose seaward face passes their landward face leave play.
#pragma once

#include "profile/grid.h"
#include "profile/storm_setup.h"
#include "storm/placement.h"
#include "storm/storm_state.h"

namespace dune {

// Slice thicknesses DHA of contours 1..NELM: slices of consecutive contours
// meet halfway between them, the first one is one foot thick.
void slice_thicknesses(WorkingGrid& g);

// Runs the storm of the current profile over the grid; returns ITOP, the
// highest contour still in play. ISTAR and ISEA carry over between steps
// and profiles.
int run_storm(WorkingGrid& g, const StormSeries& s, const EquilibriumShape& shape, float A,
              float XMD, CarriedIndices& c, PlacementRule rule = PlacementRule::Legacy);

}  // namespace dune
