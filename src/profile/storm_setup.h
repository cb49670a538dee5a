// The storm of a profile: the hydrograph of its range group scaled to the
// range's peak storm tide, one water level per storm step.
#pragma once

#include <cstdint>

#include "profile/grid.h"
#include "records/one_based.h"
#include "records/parameters.h"
#include "records/survey.h"

namespace dune {

struct StormSeries {
  std::int32_t IRNG = 0;  // range number of the profile
  int NT = 0;             // number of storm steps
  double WTL = 0.0;       // peak storm tide, ft above the datum, never below 0
  OneBased<float, StormParameters::kOrdinates> STIDE;  // water level at step N
};

// Picks the group and hydrograph of the profile's range, scales the series
// and saves the pre-storm positions XSAVE. A range outside every group, and
// a first group without a positive ordinate, give no storm step.
// `offset` (ft) raises the water level of every step, and so the peak.
void set_up_storm(const StormParameters& par, const ProfileHeader& h, WorkingGrid& g,
                  StormSeries& s, float offset = 0.0f);

}  // namespace dune
