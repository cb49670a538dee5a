// The plot of one profile as an SVG document, a figure for a report's
// appendix: the study, the profile and its figures and flags above; the
// surveyed, initial smoothed and eroded profiles with the areas eroded and
// deposited between them shaded, the landward limit of erosion marked, the
// retreats of the +8 ft and datum contours dimensioned, the peak storm-tide
// level, the datum and the dune crest, on feet axes. The upper panel is the zone the storm changed, from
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
#include <string_view>
#include <utility>
#include <vector>

#include "extras/exaggeration.h"
#include "results/results.h"

namespace dune {

// (distance from the monument, elevation above the datum), feet.
using ProfilePoints = std::vector<std::pair<double, double>>;

ProfilePoints surveyed_points(const SurveyedProfile& p);
ProfilePoints initial_points(const WorkingGrid& g);
ProfilePoints eroded_points(const WorkingGrid& g, int ITOP);

// The areas between the initial and the eroded profile as the plot shades
// them, band by band between neighbouring contours down to -20 ft: where
// sand was taken (a contour standing landward of its pre-storm position, or
// cut through from its landward face; `start`, the landward end of the
// initial profile, where it has none) and where it was laid down. A band
// whose two contours moved opposite ways splits where the profiles cross.
struct ShadedAreas {
  std::vector<ProfilePoints> eroded, deposited;  // polygons, feet
};
ShadedAreas shaded_areas(const WorkingGrid& g, int ITOP, double start);

// The plot at the run's exaggerations.
// `digest`: the footer's line naming what the plot was made from (plots.h).
std::string profile_svg(const ProfileResult& r, const Exaggeration& exaggeration,
                        std::string_view digest = "");

}  // namespace dune
