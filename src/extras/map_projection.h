// Where the survey's eastings and northings lie on the earth: a coordinate
// reference system (an EPSG code or a PROJ string) and its transformation to
// WGS 84 longitude and latitude, by PROJ.
//
// Each object has its own PROJ context, so that counties run side by side
// each transform with their own.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace dune {

struct LonLat {
  double lon = 0.0;  // degrees east
  double lat = 0.0;  // degrees north
};

// West, south, east and north bounds, degrees.
struct AreaOfUse {
  double west = 0.0, south = 0.0, east = 0.0, north = 0.0;
  bool contains(const LonLat& p) const {
    return p.lon >= west && p.lon <= east && p.lat >= south && p.lat <= north;
  }
};

class MapProjection {
 public:
  // `crs`: "EPSG:2236", "2236", "+proj=tmerc ..." or any definition PROJ
  // reads. `target`: the geographic system the points go to, as longitude
  // and latitude. Throws Error naming what PROJ could not do.
  explicit MapProjection(const std::string& crs, const std::string& target = "OGC:CRS84");
  ~MapProjection();
  MapProjection(const MapProjection&) = delete;
  MapProjection& operator=(const MapProjection&) = delete;

  // The point, or nothing when it cannot be transformed.
  std::optional<LonLat> to_lon_lat(double easting, double northing) const;

  // Metres in one unit of the eastings and northings.
  double metres_per_unit() const { return metres_per_unit_; }
  // The unit's name, as PROJ gives it ("US survey foot", "metre").
  const std::string& unit_name() const { return unit_name_; }
  // The system's name ("NAD27 / Florida East").
  const std::string& name() const { return name_; }
  // Where the system is meant to be used, when its definition says.
  const std::optional<AreaOfUse>& area_of_use() const { return area_; }

 private:
  struct Proj;
  std::unique_ptr<Proj> proj_;
  double metres_per_unit_ = 1.0;
  std::string unit_name_;
  std::string name_;
  std::optional<AreaOfUse> area_;
};

// What is wrong with `crs` for the map ("" when nothing): unknown to PROJ,
// or not a projected system of eastings and northings.
std::string crs_problem(const std::string& crs);

}  // namespace dune
