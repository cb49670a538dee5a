// The plan view of the page (plots/index.html, with --map): the county seen
// from above in the survey's own grid, north up: each profile's line from
// the landward to the seaward end of its survey, its monument (a link to its
// plot), its erosion limit, and along the county the erosion-limit line, the
// +8 ft and datum contours before and after the storm and the zone from the
// erosion limit to the shoreline, with a scale bar
// in the grid's unit and an arrow to grid north. No tiles, nothing fetched.
#pragma once

#include <string>

#include "extras/map_sites.h"

namespace dune {

// The page's section: a heading, the SVG (id "plan-view") and its legend.
std::string plan_view_section(const MapSites& sites);

}  // namespace dune
