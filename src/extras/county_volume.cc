/*
 * Weights each profile's volume by a stretch of shore and adds up the county. Profiles are first
 * split into counted and left out, then stretches are measured between counted ones alone, so one
 * left out between two others leaves its shore to them. Stretches are stored back in survey order.
 */
#include "extras/county_volume.h"

#include <cmath>

#include "extras/alongshore.h"

namespace dune {
namespace {

double feet_between(const MapProfile& a, const MapProfile& b, double units_per_foot) {
  return std::hypot(b.monument->easting - a.monument->easting,
                    b.monument->northing - a.monument->northing) /
         units_per_foot;
}

// Zero counts as a volume; NaN, infinities and negative values do not.
bool has_volume(const MapProfile& p) { return std::isfinite(p.VOLE) && p.VOLE >= 0.0; }

}  // namespace

CountyVolume county_volume(const MapSites& sites) {
  CountyVolume c;
  c.alongshore_ft = alongshore_ft(sites);
  c.stretch_ft.assign(sites.profiles.size(), 0.0);
  c.crs_name = sites.crs_name;
  const char* unplaced = sites.crs_name.empty() ? ": no row of monuments.csv" : ": not on the map";
  std::vector<const MapProfile*> placed;
  for (const MapProfile* p : in_range_order(sites)) {
    if (!p->monument) {
      c.left_out.push_back(p->range + unplaced);
    } else if (!has_volume(*p)) {
      c.left_out.push_back(p->range + ": no volume");
    } else {
      placed.push_back(p);
    }
  }
  // Returning here leaves the total unknown but keeps the distances and the left-out list.
  if (placed.size() < 2 || !(sites.units_per_foot > 0.0)) return c;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    double stretch = 0.0;
    if (i > 0) stretch += feet_between(*placed[i - 1], *placed[i], sites.units_per_foot) / 2.0;
    if (i + 1 < placed.size()) {
      stretch += feet_between(*placed[i], *placed[i + 1], sites.units_per_foot) / 2.0;
    }
    c.stretch_ft[static_cast<std::size_t>(placed[i] - sites.profiles.data())] = stretch;
    c.cubic_yards += placed[i]->VOLE * stretch;
    c.shoreline_ft += stretch;
  }
  c.counted = static_cast<long>(placed.size());
  // The sum can overflow, and monuments all at one point give no shoreline.
  c.known = std::isfinite(c.cubic_yards) && c.shoreline_ft > 0.0;
  return c;
}

}  // namespace dune
