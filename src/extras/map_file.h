// map.geojson: where the coast will be after the storm, for GIS. A GeoJSON
// FeatureCollection (RFC 7946: WGS 84 longitude and latitude, no "crs"
// member) with, in this order:
//
//   "monument"            a point per profile on the map, with its results and flags
//   "profile_line"        the surveyed line of each profile, landward to seaward end
//   "erosion_limit"       a point per profile: its landward limit of erosion
//   "erosion_limit_line"  the limits joined along the county in range order
//   "erosion_zone"        a polygon from the erosion-limit line to the shoreline
//                         (the datum contour) before the storm
//   "contour_line"        the +8 ft and datum contours joined along the county,
//                         before and after the storm
//
// Each feature is one line of the file. Lines along the county break where
// a profile is off the map or its point is missing or doubtful
// (map_sites.h). Property names and units: doc/map.md.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "extras/map_projection.h"
#include "extras/map_options.h"
#include "extras/map_sites.h"
#include "extras/monuments.h"
#include "results/results.h"
#include "records/diagnostics.h"
#include "records/output_file.h"

namespace dune {

// The document, from the profiles placed.
std::string geojson(const MapSites& sites, const MapProjection& projection);

// Places each profile as the run makes it, warns about those it cannot
// place (on the profile's first header line), and writes map.geojson at
// the end of the run. A check places and warns but writes nothing.
class MapWriter : public ResultWriter {
 public:
  struct Files {
    std::string monuments;  // monuments.csv beside the inputs, as messages name it
    std::string map;        // map.geojson where the outputs go; "" writes nothing
    std::string survey;     // the survey file, as messages name it
    bool plots = false;     // plots/ is written: monuments link their plots
    std::vector<InputDigest>* digests = nullptr;  // where monuments.csv's digest goes, if anywhere
  };
  // With a set, map.geojson is staged in it (output_file.h).
  MapWriter(const MapOptions& options, Files files, Diagnostics& diagnostics,
            std::shared_ptr<MapSites> sites, OutputSet* set = nullptr);
  void profile(const ProfileResult& r) override;
  void finish(const RunResult& r) override;

 private:
  void read_table();
  std::optional<Monument> monument_of(const ProfileResult& r, const std::string& range);
  void warn(const ProfileResult& r, const RepeatedKind& kind, const std::string& text);

  MapOptions options_;
  Files files_;
  Diagnostics& diagnostics_;
  std::shared_ptr<MapSites> sites_;
  OutputSet* set_;
  MapProjection projection_;
  MonumentTable table_;
  bool table_read_ = false;
  std::map<std::string, bool, std::less<>> used_;  // the ranges of monuments.csv the survey has
};

}  // namespace dune
