// The plot of one profile as an SVG document: the surveyed, initial smoothed
// and eroded profiles with the peak storm-tide level, the datum and the dune
// crest, on feet axes. The upper panel is the zone the storm changed, from
// the landward end of the profile to a little beyond the deepest moved
// contour; the lower, smaller panel is the whole profile.
//
// In each panel the polylines carry the ids "surveyed", "initial" and
// "eroded" (with "-whole" in the lower panel) and every point of their
// profile: the surveyed points 1..NPA, the initial smoothed profile
// 1..NINIT, and the eroded profile as ERODED.DAT holds it, contours ITOP
// down to the last one at most 20 ft deep. Points outside a panel are
// clipped, not dropped.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "extras/results.h"

namespace dune {

// (distance from the monument, elevation above the datum), feet.
using ProfilePoints = std::vector<std::pair<double, double>>;

ProfilePoints surveyed_points(const SurveyedProfile& p);
ProfilePoints initial_points(const WorkingGrid& g);
ProfilePoints eroded_points(const WorkingGrid& g, int ITOP);

std::string profile_svg(const ProfileResult& r);

}  // namespace dune
