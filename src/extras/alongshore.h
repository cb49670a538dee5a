// Where each profile stands along the shore, for the page's chart: by its
// range number, or, with the monuments, by its distance along the shore;
// and where a line drawn through the profiles must break so as not to
// claim values between ranges that are far apart.
#pragma once

#include <cstddef>
#include <vector>

#include "extras/map_sites.h"

namespace dune {

// Each profile's distance along the shore, ft, in the order of the survey:
// from the first monument in range order, monument to monument in a
// straight line (as county_volume.h measures the stretches); NaN for a
// profile off the map.
std::vector<double> alongshore_ft(const MapSites& sites);

// A gap between neighbouring positions wider than this many times the
// median gap breaks a line.
constexpr double kUsualSpacings = 2.0;

// For positions in ascending order: whether the line breaks before each
// one, because its gap from the one before is more than kUsualSpacings
// times the median gap of the county. Never before the first; with fewer
// than three positions, nowhere.
std::vector<bool> breaks_before(const std::vector<double>& ascending);

}  // namespace dune
