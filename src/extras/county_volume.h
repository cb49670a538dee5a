// The county's eroded volume as a quantity: the profiles' volumes, cubic
// yards per foot of shoreline, each over the stretch of shoreline its
// profile stands for.
//
// A profile stands for half the distance to each neighbour along the shore
// (its neighbours in range order among the profiles placed on the map), the
// first and the last for half the distance to their one neighbour: the
// county's stretch runs from the first monument to the last, and a profile's
// volume is taken as even over its stretch. The distance between neighbours
// is the straight line between their monuments in the survey's grid.
#pragma once

#include <string>
#include <vector>

#include "extras/map_sites.h"

namespace dune {

struct CountyVolume {
  bool known = false;          // two profiles or more placed, with volumes
  double cubic_yards = 0.0;    // sum of volume × stretch
  double shoreline_ft = 0.0;   // first monument to last, neighbour to neighbour
  long counted = 0;            // profiles whose volume is in it
  std::vector<std::string> left_out;  // "R-7: not on the map", "R-9: no volume"
  // The grid the distances were measured in: the map's system ("NAD27 /
  // Florida East"), or "" for monuments.csv read without --crs, its
  // eastings and northings taken as feet (page_monuments.h).
  std::string crs_name;
  // Each profile's stretch of shoreline, ft, in the order of the survey;
  // 0 for a profile left out.
  std::vector<double> stretch_ft;
  // Each profile's distance along the shore from the first monument, ft,
  // in the order of the survey; NaN off the map (alongshore.h).
  std::vector<double> alongshore_ft;
};

CountyVolume county_volume(const MapSites& sites);

}  // namespace dune
