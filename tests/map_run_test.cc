// Whole runs with --map: a hand-made county whose monuments, erosion limits
// and lines can be placed by hand, the lines broken where a profile is off
// the map, monuments from the header lines, and nothing of the map read or
// written without --map.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/check.h"
#include "tests/csv_reader.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

// WGS 84 / World Equidistant Cylindrical: easting and northing are
// longitude and latitude times the metres of a degree of the equator, so a
// point is placed by hand.
const char kEquidistant[] = "EPSG:4087";
constexpr double kMetresPerDegree = 6378137.0 * 3.14159265358979323846 / 180.0;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kWritten = 0.51e-7;  // degrees: positions are written to 1e-7

struct Feature {
  std::string kind, range, from_range, to_range;
  std::vector<std::pair<double, double>> positions;  // longitude, latitude
  std::string line;                                  // the whole feature
};

std::string property(const std::string& line, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex("\"" + key + "\":(\"([^\"]*)\"|[^,}]*)"))) return "";
  return m[2].matched ? m[2].str() : m[1].str();
}

// The features of map.geojson, one to a line as it writes them.
std::vector<Feature> features(const std::string& geojson) {
  std::vector<Feature> out;
  for (const std::string& line : lines_of(geojson)) {
    if (line.rfind("{\"type\":\"Feature\"", 0) != 0) continue;
    Feature f{property(line, "kind"), property(line, "range"), property(line, "from_range"),
              property(line, "to_range"), {}, line};
    const std::string coordinates = line.substr(0, line.find("\"properties\""));
    const std::regex pair("\\[(-?[0-9.]+),(-?[0-9.]+)\\]");
    for (auto it = std::sregex_iterator(coordinates.begin(), coordinates.end(), pair);
         it != std::sregex_iterator(); ++it) {
      f.positions.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    }
    out.push_back(f);
  }
  return out;
}

std::vector<Feature> of_kind(const std::vector<Feature>& all, const std::string& kind) {
  std::vector<Feature> out;
  for (const Feature& f : all) {
    if (f.kind == kind) out.push_back(f);
  }
  return out;
}

struct Site {
  const char* range;
  double easting, northing, azimuth_deg;
};

// Longitude and latitude of the point x_ft along the site's profile line.
std::pair<double, double> by_hand(const Site& s, double x_ft) {
  const double a = s.azimuth_deg * 3.14159265358979323846 / 180.0;
  const double d = x_ft * kMetresPerFoot;
  return {(s.easting + d * std::sin(a)) / kMetresPerDegree,
          (s.northing + d * std::cos(a)) / kMetresPerDegree};
}

// Three profiles whose lines run east, north-east and south: each monument
// where its easting and northing put it, each erosion limit at the distance
// profiles.csv gives along its line, and the erosion-limit line through the
// three in range order.
TEST(MapRunTest, ErosionLimitsPlacedAlongEachProfileLine) {
  const Site sites[] = {{"R-1", 111319.5, 222639.0, 90.0},
                        {"R-2", 111319.5, 222000.0, 45.0},
                        {"R-3", 111319.5, 221000.0, 180.0}};
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-1", plain_beach()) + profile_record("R-2", plain_beach(16.0)) +
                 profile_record("R-3", plain_beach(12.0, 30.0)));
  std::string csv = "range,easting,northing,azimuth\n";
  for (const Site& s : sites) {
    csv += std::string(s.range) + "," + std::to_string(s.easting) + "," +
           std::to_string(s.northing) + "," + std::to_string(s.azimuth_deg) + "\n";
  }
  c.write("monuments.csv", csv);
  RunOptions options{.csv = true};
  options.map = MapOptions{true, kEquidistant, false};
  ASSERT_EQ(c.run(options), 0) << c.err();
  EXPECT_EQ(c.err(), "");

  const auto rows = records(c.read("profiles.csv"), kProfilesHeader);
  const std::vector<Feature> all = features(c.read("map.geojson"));
  const auto monuments = of_kind(all, "monument");
  const auto limits = of_kind(all, "erosion_limit");
  ASSERT_EQ(monuments.size(), 3u);
  ASSERT_EQ(limits.size(), 3u);
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::pair<double, double>> line;
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(sites[k].range);
    const double x = std::strtod(rows[k].at("erosion_limit_ft").c_str(), nullptr);
    ASSERT_LT(x, 100.0);  // the dune's face, landward of the monument's line end
    const auto m = by_hand(sites[k], 0.0), l = by_hand(sites[k], x);
    EXPECT_EQ(monuments[k].range, sites[k].range);
    EXPECT_NEAR(monuments[k].positions.at(0).first, m.first, kWritten);
    EXPECT_NEAR(monuments[k].positions.at(0).second, m.second, kWritten);
    EXPECT_EQ(limits[k].range, sites[k].range);
    EXPECT_NEAR(limits[k].positions.at(0).first, l.first, kWritten);
    EXPECT_NEAR(limits[k].positions.at(0).second, l.second, kWritten);
    EXPECT_EQ(property(limits[k].line, "distance_ft"), rows[k].at("erosion_limit_ft"));
    line.push_back(l);
  }
  const auto limit_lines = of_kind(all, "erosion_limit_line");
  ASSERT_EQ(limit_lines.size(), 1u);
  ASSERT_EQ(limit_lines[0].positions.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(limit_lines[0].positions[k].first, line[k].first, kWritten);
    EXPECT_NEAR(limit_lines[0].positions[k].second, line[k].second, kWritten);
  }
  // The erosion zone: the three limits and the three pre-storm datum
  // contours, closed, the ring counterclockwise.
  const auto zones = of_kind(all, "erosion_zone");
  ASSERT_EQ(zones.size(), 1u);
  const auto& ring = zones[0].positions;
  ASSERT_EQ(ring.size(), 7u);
  EXPECT_EQ(ring.front(), ring.back());
  std::vector<std::pair<double, double>> corners = line;
  for (int k = 2; k >= 0; --k) {
    corners.push_back(by_hand(sites[k], std::strtod(rows[k].at("msl_pre_storm_ft").c_str(), nullptr)));
  }
  double twice_area = 0.0;
  for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
    twice_area += ring[k].first * ring[k + 1].second - ring[k + 1].first * ring[k].second;
  }
  EXPECT_GT(twice_area, 0.0);
  for (const auto& corner : corners) {  // each corner on the ring, whichever way it runs
    const bool on_ring = std::any_of(ring.begin(), ring.end(), [&](const auto& p) {
      return std::fabs(p.first - corner.first) <= kWritten && std::fabs(p.second - corner.second) <= kWritten;
    });
    EXPECT_TRUE(on_ring) << corner.first << ", " << corner.second;
  }
}

// The same sites in a CRS whose unit is the US survey foot, the survey
// out of range order: each point placed along its profile line in feet
// (a foot of the profile is a foot of the grid), the lines along the
// county joined in range order.
TEST(MapRunTest, AFootBasedSystemAndASurveyOutOfRangeOrder) {
  constexpr double kMetresPerSurveyFoot = 1200.0 / 3937.0;
  const char kEquidistantFeet[] =
      "+proj=eqc +lat_ts=0 +lat_0=0 +lon_0=0 +x_0=0 +y_0=0 +datum=WGS84 +units=us-ft +no_defs";
  const Site sites[] = {{"R-1", 111319.5, 222639.0, 90.0},  // in metres, as by_hand() takes them
                        {"R-2", 111319.5, 222000.0, 45.0},
                        {"R-3", 111319.5, 221000.0, 180.0}};
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-2", plain_beach(16.0)) + profile_record("R-3", plain_beach(12.0, 30.0)) +
                 profile_record("R-1", plain_beach()));
  std::string csv = "range,easting,northing,azimuth\n";
  for (const Site& s : sites) {
    csv += std::string(s.range) + "," + std::to_string(s.easting / kMetresPerSurveyFoot) + "," +
           std::to_string(s.northing / kMetresPerSurveyFoot) + "," + std::to_string(s.azimuth_deg) + "\n";
  }
  c.write("monuments.csv", csv);
  RunOptions options{.csv = true};
  options.map = MapOptions{true, kEquidistantFeet, false};
  ASSERT_EQ(c.run(options), 0) << c.err();
  EXPECT_EQ(c.err(), "");
  const auto rows = records(c.read("profiles.csv"), kProfilesHeader);
  const std::vector<Feature> all = features(c.read("map.geojson"));
  const auto limits = of_kind(all, "erosion_limit");
  const auto lines = of_kind(all, "profile_line");
  ASSERT_EQ(limits.size(), 3u);
  ASSERT_EQ(lines.size(), 3u);
  std::map<std::string, std::pair<double, double>> limit_of;
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string range = rows[k].at("range");
    SCOPED_TRACE(range);
    const Site& site = sites[range[2] - '1'];
    const double x = std::strtod(rows[k].at("erosion_limit_ft").c_str(), nullptr);
    const auto l = by_hand(site, x);
    EXPECT_EQ(limits[k].range, range);
    EXPECT_NEAR(limits[k].positions.at(0).first, l.first, kWritten);
    EXPECT_NEAR(limits[k].positions.at(0).second, l.second, kWritten);
    limit_of[range] = l;
    // The profile line from the survey's landward end to its seaward end, 2000 ft on.
    ASSERT_EQ(lines[k].positions.size(), 2u);
    const double start = std::strtod(rows[k].at("survey_start_ft").c_str(), nullptr);
    EXPECT_NEAR(lines[k].positions[0].first, by_hand(site, start).first, kWritten);
    EXPECT_NEAR(lines[k].positions[0].second, by_hand(site, start).second, kWritten);
    EXPECT_NEAR(lines[k].positions[1].first, by_hand(site, start + 2000.0).first, kWritten);
    EXPECT_NEAR(lines[k].positions[1].second, by_hand(site, start + 2000.0).second, kWritten);
  }
  const auto limit_lines = of_kind(all, "erosion_limit_line");
  ASSERT_EQ(limit_lines.size(), 1u);
  EXPECT_EQ(limit_lines[0].from_range, "R-1");
  EXPECT_EQ(limit_lines[0].to_range, "R-3");
  ASSERT_EQ(limit_lines[0].positions.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const auto& want = limit_of["R-" + std::to_string(k + 1)];
    EXPECT_NEAR(limit_lines[0].positions[k].first, want.first, kWritten);
    EXPECT_NEAR(limit_lines[0].positions[k].second, want.second, kWritten);
  }
}

// A profile without a monument, one whose row cannot be read, and a row
// for a range the survey lacks are each a warning; the lines along the
// county break at the profiles off the map, and a profile alone between two
// breaks is a point but no line.
TEST(MapRunTest, LinesBreakWhereAProfileIsOffTheMap) {
  ScratchCounty c;
  std::string survey = "ABC\n";
  for (const char* r : {"R-1", "R-2", "R-3", "R-4", "R-5", "R-6"}) survey += profile_record(r, plain_beach());
  c.write_inputs(survey);
  c.write("monuments.csv",
          "range,easting,northing,azimuth\n"
          "R-1,100000,200000,90\n"
          "R-3,100000,199000,90\n"
          "R-4,100000,198500,east\n"
          "R-5,100000,198000,90\n"
          "R-6,100000,197500,90\n"
          "R-7,100000,197000,90\n");
  RunOptions options;
  options.map = MapOptions{true, kEquidistant, false};
  ASSERT_EQ(c.run(options), 0) << c.err();
  const std::string in = c.name("COUNTY.IN"), csv = c.name("monuments.csv");
  EXPECT_EQ(c.err(),
            "dune-erosion: " + in + ":8: warning: profile \"R-2\": no row of " + csv +
                " gives its monument: it is not on the map [no-monument]\n"
                "dune-erosion: " + in + ":20: warning: profile \"R-4\": no row of " + csv +
                " gives its monument: it is not on the map [no-monument]\n"
                "dune-erosion: " + csv + ":4: warning: the easting, northing and azimuth must be "
                "numbers, found \"100000\", \"198500\", \"east\": the row is not used [monuments-file]\n"
                "dune-erosion: " + csv + ":7: warning: range \"R-7\" is not in the survey: the "
                "row is not used [monuments-file]\n");
  const std::vector<Feature> all = features(c.read("map.geojson"));
  EXPECT_EQ(of_kind(all, "monument").size(), 4u);
  EXPECT_EQ(of_kind(all, "erosion_limit").size(), 4u);
  for (const char* kind : {"erosion_limit_line", "erosion_zone", "contour_line"}) {
    SCOPED_TRACE(kind);
    for (const Feature& f : of_kind(all, kind)) {
      EXPECT_EQ(f.from_range, "R-5");
      EXPECT_EQ(f.to_range, "R-6");
      EXPECT_EQ(f.positions.size(), f.kind == "erosion_zone" ? 5u : 2u);
    }
  }
  EXPECT_EQ(of_kind(all, "erosion_limit_line").size(), 1u);
  EXPECT_EQ(of_kind(all, "contour_line").size(), 4u);  // +8 ft and datum, before and after
}

// The page's county volume from the monuments: three profiles 1,000 ft and
// then 2,000 ft apart along the shore stand for 500, 1,500 and 1,000 ft of
// shoreline. Without monuments the page says its total is a sum of volumes
// per foot, not a county volume; with monuments.csv beside the inputs and no
// map it takes the grid in feet and says so; with the map (metres on the
// grid) it measures in the map's system.
TEST(MapRunTest, ThePageGivesTheCountyVolumeFromTheMonuments) {
  ScratchCounty c;
  std::string survey = "ABC\n";
  const int crests[] = {12, 14, 16};
  for (int i = 0; i < 3; ++i) {
    survey += profile_record("R-" + std::to_string(i + 1), plain_beach(crests[i]));
  }
  c.write_inputs(survey);
  RunOptions options{.csv = true, .plot = true};
  ASSERT_EQ(c.run(options), 0) << c.err();
  EXPECT_NE(c.read("plots/index.html").find("A sum of volumes per foot, not a county volume"),
            std::string::npos);
  EXPECT_EQ(c.read("plots/index.html").find("County volume eroded"), std::string::npos);
  const auto p = records(c.read("profiles.csv"), kProfilesHeader);
  ASSERT_EQ(p.size(), 3u);
  const double stretches[] = {500.0, 1500.0, 1000.0};
  double expected = 0.0;
  for (int i = 0; i < 3; ++i) expected += std::stod(p[i].at("volume_cy_per_ft")) * stretches[i];
  const std::string whole = std::to_string(std::lround(expected));
  std::string digits;  // thousands grouped
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) digits += ',';
    digits += whole[i];
  }
  const std::string county_row =
      "<th>County volume eroded</th><td>" + digits + " yd\u00b3, over 3,000 ft of shoreline</td>";
  const struct {
    const char* monuments;  // south of R-1, in the grid's unit
    bool map;
    const char* grid;       // how the page names the grid
  } cases[] = {
      {"R-1,100000,200000,90\nR-2,100000,199000,90\nR-3,100000,197000,90\n", false,
       "placed from their monuments in monuments.csv, its eastings and northings taken as feet"},
      {"R-1,100000,200000,90\nR-2,100000,199695.2,90\nR-3,100000,199085.6,90\n", true,
       "placed from their monuments in WGS 84 / World Equidistant Cylindrical"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.grid);
    c.write("monuments.csv", std::string("range,easting,northing,azimuth\n") + k.monuments);
    options.map = k.map ? MapOptions{true, kEquidistant, false} : MapOptions{};
    ASSERT_EQ(c.run(options), 0) << c.err();
    EXPECT_EQ(c.err(), "");
    const std::string page = c.read("plots/index.html");
    EXPECT_NE(page.find(county_row), std::string::npos) << digits;
    EXPECT_NE(page.find(k.grid), std::string::npos);
    EXPECT_EQ(page.find("not a county volume"), std::string::npos);
    // The chart along the shore is then by distance along it.
    EXPECT_NE(page.find(">distance along the shore from the first monument (ft)</text>"), std::string::npos);
    EXPECT_EQ(page.find(">range number</text>"), std::string::npos);
    // The run record, and so the page's provenance, names monuments.csv.
    EXPECT_NE(c.read("run-record.json").find("\"monuments.csv\""), std::string::npos);
    // No map, no plan view.
    EXPECT_EQ(page.find("id=\"plan-view\"") != std::string::npos, k.map);
  }
  // Without the map a link to the table is read as the map would read it;
  // a folder in its place is no table, and the page goes without.
  options.map = MapOptions{};
  std::filesystem::remove(c.name("map.geojson"));  // the map's run is over
  c.write("table.csv", std::string("range,easting,northing,azimuth\n") + cases[0].monuments);
  std::filesystem::remove(c.name("monuments.csv"));
  std::filesystem::create_symlink("table.csv", c.name("monuments.csv"));
  ASSERT_EQ(c.run(options), 0) << c.err();
  EXPECT_NE(c.read("plots/index.html").find(county_row), std::string::npos);
  std::filesystem::remove(c.name("monuments.csv"));
  std::filesystem::create_directory(c.name("monuments.csv"));
  ASSERT_EQ(c.run(options), 0) << c.err();
  EXPECT_EQ(c.err(), "");
  EXPECT_NE(c.read("plots/index.html").find("not a county volume"), std::string::npos);
}

// The three real fields of header line 1 as the monument; a header line
// that holds zeros there keeps its profile off the map, with a warning.
TEST(MapRunTest, MonumentsFromTheHeaderLines) {
  ScratchCounty c;
  std::string second = profile_record("R-2", plain_beach());
  const std::string fields = "  500123.250   61234.500  12.50";
  second.replace(second.find(fields), fields.size(), "       0.000       0.000   0.00");
  c.write_inputs("ABC\n" + profile_record("R-1", plain_beach()) + second);
  RunOptions options;
  options.map = MapOptions{true, kEquidistant, true};
  ASSERT_EQ(c.run(options), 0) << c.err();
  EXPECT_EQ(c.err(), "dune-erosion: " + c.name("COUNTY.IN") +
                         ":8: warning: profile \"R-2\": the easting and northing are both 0: no "
                         "position is given on header line 1: it is not on the map [no-monument]\n");
  const auto monuments = of_kind(features(c.read("map.geojson")), "monument");
  ASSERT_EQ(monuments.size(), 1u);
  EXPECT_NEAR(monuments[0].positions.at(0).first, 500123.25 / kMetresPerDegree, kWritten);
  EXPECT_NEAR(monuments[0].positions.at(0).second, 61234.5 / kMetresPerDegree, kWritten);
  EXPECT_EQ(property(monuments[0].line, "azimuth_deg"), "12.5");
}

// A range name of an old file's Latin-1 byte and a control character: the
// map names the profile as the tables do (valid UTF-8, the control U+FFFD),
// and a monument's members and properties stand in the order doc/map.md
// gives them, which a reader of two maps' lines relies on.
TEST(MapRunTest, AMonumentNamedAsTheTablesNameIt) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-1\xE9\x85", plain_beach()));
  RunOptions options{.csv = true};
  options.map = MapOptions{true, kEquidistant, true};
  ASSERT_EQ(c.run(options), 0) << c.err();
  const std::string range = records(c.read("profiles.csv"), kProfilesHeader).at(0).at("range");
  EXPECT_EQ(range, "R-1\xC3\xA9\xEF\xBF\xBD");
  const auto map = nlohmann::ordered_json::parse(c.read("map.geojson"));
  const auto& monument = map.at("features").at(0);
  const auto keys = [](const nlohmann::ordered_json& object) {
    std::vector<std::string> names;
    for (const auto& [name, value] : object.items()) names.push_back(name);
    return names;
  };
  EXPECT_EQ(keys(map), (std::vector<std::string>{"type", "features"}));
  EXPECT_EQ(keys(monument), (std::vector<std::string>{"type", "geometry", "properties"}));
  EXPECT_EQ(keys(monument.at("geometry")), (std::vector<std::string>{"type", "coordinates"}));
  const auto& properties = monument.at("properties");
  EXPECT_EQ(properties.at("range"), range);
  EXPECT_EQ(keys(properties),
            (std::vector<std::string>{
                "kind", "profile", "range", "range_number", "easting", "northing", "azimuth_deg", "A",
                "storm_tide_ft", "crest_ft", "volume_cy_per_ft", "gross_eroded_cy_per_ft", "deposited_cy_per_ft",
                "erosion_limit_ft", "erosion_limit_elevation_ft", "plus8_retreat_landward_ft",
                "crest_retreat_landward_ft", "msl_retreat_landward_ft", "overtopped", "cut_through",
                "cut_through_down_to_ft", "erosion_at_survey_end", "shallow_survey", "no_storm", "volume_invalid",
                "flags"}));
  for (const auto& f : map.at("features")) {  // the profile's line and erosion limit name it alike
    EXPECT_EQ(f.at("properties").at("range"), range) << f;
  }
}

// Without --map a monuments.csv is not read (its mistakes are not warned
// about) and no map is written; with it, the eight files are byte for
// byte those of a plain run, and the run record lists the map.
TEST(MapRunTest, TheMapLeavesTheEightFilesAsTheyAre) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-1", plain_beach()) + profile_record("R-2", plain_beach(15.0)));
  c.write("monuments.csv", "not a monuments table\n");
  ASSERT_EQ(c.run(), 0) << c.err();
  EXPECT_EQ(c.err(), "");
  EXPECT_FALSE(c.exists("map.geojson"));
  std::map<std::string, std::string> plain;
  for (const char* f : kEightOutputs) plain[f] = c.read(f);

  c.write("monuments.csv", "range,easting,northing,azimuth\nR-1,100000,200000,90\n");
  RunOptions options;
  options.map = MapOptions{true, kEquidistant, false};
  ASSERT_EQ(c.run(options), 0) << c.err();
  EXPECT_TRUE(c.exists("map.geojson"));
  for (const char* f : kEightOutputs) EXPECT_EQ(c.read(f), plain[f]) << f;
  // The run record names the map, its options and the monuments it read.
  const auto record = nlohmann::json::parse(c.read("run-record.json"));
  const auto holds = [](const nlohmann::json& list, const char* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  };
  EXPECT_TRUE(holds(record.at("options"), "--map")) << record;
  EXPECT_TRUE(holds(record.at("options"), "--crs=EPSG:4087")) << record;
  EXPECT_TRUE(holds(record.at("files"), "map.geojson")) << record;
  EXPECT_EQ(record.at("inputs").at("monuments.csv").at("bytes"), 52) << record;
}

// A monument PROJ cannot transform is left off the map; one outside the
// area where its system is used is placed, and each is a warning.
TEST(MapRunTest, MonumentsThatTheSystemCannotPlaceWell) {
  struct Case {
    const char* row;
    const char* warning;  // after the profile's name
    std::size_t placed;
  };
  const Case cases[] = {
      {"R-1,1e30,1e30,90", "its monument (1e+30, 1e+30) cannot be transformed from NAD27 / "
                           "Florida East: it is not on the map [not-placed]", 0},
      {"R-1,1,1,90", "its monument (1, 1) lies outside the area where NAD27 / Florida East "
                     "is used: are the coordinates and --crs right? [outside-area]", 1},
      {"R-1,704512.375,1183420.25,98.5", nullptr, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.row);
    ScratchCounty c;
    c.write_inputs("ABC\n" + profile_record("R-1", plain_beach()));
    c.write("monuments.csv", std::string("range,easting,northing,azimuth\n") + k.row + "\n");
    RunOptions options;
    options.map = MapOptions{true, "EPSG:26758", false};
    ASSERT_EQ(c.run(options), 0) << c.err();
    EXPECT_EQ(c.err(), k.warning ? "dune-erosion: " + c.name("COUNTY.IN") +
                                       ":2: warning: profile \"R-1\": " + k.warning + "\n"
                                 : "");
    EXPECT_EQ(of_kind(features(c.read("map.geojson")), "monument").size(), k.placed);
  }
}

// --check --map reads the monuments and gives a run's warnings about them,
// and writes no map.
TEST(MapRunTest, ACheckWarnsAboutTheMonumentsAsARunDoes) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-1", plain_beach()) + profile_record("R-2", plain_beach()));
  c.write("monuments.csv", "range,easting,northing,azimuth\nR-1,100000,200000,400\n");
  RunOptions options;
  options.map = MapOptions{true, kEquidistant, false};
  const CountyOutcome checked = check_county(c.dir(), options);
  EXPECT_EQ(checked.status, 0) << checked.messages;
  EXPECT_FALSE(c.exists("map.geojson"));
  ASSERT_EQ(c.run(options), 0) << c.err();
  // A check also gives its advice on K and DT, before them.
  ASSERT_GE(checked.messages.size(), c.err().size());
  EXPECT_EQ(checked.messages.substr(checked.messages.size() - c.err().size()), c.err());
  EXPECT_NE(c.err().find("monuments.csv:2: warning: the azimuth 400.00"), std::string::npos);
}

// monuments.csv as the run reads it: a warning of one kind shown three
// times and then counted, however many rows give it, in the messages and
// the run record alike; a FIFO or a line no row can be is an error.
TEST(MapRunTest, MonumentsFileWarningsAreCappedAndItsBytesChecked) {
  std::string unknown = "range,easting,northing,azimuth\nR-1,100000,200000,90\n";
  for (int i = 1; i <= 10000; ++i) unknown += "X-" + std::to_string(i) + ",100000,200000,90\n";
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    int status;
    std::string messages;  // with CSV for the file as messages name it
  };
  const auto text = [](std::string content) {
    return [content](const std::string& path) { std::ofstream(path, std::ios::binary) << content; };
  };
  const auto not_in_survey = [](int line) {
    return "dune-erosion: CSV:" + std::to_string(line) + ": warning: range \"X-" + std::to_string(line - 2) +
           "\" is not in the survey: the row is not used [monuments-file]\n";
  };
  const Case cases[] = {
      {"10,000 rows of ranges not in the survey", text(unknown), 0,
       not_in_survey(3) + not_in_survey(4) + not_in_survey(5) +
           "dune-erosion: CSV:5: warning: and 9997 more warnings of the kind [monuments-file]\n"},
      {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0644); }, 1,
       "dune-erosion: CSV: cannot read: a FIFO, not a regular file: give the file itself"},
      {"a line longer than any row", text("range,easting,northing,azimuth\n" + std::string(70000, ',') + "\n"), 1,
       "dune-erosion: CSV:2: the line is longer than 65536 bytes, far more than any record holds: not a "
       "text file of records?"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ScratchCounty c;
    c.write_inputs("ABC\n" + profile_record("R-1", plain_beach()));
    k.make(c.name("monuments.csv"));
    RunOptions options;
    options.map = MapOptions{true, kEquidistant, false};
    options.csv = true;
    EXPECT_EQ(c.run(options), k.status);
    std::string expected = k.messages;
    for (std::size_t at; (at = expected.find("CSV")) != std::string::npos;) {
      expected.replace(at, 3, c.name("monuments.csv"));
    }
    if (k.status == 0) {
      EXPECT_EQ(c.err(), expected);
      // The record holds the same four lines, from the county's folder.
      const std::string record = c.read("run-record.json");
      int rows = 0;
      for (std::size_t at = 0; (at = record.find("is not in the survey", at)) != std::string::npos; ++at) ++rows;
      EXPECT_EQ(rows, 3);
      EXPECT_NE(record.find("\"monuments.csv:5: warning: and 9997 more warnings of the kind [monuments-file]\""),
                std::string::npos);
      EXPECT_LT(record.size(), 4096u);
    } else {
      EXPECT_EQ(c.err().substr(0, expected.size()), expected) << c.err();
      EXPECT_FALSE(c.exists("map.geojson"));
    }
  }
}

// With --out the map goes where the other outputs go; its monuments are
// still read beside the inputs.
TEST(MapRunTest, TheMapGoesWhereTheOutputsGo) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-1", plain_beach()));
  c.write("monuments.csv", "range,easting,northing,azimuth\nR-1,100000,200000,90\n");
  const std::string out = c.name("results");
  RunOptions options;
  options.map = MapOptions{true, kEquidistant, false};
  options.out = out;
  ASSERT_EQ(c.run(options), 0) << c.err();
  EXPECT_FALSE(c.exists("map.geojson"));
  EXPECT_EQ(of_kind(features(slurp(out + "/map.geojson")), "monument").size(), 1u);
}

}  // namespace
}  // namespace dune::testing
