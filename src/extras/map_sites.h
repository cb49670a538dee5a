// The profiles of a run as the map and the plan view place them: each
// profile's monument and line, and where along the line its erosion limit
// and its +8 ft and datum contours stand before and after the storm.
//
// A point `x_ft` feet seaward along a profile lies at
//   easting  + x_ft × units_per_foot × sin(azimuth)
//   northing + x_ft × units_per_foot × cos(azimuth)
// in the survey's own grid (a foot is 0.3048 m; the grid's scale factor,
// a few parts in 100,000, is not applied).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extras/monuments.h"
#include "results/profile_columns.h"
#include "results/profile_figures.h"
#include "results/results.h"

namespace dune {

struct PlanPoint {
  double easting = 0.0;
  double northing = 0.0;
};

// A contour's position along the profile before and after the storm, ft
// from the monument; nothing where the profile has no such contour or the
// dune is cut through at it.
struct ContourPositions {
  std::optional<double> pre, post;
};

struct MapProfile {
  long number = 0;     // place in the survey, from 1
  std::string range;   // the name as shown
  int IRNG = 0;        // range number
  std::string plot;    // the plot's file name in plots/, "" without --plot
  long line = 0;       // line of its first header line in the survey
  std::optional<Monument> monument;  // nothing: the profile is not on the map
  double survey_start_ft = 0.0, survey_end_ft = 0.0;  // landward and seaward ends of the survey
  ContourPositions plus8, msl;
  double A = 0.0, WTL = 0.0, VOLE = 0.0;
  ProfileFigures figures;
  // Its values of the columns shown on the map (ProfileColumn::on_map), in
  // the columns' order.
  std::vector<std::pair<const ProfileColumn*, Cell>> columns;
};

struct MapSites {
  std::vector<MapProfile> profiles;  // in the order of the survey
  double units_per_foot = 1.0;       // grid units in one foot
  std::string unit_name;             // of the grid ("US survey foot")
  std::string crs_name;              // "NAD27 / Florida East"
};

// The profile's part of the map, without its monument.
MapProfile map_profile(const ProfileResult& r, long number, std::string plot);

// The point `x_ft` feet along the profile (its monument must be known).
PlanPoint along(const MapProfile& p, double x_ft, double units_per_foot);

// Whether the profile's erosion limit belongs on the erosion-limit line: it
// is on the map and was found, and the survey, a missing storm or a volume
// that is not a volume do not make it doubtful.
bool limit_on_line(const MapProfile& p);

// Where a line along the county crosses a profile, ft from its monument;
// nothing where the line breaks there.
using LinePoint = std::optional<double> (*)(const MapProfile&);
// The erosion-limit line: the erosion limit, where limit_on_line().
std::optional<double> erosion_limit_point(const MapProfile& p);
// The erosion zone's landward edge: the erosion limit where it is on the
// line and lies landward of the pre-storm datum contour, the zone's
// seaward edge.
std::optional<double> erosion_zone_point(const MapProfile& p);

// The +8 ft and datum contours before and after the storm. After it, a
// line also breaks where the range has no storm or the volume is not a
// volume.
struct ContourLine {
  double elevation_ft;  // 8 or 0
  const char* storm;    // "pre" or "post"
  LinePoint x;
};
extern const ContourLine kContourLines[4];  // +8 ft pre, post; datum pre, post

// The profiles in range order (by range number, then survey order).
std::vector<const MapProfile*> in_range_order(const MapSites& sites);

// The stretches of a line along the county: runs of two or more profiles in
// range order, each of which has a point on the line, broken by any that
// has none. `point` gives the profile's distance along its line, or nothing.
template <class Point>
std::vector<std::vector<const MapProfile*>> stretches(const std::vector<const MapProfile*>& order,
                                                      Point point) {
  std::vector<std::vector<const MapProfile*>> out;
  std::vector<const MapProfile*> run;
  const auto close = [&] {
    if (run.size() >= 2) out.push_back(run);
    run.clear();
  };
  for (const MapProfile* p : order) {
    if (p->monument && point(*p)) {
      run.push_back(p);
    } else {
      close();
    }
  }
  close();
  return out;
}

}  // namespace dune
