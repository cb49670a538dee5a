// What a run's map is asked for: the options of map.geojson alone, for the
// run's options without the map's types.
#pragma once

#include <string>

namespace dune {

// What --map, --crs and --monuments-from-header ask for.
struct MapOptions {
  bool on = false;           // --map
  std::string crs;           // --crs: EPSG code or PROJ string
  bool from_header = false;  // monuments from header line 1 instead of monuments.csv
};

}  // namespace dune
