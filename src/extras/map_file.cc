/*
 * Gathers a run's profiles into the shared MapSites and turns them into the text of a GeoJSON map.
 * MapWriter takes one result at a time: profile() finds the monument, warns if it cannot be used,
 * and appends the profile; finish() reports unused monument rows and writes the file. geojson()
 * then walks the sites once per kind of feature, and Document places points through the projection
 * and appends each finished feature to one string. The constructor sets units_per_foot, which that
 * placing depends on, so it must run before any text is made.
 */
#include "extras/map_file.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "extras/json_values.h"
#include "results/flags.h"
#include "results/numbers.h"
#include "results/profile_columns.h"
#include "extras/plots.h"
#include "records/output_file.h"

namespace dune {
namespace {

// The first two kinds leave the profile in the sites without a monument, so no feature is drawn
// for it; with the third the monument is kept and drawn.
const RepeatedKind kNoMonument{"no-monument", "profiles without a monument"};
const RepeatedKind kNotPlaced{"not-placed", "profiles whose monument cannot be transformed"};
const RepeatedKind kOutside{"outside-area", "monuments outside the system's area of use"};

// The properties of a feature, in the order they are put.
class Properties {
 public:
  Properties& text(const char* key, std::string_view v) { return put(key, json_text(v)); }
  // Goes through single precision, which suits results but not coordinates: near 1,183,420 a float
  // moves in steps of 0.125, so eastings and northings use exact().
  Properties& number(const char* key, double v) { return put(key, json_single(v)); }
  Properties& exact(const char* key, double v) { return put(key, json_exact(v)); }
  Properties& integer(const char* key, long long v) { return put(key, v); }
  Properties& flag(const char* key, bool v) { return put(key, v); }
  Properties& put(std::string_view key, Json value) {
    // A key put twice keeps its first place and takes the later value.
    q_[std::string(key)] = std::move(value);
    return *this;
  }
  // Moves the object out, so it can be called only on a Properties that is being given up.
  Json done() && { return std::move(q_); }

 private:
  // Starts as an object, so that a feature without properties would hold {} and not null.
  Json q_ = Json::object();
};

// Longitude comes first, as GeoJSON orders a position.
Json position(const LonLat& p) { return Json::array({json_degrees(p.lon), json_degrees(p.lat)}); }

Json feature(const char* type, Json coordinates, Properties properties) {
  Json geometry = Json::object();
  geometry["type"] = type;
  geometry["coordinates"] = std::move(coordinates);
  Json f = Json::object();
  f["type"] = "Feature";
  f["geometry"] = std::move(geometry);
  f["properties"] = std::move(properties).done();
  return f;
}

// Holds references to the sites and the projection, so both must outlive it.
class Document {
 public:
  Document(const MapSites& sites, const MapProjection& projection)
      : sites_(sites), projection_(projection) {}

  // The profile must have a monument. Callers test for it themselves or take their profiles from
  // stretches(), which lets through only those that have one.
  std::optional<LonLat> at(const MapProfile& p, double x_ft) const {
    const PlanPoint e = along(p, x_ft, sites_.units_per_foot);
    return projection_.to_lon_lat(e.easting, e.northing);
  }
  void point(const LonLat& p, Properties properties) {
    add(feature("Point", position(p), std::move(properties)));
  }
  // A line through the points that can be transformed; none when fewer than two.
  void line(const std::vector<std::optional<LonLat>>& points, Properties properties) {
    Json coordinates = Json::array();
    for (const auto& p : points) {
      // A point that cannot be transformed is left out and its neighbours are joined directly:
      // three points with the middle one missing give a line of two.
      if (p) coordinates.push_back(position(*p));
    }
    if (coordinates.size() < 2) return;
    add(feature("LineString", std::move(coordinates), std::move(properties)));
  }
  // A polygon of one ring through the points, closed, counterclockwise as
  // RFC 7946 wants an exterior ring; none when a point cannot be transformed.
  void polygon(const std::vector<std::optional<LonLat>>& points, Properties properties) {
    std::vector<LonLat> ring;
    for (const auto& p : points) {
      // Unlike a line, a polygon is dropped whole for one missing point, since leaving out a
      // corner would change the area it shows.
      if (!p) return;
      ring.push_back(*p);
    }
    if (ring.size() < 3) return;
    // The shoelace sum is twice the signed area, positive when counterclockwise. (0,0), (1,0),
    // (0,1) gives 0 + 1 + 0 = 1; the same corners in the opposite order give -1 and are reversed
    // below. The modulo pairs the last corner with the first.
    double twice_area = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const LonLat& a = ring[i];
      const LonLat& b = ring[(i + 1) % ring.size()];
      twice_area += a.lon * b.lat - b.lon * a.lat;
    }
    if (twice_area < 0.0) std::reverse(ring.begin(), ring.end());
    // Repeats the first corner to close the ring, so four corners are written as five positions.
    ring.push_back(ring.front());
    Json coordinates = Json::array();
    for (const LonLat& p : ring) coordinates.push_back(position(p));
    // A polygon's coordinates are a list of rings, hence the extra array around the single ring.
    add(feature("Polygon", Json::array({std::move(coordinates)}), std::move(properties)));
  }
  // The collection, a feature a line: the library writes each feature, and
  // the lines between them let a diff or grep of two maps go feature by
  // feature.
  std::string text() const {
    return "{\"type\":\"FeatureCollection\",\"features\":[\n" + features_ + "\n]}\n";
  }

 private:
  void add(const Json& f) {
    // The separator goes before each feature but the first, so no comma trails the last one, which
    // JSON would reject.
    if (!features_.empty()) features_ += ",\n";
    features_ += json_dump(f);
  }
  const MapSites& sites_;
  const MapProjection& projection_;
  std::string features_;
};

// A column's value: null where the profile has none.
Json json_value(const ProfileColumn& c, const Cell& v) {
  switch (c.kind) {
    case ColumnKind::Text: return json_text(v.text);
    case ColumnKind::Integer: return v.integer;
    // A real is null on two grounds: the cell says it does not exist, or json_single() finds no
    // finite single-precision number in it.
    case ColumnKind::Real: return v.exists ? json_single(v.real) : Json();
    case ColumnKind::Flag: return v.integer != 0;
  }
  return Json();
}

// The monument's properties: its columns of the table of profiles, the
// monument's position after the range number, the flags in words and the plot.
Properties monument_properties(const MapProfile& p) {
  // Stays empty when there are no flags; the property is still written, as "".
  std::string texts;
  for (const FlagText& t : flag_texts(p.figures, p.WTL)) {
    if (!texts.empty()) texts += "; ";
    texts += t.text;
  }
  Properties q;
  q.text("kind", "monument");
  for (const auto& [column, value] : p.columns) {
    q.put(column->name, json_value(*column, value));
    // The position is slipped in when the range_number column passes, so it depends on that column
    // being among the profile's columns. The monument must be known here.
    if (std::string_view(column->name) == "range_number") {
      q.exact("easting", p.monument->easting).exact("northing", p.monument->northing)
          .exact("azimuth_deg", p.monument->azimuth_deg);
    }
  }
  q.text("flags", texts);
  if (!p.plot.empty()) q.text("plot", "plots/" + p.plot);
  return q;
}

// The stretch must not be empty. stretches() returns runs of at least two profiles in range order,
// so front and back are its two ends.
Properties along_county(const char* kind, const std::vector<const MapProfile*>& stretch) {
  Properties q;
  q.text("kind", kind).text("from_range", stretch.front()->range)
      .text("to_range", stretch.back()->range).integer("profiles", static_cast<long long>(stretch.size()));
  return q;
}

// One family of lines along the county: `x` gives a profile's distance
// along its line, or nothing where the line breaks.
template <class X>
void county_lines(Document& d, const std::vector<const MapProfile*>& order, X x,
                  const std::function<Properties(const std::vector<const MapProfile*>&)>& props) {
  // x is asked twice for a profile, first by stretches() as a test and then here for the distance,
  // so it must give the same answer both times. Of five profiles with no point at the third, two
  // lines result: 1-2 and 4-5.
  for (const auto& stretch : stretches(order, x)) {
    std::vector<std::optional<LonLat>> points;
    for (const MapProfile* p : stretch) points.push_back(d.at(*p, *x(*p)));
    d.line(points, props(stretch));
  }
}

}  // namespace

std::string geojson(const MapSites& sites, const MapProjection& projection) {
  Document d(sites, projection);
  for (const MapProfile& p : sites.profiles) {
    if (!p.monument) continue;
    // Zero feet along the profile is the monument itself.
    if (const auto m = d.at(p, 0.0)) d.point(*m, monument_properties(p));
  }
  for (const MapProfile& p : sites.profiles) {
    if (!p.monument || !std::isfinite(p.survey_start_ft) || !std::isfinite(p.survey_end_ft)) continue;
    Properties q;
    q.text("kind", "profile_line").integer("profile", p.number).text("range", p.range)
        .number("from_ft", p.survey_start_ft).number("to_ft", p.survey_end_ft);
    d.line({d.at(p, p.survey_start_ft), d.at(p, p.survey_end_ft)}, std::move(q));
  }
  for (const MapProfile& p : sites.profiles) {
    const ErosionLimit& limit = p.figures.limit;
    if (!p.monument || !limit.found) continue;
    // The limit gets its own point even where it is too doubtful for the joined line; on_line
    // tells the two cases apart.
    const auto at = d.at(p, limit.x_ft);
    if (!at) continue;
    Properties q;
    q.text("kind", "erosion_limit").integer("profile", p.number).text("range", p.range)
        .number("distance_ft", limit.x_ft).number("elevation_ft", limit.z_ft)
        .flag("on_line", limit_on_line(p));
    d.point(*at, std::move(q));
  }

  // These pointers lead into sites.profiles, which must not change while they are in use.
  const std::vector<const MapProfile*> order = in_range_order(sites);
  county_lines(d, order, erosion_limit_point,
               [](const auto& s) { return along_county("erosion_limit_line", s); });
  // The zone the storm reaches: from the erosion-limit line to the
  // shoreline before the storm, stretch by stretch.
  for (const auto& stretch : stretches(order, erosion_zone_point)) {
    // Out along the erosion limits in range order, then back along the shoreline in reverse. For
    // profiles A and B: limit A, limit B, shore B, shore A. Without the reversal the ring would
    // cross itself.
    std::vector<std::optional<LonLat>> ring;
    for (const MapProfile* p : stretch) ring.push_back(d.at(*p, p->figures.limit.x_ft));
    // The pre-storm contour is read without a test because erosion_zone_point() gives a point only
    // where the limit lies landward of that contour.
    for (auto p = stretch.rbegin(); p != stretch.rend(); ++p) ring.push_back(d.at(**p, *(*p)->msl.pre));
    d.polygon(ring, along_county("erosion_zone", stretch));
  }
  for (const ContourLine& line : kContourLines) {
    county_lines(d, order, line.x, [&](const auto& s) {
      Properties q = along_county("contour_line", s);
      q.number("elevation_ft", line.elevation_ft).text("storm", line.storm);
      return q;
    });
  }
  return d.text();
}

MapWriter::MapWriter(const MapOptions& options, Files files, Diagnostics& diagnostics,
                     std::shared_ptr<MapSites> sites, OutputSet* set)
    : options_(options),
      files_(std::move(files)),
      diagnostics_(diagnostics),
      sites_(std::move(sites)),
      set_(set),
      projection_(options.crs) {
  // Grid units in a foot of 0.3048 m: 0.3048 for a grid in metres, about 0.999998 for one in US
  // survey feet (1200/3937 m).
  sites_->units_per_foot = 0.3048 / projection_.metres_per_unit();
  sites_->unit_name = projection_.unit_name();
  // The page tells a grid taken in feet by a system without a name.
  sites_->crs_name = projection_.name().empty() ? options.crs : projection_.name();
}

// monuments.csv is read with the first profile, so that its messages come
// after those of the three inputs.
void MapWriter::read_table() {
  // The flag is set before reading, so the file is read at most once. With monuments from the
  // header it is not read at all, and the table stays empty.
  if (table_read_ || options_.from_header) return;
  table_read_ = true;
  table_ = read_monuments(files_.monuments, files_.monuments, diagnostics_, files_.digests);
}

void MapWriter::warn(const ProfileResult& r, const RepeatedKind& kind, const std::string& text) {
  diagnostics_.warning(files_.survey, r.survey.first_line, kind,
                       "profile \"" + std::string(without_trailing_blanks(r.survey.header.RNG)) +
                           "\": " + text);
}

std::optional<Monument> MapWriter::monument_of(const ProfileResult& r, const std::string& range) {
  if (options_.from_header) {
    HeaderMonument h = header_monument(r.survey.header);
    if (!h.monument) warn(r, kNoMonument, h.why_not + ": it is not on the map");
    return h.monument;
  }
  if (!table_.read) return std::nullopt;  // the file's own warning says why
  const auto it = table_.row_of(range);
  if (it == table_.by_range.end()) {
    warn(r, kNoMonument, "no row of " + files_.monuments + " gives its monument: it is not on the map");
    return std::nullopt;
  }
  // Marks the row by the table's own key, which finish() looks up. This happens before the
  // projection is tried, so a row whose point cannot be transformed still counts as used.
  used_[it->first] = true;
  return it->second;
}

void MapWriter::profile(const ProfileResult& r) {
  read_table();
  // The number is the profile's place in the survey, which holds because each call appends exactly
  // one profile, with or without a monument.
  const long number = static_cast<long>(sites_->profiles.size()) + 1;
  MapProfile p = map_profile(r, number, files_.plots ? plot_file_name(number, r.survey.header.RNG) : "");
  for (const ProfileColumn& c : profile_columns()) {
    if (c.on_map) p.columns.emplace_back(&c, c.of(r, number));
  }
  p.monument = monument_of(r, p.range);
  if (p.monument) {
    const auto at = projection_.to_lon_lat(p.monument->easting, p.monument->northing);
    if (!at) {
      warn(r, kNotPlaced, "its monument (" + shortest_double(p.monument->easting) + ", " +
                              shortest_double(p.monument->northing) + ") cannot be transformed from " +
                              projection_.name() + ": it is not on the map");
      // Clearing the monument is what keeps the profile out of the features and breaks the county
      // lines at it.
      p.monument.reset();
    } else if (projection_.area_of_use() && !projection_.area_of_use()->contains(*at)) {
      warn(r, kOutside, "its monument (" + shortest_double(p.monument->easting) + ", " +
                            shortest_double(p.monument->northing) + ") lies outside the area where " +
                            projection_.name() + " is used: are the coordinates and --crs right?");
    }
  }
  sites_->profiles.push_back(std::move(p));
}

void MapWriter::finish(const RunResult&) {
  // Reads the table even if no profile came, so that its unused rows are still reported.
  read_table();
  // In the order of the file's lines: the first few are shown, the rest counted.
  std::vector<std::pair<long, std::string_view>> unused;
  for (const auto& [range, line] : table_.line_of) {
    if (!used_.count(range)) unused.emplace_back(line, range);
  }
  // Pairs sort by line number first, which turns the table's order into the file's.
  std::sort(unused.begin(), unused.end());
  for (const auto& [line, range] : unused) {
    diagnostics_.warning(files_.monuments, line, "monuments-file",
                         "range \"" + std::string(range) + "\" is not in the survey: the row is not used");
  }
  // Comes after the warnings, so a run that writes no map still gives them.
  if (files_.map.empty()) return;
  OutputFile out(files_.map, files_.map, OutputFile::Open::Now, set_);
  out.write(geojson(*sites_, projection_));
  out.close();
}

}  // namespace dune
