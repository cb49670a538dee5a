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

// The contours of one step whose depths DPTC are set: returns IB, the
// contour nearest the breaking depth (the deepest of equally near ones,
// contour 1 when none is within 100 ft), and sets ISTAR to the deepest
// contour whose slice holds HSTAR (unchanged when no slice does). By a scan
// of every contour, and by a search, which finds the same contours on a
// regular grid at a finite water level, HB and HSTAR; run_storm() searches
// where it can. The search starts from the contours `from` names, the first
// at or below each level, and leaves there the ones it finds: any start
// gives the same contours, one near them saves probes.
struct SearchStart {
  int HB = 1;
  int HSTAR = 1;
};
int reference_contours(const WorkingGrid& g, const EquilibriumShape& shape, int& ISTAR);
bool regular_grid(const WorkingGrid& g);
int reference_contours_searched(const WorkingGrid& g, const EquilibriumShape& shape, int& ISTAR,
                                SearchStart& from);

// Runs the storm of the current profile over the grid; returns ITOP, the
// highest contour still in play. ISTAR and ISEA carry over between steps
// and profiles.
int run_storm(WorkingGrid& g, const StormSeries& s, const EquilibriumShape& shape, float A,
              float XMD, CarriedIndices& c, PlacementRule rule = PlacementRule::Legacy);

}  // namespace dune
