#include "extras/map_projection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dune {
namespace {

// EPSG Guidance Note 7-2's example of the Lambert Conic Conformal (2SP)
// projection, NAD27 / Texas South Central (EPSG:32040): the point
// E = 2963503.91 US survey ft, N = 254759.80 US survey ft is latitude
// 28°30'00" N, longitude 96°00'00" W. The coordinates are published to
// 0.01 ft, about 3e-8 degree; the transformation is checked to that.
TEST(MapProjectionTest, PublishedLambertConicConformalExample) {
  const MapProjection texas("EPSG:32040", "EPSG:4267");
  const std::optional<LonLat> p = texas.to_lon_lat(2963503.91, 254759.80);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->lon, -96.0, 3e-8);
  EXPECT_NEAR(p->lat, 28.5, 3e-8);
  EXPECT_DOUBLE_EQ(texas.metres_per_unit(), 1200.0 / 3937.0);  // the US survey foot
  ASSERT_TRUE(texas.area_of_use());
  EXPECT_TRUE(texas.area_of_use()->contains(*p));
  EXPECT_FALSE(texas.area_of_use()->contains(LonLat{-80.0, 27.5}));
}

// The forms of --crs a user gives, and the ones that cannot place a monument.
TEST(MapProjectionTest, WhatCrsTakes) {
  struct Case {
    const char* crs;
    const char* problem;  // "" when it is taken
  };
  const Case cases[] = {
      {"26758", ""},
      {"EPSG:26758", ""},
      {"+proj=utm +zone=17 +datum=WGS84 +units=m", ""},
      {"+proj=utm +zone=17 +datum=WGS84 +units=m +type=crs", ""},
      {"EPSG:4326", "--crs 'EPSG:4326': a geographic system (degrees); the monuments need a "
                    "projected one of eastings and northings"},
      {"EPSG:99999", "--crs 'EPSG:99999': not a coordinate reference system PROJ knows"},
      {"Florida East", "--crs 'Florida East': not a coordinate reference system PROJ knows"},
      {"", "--crs '': not a coordinate reference system PROJ knows"},
  };
  for (const Case& k : cases) EXPECT_EQ(crs_problem(k.crs), k.problem) << k.crs;
}

// A point that is no point at all is not placed, rather than placed at 0,0.
TEST(MapProjectionTest, WhatCannotBeTransformedIsNothing) {
  const MapProjection florida("EPSG:26758");
  EXPECT_EQ(florida.name(), "NAD27 / Florida East");
  EXPECT_FALSE(florida.to_lon_lat(NAN, 1183420.25));
  EXPECT_FALSE(florida.to_lon_lat(704512.375, INFINITY));
  EXPECT_FALSE(florida.to_lon_lat(1e30, 1e30));
}

}  // namespace
}  // namespace dune
