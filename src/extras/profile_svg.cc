#include "extras/profile_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "records/format.h"
#include "extras/markup.h"

namespace dune {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Page layout, in SVG user units (pixels at 100 %).
constexpr double kWidth = 1000, kHeight = 810;
constexpr double kLeft = 78, kRight = 24;
constexpr double kPanelWidth = kWidth - kLeft - kRight;
constexpr double kMainTop = 138, kMainHeight = 370;
constexpr double kWholeTop = 598, kWholeHeight = 150;

constexpr double kErodedDepthCut = 20.0;  // ERODED.DAT stops at the last contour this deep

constexpr char kFont[] = "DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif";

// How each line is drawn: the colours tell them apart on screen, the dashes
// and markers on a grey print.
struct LineStyle {
  const char* colour;
  double width;
  const char* dash;  // nullptr: solid
};
constexpr LineStyle kSurveyed{"#4d4d4d", 1.2, nullptr};  // with round point markers
constexpr LineStyle kInitial{"#0072b2", 2.0, "7 4"};
constexpr LineStyle kEroded{"#d55e00", 2.6, nullptr};
constexpr LineStyle kTide{"#009e73", 1.6, "12 4 2 4"};
constexpr LineStyle kDatum{"#000000", 1.0, nullptr};
constexpr char kGrid[] = "#e3e3e3";
constexpr char kPointCircle[] = " r=\"2.6\" fill=\"#ffffff\" stroke=\"#4d4d4d\" stroke-width=\"1.1\"";

bool finite(double v) { return std::isfinite(v); }

// A number for a coordinate: one decimal is a tenth of a pixel.
std::string px(double v) { return fixed(v, 1); }

struct Range {
  double lo = kInf, hi = -kInf;
  void add(double v) {
    if (!finite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool empty() const { return !(lo <= hi); }
};

// Maps feet to the pixels of a panel.
struct Frame {
  double left, top, width, height;
  double x0, x1, z0, z1;
  double ve;  // vertical exaggeration
  double X(double x) const { return left + (x - x0) / (x1 - x0) * width; }
  double Y(double z) const { return top + (z1 - z) / (z1 - z0) * height; }
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// The step of 1, 2 or 5 times a power of ten nearest above `raw`.
double nice_step(double raw) {
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 5.0}) {
    if (f * mag >= raw * (1 - 1e-9)) return f * mag;
  }
  return 10 * mag;
}

// The round exaggeration nearest below `fit` (10, 15, 20, 25, 30, 40, 50, ...).
double round_exaggeration(double fit) {
  if (!(fit > 0) || !finite(fit)) return 1;  // only on a degenerate profile
  const double mag = std::pow(10.0, std::floor(std::log10(fit)));
  double best = mag;
  for (double f : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}) {
    if (f * mag <= fit * (1 + 1e-9)) best = f * mag;
  }
  return best;
}

// A panel over the data ranges, padded, with the elevations widened so that
// the exaggeration is a round number.
Frame fit_frame(double left, double top, double width, double height, Range x, Range z) {
  if (x.empty()) x = Range{0, 100};
  if (z.empty()) z = Range{-5, 5};
  if (x.hi - x.lo < 10) x = Range{(x.lo + x.hi) / 2 - 5, (x.lo + x.hi) / 2 + 5};
  if (z.hi - z.lo < 2) z = Range{(z.lo + z.hi) / 2 - 1, (z.lo + z.hi) / 2 + 1};
  const double dx = x.hi - x.lo;
  const double x0 = x.lo - 0.02 * dx, x1 = x.hi + 0.02 * dx;
  const double dz = z.hi - z.lo;
  const double zlo = z.lo - 0.06 * dz, zhi = z.hi + 0.14 * dz;  // room for the crest's label
  const double ft_px = width / (x1 - x0);
  const double ve = round_exaggeration(height / (zhi - zlo) / ft_px);
  const double shown = height / (ve * ft_px);
  const double z0 = zlo - (shown - (zhi - zlo)) / 2;
  return Frame{left, top, width, height, x0, x1, z0, z0 + shown, ve};
}

// The 1-2-5 step below `step`.
double smaller_step(double step) {
  const double mag = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double f = step / mag;
  return f > 4 ? 2 * mag : f > 1.5 ? mag : 0.5 * mag;
}

// Tick values of 1-2-5 steps within [lo, hi]: about `target` of them, and
// never fewer than three.
std::vector<double> ticks(double lo, double hi, int target, int& decimals) {
  double step = nice_step((hi - lo) / target);
  const auto count = [&](double st) { return std::floor(hi / st) - std::ceil(lo / st) + 1; };
  for (int i = 0; i < 60 && count(step) < 3; ++i) step = smaller_step(step);
  decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  std::vector<double> t;
  for (double k = std::ceil(lo / step); k * step <= hi + 1e-9 * step && t.size() < 100; k += 1) {
    t.push_back(k * step);
  }
  return t;
}

std::string exaggeration_text(double ve) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, ve, std::chars_format::general, 4);
  (void)ec;
  return std::string(buf, end) + "\u00d7";
}

class Svg {
 public:
  std::string& out() { return s_; }
  void text(double x, double y, std::string_view content, std::string_view attrs = "") {
    s_ += "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\"";
    if (!attrs.empty()) {
      s_ += ' ';
      s_ += attrs;
    }
    s_ += '>';
    s_ += content;  // already escaped
    s_ += "</text>\n";
  }
  void line(double x1, double y1, double x2, double y2, const LineStyle& st,
            std::string_view extra = "") {
    s_ += "<line x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" +
          px(y2) + "\"" + stroke(st);
    if (!extra.empty()) {
      s_ += ' ';
      s_ += extra;
    }
    s_ += "/>\n";
  }
  static std::string stroke(const LineStyle& st) {
    std::string a = " fill=\"none\" stroke=\"" + std::string(st.colour) + "\" stroke-width=\"" +
                    fixed(st.width, 1) + "\"";
    if (st.dash != nullptr) a += " stroke-dasharray=\"" + std::string(st.dash) + "\"";
    return a;
  }

 private:
  std::string s_;
};

void polyline(Svg& svg, const Frame& f, const ProfilePoints& pts, const std::string& id,
              const LineStyle& st, std::string_view extra) {
  std::string& s = svg.out();
  s += "<polyline id=\"" + id + "\"" + Svg::stroke(st) +
       " stroke-linejoin=\"round\" stroke-linecap=\"round\"";
  if (!extra.empty()) {
    s += ' ';
    s += extra;
  }
  s += " points=\"";
  bool first = true;
  for (const auto& [x, z] : pts) {
    const double X = f.X(x), Y = f.Y(z);
    if (!finite(X) || !finite(Y)) continue;
    if (!first) s += ' ';
    first = false;
    s += px(X) + "," + px(Y);
  }
  s += "\"/>\n";
}

// Grid, ticks, tick labels and axis titles of a panel.
void axes(Svg& svg, const Frame& f, int x_target, int z_target, std::string_view z_label) {
  int xd = 0, zd = 0;
  const std::vector<double> xt = ticks(f.x0, f.x1, x_target, xd);
  const std::vector<double> zt = ticks(f.z0, f.z1, z_target, zd);
  const LineStyle grid{kGrid, 1.0, nullptr};
  const LineStyle tick{"#000000", 1.0, nullptr};
  for (double x : xt) svg.line(f.X(x), f.top, f.X(x), f.bottom(), grid);
  for (double z : zt) svg.line(f.left, f.Y(z), f.right(), f.Y(z), grid);
  for (double x : xt) {
    svg.line(f.X(x), f.bottom(), f.X(x), f.bottom() + 5, tick);
    svg.text(f.X(x), f.bottom() + 18, fixed(x, xd, "\u2212"), "text-anchor=\"middle\"");
  }
  for (double z : zt) {
    svg.line(f.left - 5, f.Y(z), f.left, f.Y(z), tick);
    svg.text(f.left - 8, f.Y(z) + 4.5, fixed(z, zd, "\u2212"), "text-anchor=\"end\"");
  }
  svg.text(f.left + f.width / 2, f.bottom() + 38, "distance from the monument (ft)",
           "text-anchor=\"middle\"");
  const double cy = f.top + f.height / 2;
  svg.text(20, cy, std::string(z_label),
           "text-anchor=\"middle\" transform=\"rotate(-90 20 " + px(cy) + ")\"");
}

void frame_border(Svg& svg, const Frame& f) {
  svg.out() += "<rect x=\"" + px(f.left) + "\" y=\"" + px(f.top) + "\" width=\"" +
               px(f.width) + "\" height=\"" + px(f.height) +
               "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
}

void clip(Svg& svg, const Frame& f, std::string_view id) {
  svg.out() += "<clipPath id=\"" + std::string(id) + "\"><rect x=\"" + px(f.left) + "\" y=\"" +
               px(f.top) + "\" width=\"" + px(f.width) + "\" height=\"" + px(f.height) +
               "\"/></clipPath>\n";
}

// A downward triangle with its tip on the point.
std::string crest_marker(double X, double Y, double size) {
  return "<path d=\"M" + px(X) + "," + px(Y) + " l" + px(-size / 2) + "," + px(-size) + " h" +
         px(size) + " z\" fill=\"#000000\"/>\n";
}

struct Crest {
  bool found = false;
  double x = 0, z = 0;
};

// The crest: the first highest point of the initial smoothed profile.
Crest crest_of(const ProfilePoints& initial) {
  Crest c;
  for (const auto& [x, z] : initial) {
    if (finite(x) && finite(z) && (!c.found || z > c.z)) c = Crest{true, x, z};
  }
  return c;
}

// The seaward end of the zone the storm changed: a little beyond the
// farthest position, before or after the storm, of a contour that moved.
// None moved: the whole profile (`moved` false).
double zone_end(const WorkingGrid& g, const Range& whole_x, bool& moved) {
  double far = -kInf;
  for (int J = 1; J <= g.NELM && J <= WorkingGrid::kContours; ++J) {
    if (g.DIST(J) == 0.0f || !finite(g.DIST(J))) continue;
    for (double x : {static_cast<double>(g.XPRE(J)), static_cast<double>(g.XA(J))}) {
      if (finite(x)) far = std::max(far, x);
    }
  }
  moved = far > -kInf;
  if (!moved || whole_x.empty()) return whole_x.hi;
  const double margin = std::max(0.08 * (far - whole_x.lo), 25.0);
  return std::min(far + margin, std::max(far, whole_x.hi));
}

// Elevations of the profile between x0 and x1, with the crossings of the
// bounds.
void add_elevations(Range& z, const ProfilePoints& pts, double x0, double x1) {
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const auto [x, e] = pts[i];
    if (x >= x0 && x <= x1) z.add(e);
    if (i == 0) continue;
    const auto [xp, ep] = pts[i - 1];
    for (double b : {x0, x1}) {
      if ((xp < b && x > b) || (xp > b && x < b)) z.add(ep + (e - ep) * (b - xp) / (x - xp));
    }
  }
}

struct Entry {
  const char* label;
  const LineStyle* style;
  bool dots;
  bool crest;
};

// Two rows of three entries.
void legend(Svg& svg, double y) {
  const Entry entries[] = {
      {"surveyed", &kSurveyed, true, false},
      {"initial smoothed (pre-storm)", &kInitial, false, false},
      {"eroded (post-storm)", &kEroded, false, false},
      {"peak storm tide", &kTide, false, false},
      {"datum (mean sea level)", &kDatum, false, false},
      {"dune crest", nullptr, false, true},
  };
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    const Entry& e = entries[i];
    const double x = kLeft + 300.0 * static_cast<double>(i % 3);
    const double row_y = y + 20.0 * static_cast<double>(i / 3);
    if (e.crest) {
      svg.out() += crest_marker(x + 15, row_y, 11);
    } else {
      svg.line(x, row_y - 4, x + 30, row_y - 4, *e.style);
      if (e.dots) {
        for (double dx : {4.0, 15.0, 26.0}) {
          svg.out() += "<circle cx=\"" + px(x + dx) + "\" cy=\"" + px(row_y - 4) + "\"" +
                       kPointCircle + "/>\n";
        }
      }
    }
    svg.text(x + 38, row_y, e.label);
  }
}

}  // namespace

ProfilePoints surveyed_points(const SurveyedProfile& p) {
  ProfilePoints pts;
  const int n = std::clamp(p.header.NPA, 0, SurveyedProfile::kPoints);
  for (int I = 1; I <= n; ++I) pts.emplace_back(p.XIN(I), p.HIN(I));
  return pts;
}

ProfilePoints initial_points(const WorkingGrid& g) {
  ProfilePoints pts;
  const int n = std::clamp(g.NINIT, 0, WorkingGrid::kEntries);
  for (int I = 1; I <= n; ++I) pts.emplace_back(g.XINIT(I), g.HINIT(I));
  return pts;
}

ProfilePoints eroded_points(const WorkingGrid& g, int ITOP) {
  ProfilePoints pts;
  const int last = std::min(g.NELM, WorkingGrid::kContours);
  for (int I = std::max(ITOP, 1); I <= last; ++I) {
    if (g.HA(I) > kErodedDepthCut) break;
    pts.emplace_back(g.XA(I), -g.HA(I));
  }
  return pts;
}

std::string profile_svg(const ProfileResult& r) {
  const WorkingGrid& g = r.grid;
  const ProfilePoints surveyed = surveyed_points(r.survey);
  const ProfilePoints initial = initial_points(g);
  const ProfilePoints eroded = eroded_points(g, r.ITOP);
  const Crest crest = crest_of(initial);
  const double WTL = r.series.WTL;
  const std::string name = escaped(without_trailing_blanks(r.survey.header.RNG));

  // The whole profile, and the zone of change within it.
  Range whole_x, whole_z;
  for (const ProfilePoints* pts : {&surveyed, &initial, &eroded}) {
    for (const auto& [x, z] : *pts) {
      if (finite(x) && finite(z)) {
        whole_x.add(x);
        whole_z.add(z);
      }
    }
  }
  whole_z.add(WTL);
  whole_z.add(0.0);
  bool moved = false;
  const double x_end = zone_end(g, whole_x, moved);
  Range zone_x{whole_x.lo, x_end}, zone_z;
  for (const ProfilePoints* pts : {&surveyed, &initial, &eroded}) {
    add_elevations(zone_z, *pts, zone_x.lo, zone_x.hi);
  }
  zone_z.add(WTL);
  zone_z.add(0.0);
  if (crest.found) zone_z.add(crest.z);

  const Frame main = fit_frame(kLeft, kMainTop, kPanelWidth, kMainHeight, zone_x, zone_z);
  const Frame whole = fit_frame(kLeft, kWholeTop, kPanelWidth, kWholeHeight, whole_x, whole_z);

  Svg svg;
  std::string& s = svg.out();
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(kWidth) + "\" height=\"" +
       px(kHeight) + "\" viewBox=\"0 0 " + px(kWidth) + " " + px(kHeight) +
       "\" font-family=\"" + kFont + "\" font-size=\"13\">\n";
  s += "<title>" + name + ": profile before and after the 100-year storm tide</title>\n";
  s += "<defs>\n";
  s += "<marker id=\"point\" viewBox=\"-4 -4 8 8\" refX=\"0\" refY=\"0\" markerWidth=\"8\" "
       "markerHeight=\"8\" markerUnits=\"userSpaceOnUse\"><circle" + std::string(kPointCircle) +
       "/></marker>\n";
  clip(svg, main, "clip-zone");
  clip(svg, whole, "clip-whole");
  s += "</defs>\n";
  s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

  // Title: the range, its storm tide, its dune and its loss.
  svg.text(kLeft, 30,
           "Profile " + name + " \u2014 range " + std::to_string(r.series.IRNG),
           "font-size=\"19\" font-weight=\"bold\"");
  svg.text(kLeft, 53,
           "peak storm tide " + signed_fixed(WTL, 1) + " ft  \u00b7  dune elevation " +
               signed_fixed(g.IDUNE, 0) + " ft  \u00b7  eroded volume " +
               fixed(r.VOLE, 2, "\u2212") + " yd\u00b3/ft",
           "font-size=\"15\"");
  legend(svg, 82);

  const std::string points_marker =
      "marker-start=\"url(#point)\" marker-mid=\"url(#point)\" marker-end=\"url(#point)\"";

  // Upper panel: the zone of change.
  svg.text(kLeft, kMainTop - 9,
           std::string(moved ? "Zone of change" : "No contour moved: the whole profile") +
               " \u2014 vertical exaggeration " + exaggeration_text(main.ve),
           "font-weight=\"bold\"");
  axes(svg, main, 10, 7, "elevation above the datum (ft)");
  s += "<g clip-path=\"url(#clip-zone)\">\n";
  svg.line(main.left, main.Y(0), main.right(), main.Y(0), kDatum, "id=\"datum\"");
  svg.line(main.left, main.Y(WTL), main.right(), main.Y(WTL), kTide, "id=\"storm-tide\"");
  polyline(svg, main, surveyed, "surveyed", kSurveyed, points_marker);
  polyline(svg, main, initial, "initial", kInitial, "");
  polyline(svg, main, eroded, "eroded", kEroded, "");
  s += "</g>\n";
  // Labels of the two levels at the seaward edge, the tide's above its
  // line and the datum's below, so they never meet.
  const double tide_y = main.Y(WTL), datum_y = main.Y(0);
  const double tide_label_y = tide_y - 6 < main.top + 14 ? tide_y + 15 : tide_y - 6;
  svg.text(main.right() - 6, tide_label_y, "peak storm tide " + signed_fixed(WTL, 1) + " ft",
           "text-anchor=\"end\" fill=\"#00734f\" font-weight=\"bold\" stroke=\"#ffffff\" "
           "stroke-width=\"3\" paint-order=\"stroke\"");
  const double datum_label_y = datum_y + 15 > main.bottom() - 4 ? datum_y - 6 : datum_y + 15;
  if (std::abs(datum_label_y - tide_label_y) > 14) {
    svg.text(main.right() - 6, datum_label_y, "datum (MSL) 0 ft",
             "text-anchor=\"end\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\"");
  }
  if (crest.found) {
    const double X = main.X(crest.x), Y = main.Y(crest.z);
    s += crest_marker(X, Y - 3, 11);
    // Centred over the marker, but kept inside the panel.
    const std::string label = "dune crest " + signed_fixed(g.IDUNE, 0) + " ft";
    const double half = 4.2 * static_cast<double>(label.size());
    const double at = std::clamp(X, main.left + half + 4, main.right() - half - 4);
    svg.text(at, Y - 19, label,
             "text-anchor=\"middle\" font-weight=\"bold\" stroke=\"#ffffff\" stroke-width=\"3\" "
             "paint-order=\"stroke\"");
  }
  frame_border(svg, main);

  // Lower panel: the whole profile, the zone above shaded.
  svg.text(kLeft, kWholeTop - 9,
           "Whole profile \u2014 vertical exaggeration " + exaggeration_text(whole.ve) +
               (moved ? "; shaded: the zone of change" : ""),
           "font-weight=\"bold\"");
  axes(svg, whole, 10, 4, "elevation (ft)");
  s += "<g clip-path=\"url(#clip-whole)\">\n";
  if (moved) {
    const double zx0 = std::max(whole.X(main.x0), whole.left);
    const double zx1 = std::min(whole.X(main.x1), whole.right());
    s += "<rect x=\"" + px(zx0) + "\" y=\"" + px(whole.top) + "\" width=\"" +
         px(std::max(zx1 - zx0, 0.0)) + "\" height=\"" + px(whole.height) +
         "\" fill=\"#000000\" fill-opacity=\"0.07\"/>\n";
  }
  svg.line(whole.left, whole.Y(0), whole.right(), whole.Y(0), kDatum);
  svg.line(whole.left, whole.Y(WTL), whole.right(), whole.Y(WTL), kTide);
  polyline(svg, whole, surveyed, "surveyed-whole", LineStyle{kSurveyed.colour, 1.0, nullptr}, "");
  polyline(svg, whole, initial, "initial-whole", LineStyle{kInitial.colour, 1.6, kInitial.dash}, "");
  polyline(svg, whole, eroded, "eroded-whole", LineStyle{kEroded.colour, 2.0, nullptr}, "");
  s += "</g>\n";
  frame_border(svg, whole);

  s += "</svg>\n";
  return s;
}

}  // namespace dune
