// The state carried from profile to profile, followed along a run whose
// profiles are modelled out of order, each from a state of its own: what a
// profile leaves for the profiles after it, whether a profile stands on the
// true state (the one a run on one thread would have given it), and the
// true state after it.
//
// The true state lives in a grid, its indices and efact, as a run holds
// them: a profile found not to stand on it is modelled again there.
#pragma once

#include "profile/grid.h"
#include "storm/storm_state.h"

namespace dune {

// What a profile leaves of the carried state, and its record (what it read
// and set of it).
struct CarriedLeft {
  int ISTAR = 0, ISEA = 0, IEND = 0, IMSL = 0;
  float efact = 0.0f;
  CarriedRecord record;
  // The grid entries the profile wrote: DHA(1..record.DHA_written) and
  // DPTC(1..record.DPTC_written).
  OneBased<float, WorkingGrid::kContourSlots> DHA, DPTC;
};

// Takes from the state a profile has just been modelled in what it leaves.
// Only the entries it wrote and read are copied.
void take_left(const WorkingGrid& g, const CarriedIndices& c, float efact, CarriedLeft& left);

// Whether every value the profile recorded as read is, bit for bit, what the
// true state (`g`, `c`, `efact`) held before it: then its results are those
// a run on one thread gives it.
bool stands_on(const CarriedLeft& left, const WorkingGrid& g, const CarriedIndices& c, float efact);

// The true state after a profile that stood on it: what the profile set,
// and the rest as it was.
void pass_on(const CarriedLeft& left, WorkingGrid& g, CarriedIndices& c, float& efact);

}  // namespace dune
