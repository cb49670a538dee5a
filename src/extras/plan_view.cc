/*
 * Builds the plan-view section of the HTML page: an SVG map of the county drawn to scale, with a
 * zoom list, a legend and the script that zooms. Plan's constructor makes a first pass over the
 * profiles to find the extent and fix the scale and page size; svg() then appends each layer to
 * one string, converting grid positions to pixels through x() and y(). plan_view_section asks
 * empty() before svg() and writes a short hint instead when no profile has a monument.
 */
#include "extras/plan_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "extras/markup.h"
#include "extras/page_assets.h"

namespace dune {
namespace {

// Limits for the county's extent without the margins; the scale is the largest at which both hold.
constexpr double kMaxWidth = 900.0, kMaxHeight = 640.0;  // px, of the drawing
constexpr double kMinWidth = 420.0;                       // px: room to zoom into
constexpr double kMargin = 40.0;                          // px around it
constexpr double kBarHeight = 40.0;                       // px below it, for the scale bar
// In survey feet, turned into drawing pixels for data-zoom-width: at 0.03 px per unit on a grid in
// feet, 1500 ft is 45 px of the viewBox.
constexpr double kZoomFt = 1500.0;  // alongshore width of the view zoomed to a monument

// One family of lines along the county: its class, colour, dash and legend.
struct LineKind {
  // Written as the SVG class, not as an id, since one kind may be drawn as several polylines.
  const char* id;
  const char* colour;
  const char* dash;  // "" for a solid line
  const char* legend;
};
constexpr LineKind kLimitLine{"limit-line", "#c2410c", "", "landward limit of erosion"};
constexpr LineKind kPlus8Pre{"plus8-pre", "#1d4ed8", "6 3", "+8 ft contour before the storm"};
constexpr LineKind kPlus8Post{"plus8-post", "#1d4ed8", "", "+8 ft contour after the storm"};
constexpr LineKind kDatumPre{"datum-pre", "#0f766e", "6 3", "datum contour before the storm"};
constexpr LineKind kDatumPost{"datum-post", "#0f766e", "", "datum contour after the storm"};
// The styles of kContourLines, in its order.
constexpr LineKind kContourKinds[] = {kPlus8Pre, kPlus8Post, kDatumPre, kDatumPost};

constexpr char kZoneFill[] = "#fde2c8";  // the erosion zone, a pale orange

// A length of 1, 2 or 5 times a power of ten, at most `most`.
double round_length(double most) {
  // `most` must be above 0 for the logarithm. For 3400, p is 1000: 5000 is too long, so 2000 is
  // returned. The last return is for a p that rounding has put just above `most`.
  const double p = std::pow(10.0, std::floor(std::log10(most)));
  for (const double m : {5.0, 2.0, 1.0}) {
    if (m * p <= most) return m * p;
  }
  return p;
}

// "ft" or "m" for the grid's unit, as a scale bar writes it.
std::string unit_symbol(const std::string& unit) {
  // A search, so that longer names such as "US survey foot" match too; metres must match whole,
  // and any other unit is shown by its own name.
  if (unit.find("foot") != std::string::npos || unit.find("feet") != std::string::npos) return "ft";
  if (unit == "metre" || unit == "meter") return "m";
  return unit;
}

class Plan {
 public:
  explicit Plan(const MapSites& sites) : sites_(sites) {
    for (const MapProfile& p : sites.profiles) {
      // A profile without a monument has no place on the grid, so it takes no part in the extent.
      // The monument itself always counts, each survey end only when it is known.
      if (!p.monument) continue;
      extend(along(p, 0.0, sites.units_per_foot));
      if (std::isfinite(p.survey_start_ft)) extend(along(p, p.survey_start_ft, sites.units_per_foot));
      if (std::isfinite(p.survey_end_ft)) extend(along(p, p.survey_end_ft, sites.units_per_foot));
    }
    // At least one grid unit each way: a lone monument with no survey ends has no extent, and the
    // scale would divide by zero.
    const double dx = std::max(east_ - west_, 1.0), dy = std::max(north_ - south_, 1.0);
    // The tighter direction decides, and one scale serves both axes so that angles and distances
    // stay true. A county of 30000 by 10000 units gets min(0.03, 0.064) = 0.03 px per unit and is
    // drawn 900 by 300 px.
    scale_ = std::min(kMaxWidth / dx, kMaxHeight / dy);
    const double drawn = dx * scale_;
    // For 5000 by 40000 units the scale is 0.016 and the county only 80 px wide, so it starts at
    // 40 + (420 - 80) / 2 = 210 px in a picture 500 px wide.
    left_ = kMargin + std::max(0.0, (kMinWidth - drawn) / 2);  // a narrow county centred
    width_ = std::max(drawn, kMinWidth) + 2 * kMargin;
    area_height_ = dy * scale_ + 2 * kMargin;
    height_ = area_height_ + kBarHeight;
  }

  // The extent starts inside out (west at plus infinity, east at minus infinity) and stays so
  // until the first extend(); a single point already makes west equal east, which is not empty.
  bool empty() const { return !(west_ <= east_); }

  std::string svg() {
    s_ = "<svg id=\"plan-view\" width=\"" + fixed(width_, 0) + "\" height=\"" + fixed(height_, 0) +
         "\" viewBox=\"0 0 " + fixed(width_, 0) + " " + fixed(height_, 0) +
         "\" font-family=\"DejaVu Sans, Liberation Sans, Arial, sans-serif\" font-size=\"12\" "
         "role=\"img\" aria-label=\"Plan view of the county\" style=\"flex: none\">\n";
    // The drawing in a viewport of its own, which the zoom narrows.
    s_ += "<svg id=\"plan-area\" x=\"0\" y=\"0\" width=\"" + fixed(width_, 0) + "\" height=\"" +
          fixed(area_height_, 0) + "\" viewBox=\"0 0 " + fixed(width_, 0) + " " +
          fixed(area_height_, 0) + "\" data-zoom-width=\"" +
          fixed(kZoomFt * sites_.units_per_foot * scale_, 3) + "\">\n";
    // SVG paints in document order: the shaded zone goes first so that it hides no line, and the
    // monuments last so that their dots and links lie on top.
    erosion_zones();
    profile_lines();
    // Line k takes its style from kContourKinds[k], so a contour added to kContourLines needs a
    // style at the same place there.
    for (std::size_t k = 0; k < std::size(kContourLines); ++k) {
      county_line(kContourKinds[k], kContourLines[k].x);
    }
    county_line(kLimitLine, erosion_limit_point);
    limits();
    monuments();
    s_ += "</svg>\n";
    // Outside plan-area, so narrowing its viewBox neither moves nor stretches the bar and the
    // arrow.
    scale_bar();
    north_arrow();
    return s_ + "</svg>\n";
  }

 private:
  void extend(const PlanPoint& e) {
    west_ = std::min(west_, e.easting);
    east_ = std::max(east_, e.easting);
    south_ = std::min(south_, e.northing);
    north_ = std::max(north_, e.northing);
  }
  double x(const PlanPoint& e) const { return left_ + (e.easting - west_) * scale_; }
  // SVG's y grows downwards, so northings are measured down from the northern edge, which lands at
  // kMargin.
  double y(const PlanPoint& e) const { return kMargin + (north_ - e.northing) * scale_; }
  std::string xy(const PlanPoint& e) const { return fixed(x(e), 1) + "," + fixed(y(e), 1); }
  PlanPoint at(const MapProfile& p, double x_ft) const {
    return along(p, x_ft, sites_.units_per_foot);
  }

  // The land from the erosion-limit line to the shoreline before the
  // storm, shaded.
  void erosion_zones() {
    // One closed ring per stretch: out along the erosion limits, back along the shoreline in
    // reverse order. For profiles A, B, C the corners are limit A, B, C, then shoreline C, B, A;
    // the same order both ways would make the outline cross itself.
    for (const auto& stretch : stretches(in_range_order(sites_), erosion_zone_point)) {
      std::string points;
      for (const MapProfile* p : stretch) points += xy(at(*p, p->figures.limit.x_ft)) + " ";
      for (auto p = stretch.rbegin(); p != stretch.rend(); ++p) {
        points += xy(at(**p, *(*p)->msl.pre)) + " ";
      }
      // Drops the trailing space; this counts on a stretch holding at least one profile.
      points.pop_back();
      s_ += "<polygon class=\"erosion-zone\" points=\"" + points + "\" fill=\"" + kZoneFill +
            "\" stroke=\"none\"/>\n";
    }
  }

  void profile_lines() {
    s_ += "<g id=\"profile-lines\" stroke=\"#9ca3af\" stroke-width=\"1\" "
          "vector-effect=\"non-scaling-stroke\">\n";
    for (const MapProfile& p : sites_.profiles) {
      // A line needs both ends, so a profile with just one known end gets none, though that end
      // still counted in the extent.
      if (!p.monument || !std::isfinite(p.survey_start_ft) || !std::isfinite(p.survey_end_ft)) continue;
      const PlanPoint a = at(p, p.survey_start_ft), b = at(p, p.survey_end_ft);
      s_ += "<line x1=\"" + fixed(x(a), 1) + "\" y1=\"" + fixed(y(a), 1) + "\" x2=\"" +
            fixed(x(b), 1) + "\" y2=\"" + fixed(y(b), 1) + "\" vector-effect=\"non-scaling-stroke\"/>\n";
    }
    s_ += "</g>\n";
  }

  template <class X>
  void county_line(const LineKind& kind, X position) {
    // Each stretch becomes its own polyline. `position` is dereferenced unchecked below, so it
    // must be the same function that stretches() was given to choose the profiles.
    for (const auto& stretch : stretches(in_range_order(sites_), position)) {
      std::string points;
      for (const MapProfile* p : stretch) {
        if (!points.empty()) points += ' ';
        points += xy(at(*p, *position(*p)));
      }
      s_ += "<polyline class=\"" + std::string(kind.id) + "\" points=\"" + points +
            "\" fill=\"none\" stroke=\"" + kind.colour +
            "\" stroke-width=\"1.5\" vector-effect=\"non-scaling-stroke\"" +
            (*kind.dash ? std::string(" stroke-dasharray=\"") + kind.dash + "\"" : "") + "/>\n";
    }
  }

  void limits() {
    s_ += "<g id=\"erosion-limits\" fill=\"" + std::string(kLimitLine.colour) + "\">\n";
    for (const MapProfile& p : sites_.profiles) {
      if (!p.monument || !p.figures.limit.found) continue;
      const PlanPoint e = at(p, p.figures.limit.x_ft);
      // The square is 5 px wide, so its corner lies 2.5 px up and left of the point; data-cx and
      // data-cy keep the point itself, from which the square can be placed again at another size.
      s_ += "<rect x=\"" + fixed(x(e) - 2.5, 1) + "\" y=\"" + fixed(y(e) - 2.5, 1) +
            "\" data-cx=\"" + fixed(x(e), 1) + "\" data-cy=\"" + fixed(y(e), 1) +
            "\" width=\"5\" height=\"5\"><title>" + escaped(p.range) + ": erosion limit " +
            fixed(p.figures.limit.x_ft, 1, "\u2212") + " ft from the monument</title></rect>\n";
    }
    s_ += "</g>\n";
  }

  // Each monument a dot that opens its plot, named above it on the
  // landward side, on a white halo over the lines.
  void monuments() {
    s_ += "<g id=\"monuments\">\n";
    // Far off the drawing, so that the first name is never crowded.
    double label_x = -1e9, label_y = -1e9;
    // Range order matters here, as each name is compared only with the last one shown.
    for (const MapProfile* p : in_range_order(sites_)) {
      if (!p->monument) continue;
      const PlanPoint m = at(*p, 0.0);
      const std::string range = escaped(p->range);
      std::string dot = "<circle class=\"monument\" data-range=\"" + range + "\" cx=\"" +
                        fixed(x(m), 1) + "\" cy=\"" + fixed(y(m), 1) +
                        "\" r=\"4\" fill=\"#111827\"><title>" + range + "</title></circle>";
      if (!p->plot.empty()) dot = "<a href=\"" + escaped(p->plot) + "\">" + dot + "</a>";
      s_ += dot + "\n";
      // A name too close to the last one shown is shown only zoomed in.
      const bool crowded = std::hypot(x(m) - label_x, y(m) - label_y) < 14.0;
      // A crowded name is still written, hidden and marked with data-crowded, so that it can be
      // revealed without building the drawing again.
      s_ += "<text x=\"" + fixed(x(m) - 6, 1) + "\" y=\"" + fixed(y(m) - 6, 1) + "\" data-cx=\"" +
            fixed(x(m), 1) + "\" data-cy=\"" + fixed(y(m), 1) +
            "\" text-anchor=\"end\" stroke=\"#fff\" stroke-width=\"3\" paint-order=\"stroke\"" +
            (crowded ? " data-crowded=\"\" display=\"none\"" : "") + ">" + range + "</text>\n";
      // Hidden names do not move the mark: with monuments 8 px apart in a line, the second is
      // hidden (8 < 14) and the third shown (16).
      if (!crowded) label_x = x(m), label_y = y(m);
    }
    s_ += "</g>\n";
  }

  void scale_bar() {
    // At most 40% of the width between the margins, rounded down: 900 px at 0.03 px per unit
    // allows 12000 units, so the bar is 10000 units and 300 px long.
    const double length = round_length((width_ - 2 * kMargin) * 0.4 / scale_);
    const double x0 = kMargin, y0 = height_ - 22.0, px = length * scale_;
    const std::string unit = escaped(unit_symbol(sites_.unit_name));
    // The scale can be a small fraction of a pixel per unit, hence nine decimals for whoever
    // computes a new bar from it.
    s_ += "<g id=\"scale-bar\" data-length=\"" + fixed(length, 0) + "\" data-px-per-unit=\"" +
          fixed(scale_, 9) + "\" data-unit=\"" + unit + "\">\n";
    s_ += "<rect id=\"scale-whole\" x=\"" + fixed(x0, 1) + "\" y=\"" + fixed(y0, 1) +
          "\" width=\"" + fixed(px, 1) + "\" height=\"5\" fill=\"none\" stroke=\"#111827\"/>\n";
    s_ += "<rect id=\"scale-half\" x=\"" + fixed(x0, 1) + "\" y=\"" + fixed(y0, 1) +
          "\" width=\"" + fixed(px / 2, 1) + "\" height=\"5\" fill=\"#111827\"/>\n";
    s_ += "<text x=\"" + fixed(x0, 1) + "\" y=\"" + fixed(y0 - 4, 1) + "\">0</text>\n";
    s_ += "<text id=\"scale-end\" x=\"" + fixed(x0 + px, 1) + "\" y=\"" + fixed(y0 - 4, 1) +
          "\" data-x0=\"" + fixed(x0, 1) + "\" text-anchor=\"middle\">" + fixed(length, 0) + " " +
          unit + "</text>\n</g>\n";
  }

  void north_arrow() {
    // Centred in the right margin. The arrow needs no angle, because x() and y() do not rotate the
    // grid.
    const double cx = width_ - 20.0, top = 10.0;
    s_ += "<g id=\"north-arrow\">\n<path d=\"M" + fixed(cx, 1) + "," + fixed(top, 1) + " L" +
          fixed(cx + 7, 1) + "," + fixed(top + 24, 1) + " L" + fixed(cx, 1) + "," +
          fixed(top + 18, 1) + " L" + fixed(cx - 7, 1) + "," + fixed(top + 24, 1) +
          " Z\" fill=\"#111827\"/>\n<text x=\"" + fixed(cx, 1) + "\" y=\"" + fixed(top + 38, 1) +
          "\" text-anchor=\"middle\">N</text>\n<title>grid north</title>\n</g>\n";
  }

  // Borrowed, not copied: the sites must outlive the Plan.
  const MapSites& sites_;
  // Members are initialised in the order declared, and east_, south_ and north_ are derived from
  // west_, so it must stay first of the four.
  double west_ = std::numeric_limits<double>::infinity(), east_ = -west_;
  double south_ = west_, north_ = -west_;
  double scale_ = 1.0;  // px per grid unit
  double left_ = kMargin, width_ = 0.0, area_height_ = 0.0, height_ = 0.0;
  std::string s_;
};

// The texts go in unescaped, so a LineKind must hold no markup characters.
std::string legend_item(const LineKind& k) {
  return std::string("<li><svg width=\"30\" height=\"10\"><line x1=\"0\" y1=\"5\" x2=\"30\" "
                     "y2=\"5\" stroke=\"") +
         k.colour + "\" stroke-width=\"2\"" +
         (*k.dash ? std::string(" stroke-dasharray=\"") + k.dash + "\"" : "") + "/></svg> " +
         k.legend + "</li>";
}

}  // namespace

std::string plan_view_section(const MapSites& sites) {
  Plan plan(sites);
  std::string s = "<section class=\"plan\" id=\"plan\">\n<h2>Plan view</h2>\n";
  // Returns before the zoom list and the script, which would have no drawing to work on.
  if (plan.empty()) {
    return s + "<p class=\"hint\">No profile has a monument on the map (see the run's "
               "warnings).</p>\n</section>\n";
  }
  s += "<div class=\"filter\"><label for=\"plan-zoom\">Zoom to </label><select id=\"plan-zoom\">"
       "<option value=\"\">the whole county</option>";
  for (const MapProfile* p : in_range_order(sites)) {
    // With no value attribute an option's value is its text, here the range name that the
    // monument's circle carries in data-range.
    if (p->monument) s += "<option>" + escaped(p->range) + "</option>";
  }
  s += "</select></div>\n";
  s += "<div style=\"display: flex; gap: 24px; align-items: flex-start\">\n" + plan.svg();
  s += "<div>\n<ul class=\"legend\" style=\"list-style: none; padding: 0; margin-top: 0\">" + legend_item(kLimitLine) + legend_item(kPlus8Pre) +
       legend_item(kPlus8Post) + legend_item(kDatumPre) + legend_item(kDatumPost) +
       "<li><svg width=\"30\" height=\"10\"><rect width=\"30\" height=\"10\" fill=\"" +
       kZoneFill + "\"/></svg> the zone the storm reaches: from the erosion limit to the "
       "shoreline before the storm</li>" +
       "<li>\u25cf monument (opens its plot)</li><li>\u25a0 erosion limit of a profile</li>"
       "<li>grey: the profile lines, as surveyed</li></ul>\n";
  // The width quoted comes from kZoomFt, as data-zoom-width does, so the text follows a change of
  // the zoom.
  s += "<p class=\"hint\">In the survey's grid (" + escaped(sites.crs_name) +
       "), north up, at true scale: the contours of a profile lie a few feet apart where the "
       "county is miles long. A monument opens its profile's plot; map.geojson holds the same "
       "lines for GIS. Zoomed to a monument, the view is " + fixed(kZoomFt, 0) +
       " ft across, so the lines before and after the storm stand apart.</p>\n</div>\n</div>\n"
       // Zooms the drawing to the monument chosen ("Zoom to", or the address's
       // #zoom=RANGE): the viewBox of #plan-area narrows, the lines keep their
       // width, dots, squares and names their size, and the scale bar is
       // redrawn (plan_view.js).
       "<script>\n" + std::string(k_plan_view_js) + "</script>\n</section>\n";
  return s;
}

}  // namespace dune
