// The county's volume on a county made by hand, its stretches worked out on
// paper.
#include "extras/county_volume.h"

#include <gtest/gtest.h>

#include <limits>

namespace dune {
namespace {

MapProfile profile(const char* range, int IRNG, double VOLE, double e, double n) {
  MapProfile p;
  p.range = range;
  p.IRNG = IRNG;
  p.VOLE = VOLE;
  p.monument = Monument{e, n, 90.0};
  return p;
}

// Three monuments 500 ft and then 600 ft apart (a 3-4-5 triangle and a
// straight run north), given out of range order: R-1 stands for 250 ft,
// R-2 for 250 + 300 = 550 ft, R-3 for 300 ft; 10 × 250 + 20 × 550 + 30 ×
// 300 = 22,500 yd³ over 1,100 ft of shoreline. A profile off the map and
// one without a volume are left out and named.
TEST(CountyVolumeTest, EachProfileStandsForHalfTheDistanceToEachNeighbour) {
  MapSites sites;
  sites.profiles = {profile("R-3", 3, 30.0, 300.0, 1000.0), profile("R-1", 1, 10.0, 0.0, 0.0),
                    profile("R-2", 2, 20.0, 300.0, 400.0), profile("R-9", 9, 5.0, 0.0, 0.0),
                    profile("R-5", 5, std::numeric_limits<double>::quiet_NaN(), 0.0, 5000.0)};
  sites.crs_name = "a grid";
  sites.profiles[3].monument.reset();
  const CountyVolume c = county_volume(sites);
  ASSERT_TRUE(c.known);
  EXPECT_DOUBLE_EQ(c.cubic_yards, 22500.0);
  EXPECT_DOUBLE_EQ(c.shoreline_ft, 1100.0);
  EXPECT_EQ(c.counted, 3);
  EXPECT_EQ(c.stretch_ft, (std::vector<double>{300.0, 250.0, 550.0, 0.0, 0.0}));
  EXPECT_EQ(c.left_out, (std::vector<std::string>{"R-5: no volume", "R-9: not on the map"}));

  // A grid in metres: the same monuments 0.3048 units to the foot.
  for (MapProfile& p : sites.profiles) {
    if (p.monument) p.monument->easting *= 0.3048, p.monument->northing *= 0.3048;
  }
  sites.units_per_foot = 0.3048;
  EXPECT_NEAR(county_volume(sites).cubic_yards, 22500.0, 1e-9);
}

// One profile placed has no neighbour: no stretch, no county volume.
TEST(CountyVolumeTest, OneProfileIsNoStretchOfShore) {
  MapSites sites;
  sites.profiles = {profile("R-1", 1, 10.0, 0.0, 0.0)};
  EXPECT_FALSE(county_volume(sites).known);
  EXPECT_FALSE(county_volume(MapSites{}).known);
}

}  // namespace
}  // namespace dune
