#include "extras/profile_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "records/format.h"
#include "extras/axis.h"
#include "extras/markup.h"
#include "results/flags.h"
#include "storm/placement.h"
#include "records/program.h"

namespace dune {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Page layout, in SVG user units (pixels at 100 %). 1000 units across fill
// the 7.5 in of a letter page's text width, so 15 units print at 8 pt.
constexpr double kWidth = 1000, kHeight = 1090;
constexpr double kLeft = 82, kRight = 112;  // the right margin holds the levels' labels
constexpr double kPanelWidth = kWidth - kLeft - kRight;
constexpr double kMainTop = 262, kMainHeight = 420;
constexpr double kLabelStrip = 90;  // top of the upper panel kept free of data: four label rows
constexpr double kKeyTop = 752;     // the lines under the upper panel
constexpr double kWholeTop = 834, kWholeHeight = 160;
constexpr double kFootY = 1058;

// Compared with HA, which is positive downward: contours down to 20 ft below the datum are kept.
constexpr double kErodedDepthCut = 20.0;  // ERODED.DAT stops at the last contour this deep

// Goes inside a double-quoted attribute, so the list must not contain double quotes.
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
constexpr LineStyle kLimit{"#6a3d9a", 1.6, "5 3"};
constexpr LineStyle kDimension{"#000000", 1.2, nullptr};
constexpr char kErodedFill[] = "#e69f00";     // orange: sand taken away
constexpr char kDepositedFill[] = "#56b4e9";  // sky blue: sand laid down
constexpr char kFlagColour[] = "#b2182b";
constexpr char kGrid[] = "#e3e3e3";
// Shared by the marker definition and the legend's sample, so that the two look the same.
constexpr char kPointCircle[] = " r=\"2.6\" fill=\"#ffffff\" stroke=\"#4d4d4d\" stroke-width=\"1.1\"";

bool finite(double v) { return std::isfinite(v); }

// A number for a coordinate: one decimal is a tenth of a pixel.
std::string px(double v) { return fixed(v, 1); }

// The range of the finite values added so far. It starts inverted (lo above hi), so the first
// value sets both ends; NaN and infinities are ignored.
struct Range {
  double lo = kInf, hi = -kInf;
  void add(double v) {
    if (!finite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // A single value gives lo == hi, which is not empty; fit_frame widens such a range before
  // dividing by its extent.
  bool empty() const { return !(lo <= hi); }
};

// Maps feet to the pixels of a panel.
struct Frame {
  // x0 to x1 and z0 to z1 are the feet shown across the full panel. Y subtracts from z1 because
  // SVG's y axis points down while elevations grow upward. Both spans must be nonzero, which
  // fit_frame ensures by its minimum ranges.
  double left, top, width, height;
  double x0, x1, z0, z1;
  double ve;  // vertical exaggeration
  double X(double x) const { return left + (x - x0) / (x1 - x0) * width; }
  double Y(double z) const { return top + (z1 - z) / (z1 - z0) * height; }
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// A panel over the data ranges at the run's exaggeration `ve`: the scale is
// the largest at which the data fit, with `headroom` pixels at the top
// kept free; the distances left over extend the panel seaward, the
// elevations left over are shared above and below.
Frame fit_frame(double left, double top, double width, double height, Range x, Range z, double ve,
                double headroom) {
  if (x.empty()) x = Range{0, 100};
  if (z.empty()) z = Range{-5, 5};
  // Too narrow a range is widened about its middle: 100 to 104 ft becomes 97 to 107 ft. Without
  // this a flat or one-point profile would give a zero span and a division by zero below.
  if (x.hi - x.lo < 10) x = Range{(x.lo + x.hi) / 2 - 5, (x.lo + x.hi) / 2 + 5};
  if (z.hi - z.lo < 2) z = Range{(z.lo + z.hi) / 2 - 1, (z.lo + z.hi) / 2 + 1};
  if (!(ve > 0) || !finite(ve)) ve = 1;
  const double dx = x.hi - x.lo;
  const double x0 = x.lo - 0.02 * dx;
  const double dz = z.hi - z.lo;
  const double zlo = z.lo - 0.04 * dz, zhi = z.hi + 0.04 * dz;
  const double usable = height - headroom;
  // Pixels per horizontal foot, the smaller of what the width and the height allow. With 300 ft by
  // 30 ft of data, 806 by 350 usable pixels and ve = 5, the width allows 806/312 = 2.58 and the
  // height 350/(32.4 x 5) = 2.16, so the height governs and the panel shows about 373 ft.
  const double ft_px = std::min(width / (1.04 * dx), usable / ((zhi - zlo) * ve));
  const double x1 = x0 + width / ft_px;
  const double z_px = ve * ft_px;
  // Feet of elevation left over when the width governs; zero, up to rounding, when the height
  // does.
  const double slack = usable / z_px - (zhi - zlo);
  const double z0 = zlo - slack / 2;
  // The top elevation comes from the full height, headroom included, while the slack was shared
  // within the usable height. That is what leaves at least `headroom` pixels above the data.
  return Frame{left, top, width, height, x0, x1, z0, z0 + height / z_px, ve};
}

std::string exaggeration_text(double ve) {
  char buf[32];
  // Four significant digits without trailing zeros, so 5 prints as "5" and 12.5 as "12.5". The
  // result has no terminating null, hence the string built from the two pointers.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, ve, std::chars_format::general, 4);
  (void)ec;
  return std::string(buf, end) + "\u00d7";
}

class Svg {
 public:
  std::string& out() { return s_; }
  // An element at a place that is no number is not drawn: no SVG number
  // is "inf" or "NaN".
  void text(double x, double y, std::string_view content, std::string_view attrs = "") {
    if (!finite(x) || !finite(y)) return;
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
    if (!finite(x1) || !finite(y1) || !finite(x2) || !finite(y2)) return;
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
    // A point that cannot be placed is left out and its neighbours are joined directly, since a
    // NaN in the list would make the attribute unreadable.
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
  // All grid lines go in before the ticks and labels, and the callers draw the axes before the
  // data, so the grid stays underneath.
  for (double x : xt) svg.line(f.X(x), f.top, f.X(x), f.bottom(), grid);
  for (double z : zt) svg.line(f.left, f.Y(z), f.right(), f.Y(z), grid);
  for (double x : xt) {
    svg.line(f.X(x), f.bottom(), f.X(x), f.bottom() + 5, tick);
    svg.text(f.X(x), f.bottom() + 20, fixed(x, xd, "\u2212"), "text-anchor=\"middle\"");
  }
  for (double z : zt) {
    svg.line(f.left - 5, f.Y(z), f.left, f.Y(z), tick);
    svg.text(f.left - 8, f.Y(z) + 5, fixed(z, zd, "\u2212"), "text-anchor=\"end\"");
  }
  svg.text(f.left + f.width / 2, f.bottom() + 42, "distance from the monument (ft)",
           "text-anchor=\"middle\"");
  const double cy = f.top + f.height / 2;
  // The rotation turns about the text's own anchor point, so the title stays centred at x = 22;
  // the two 22s must be changed together.
  svg.text(22, cy, std::string(z_label),
           "text-anchor=\"middle\" transform=\"rotate(-90 22 " + px(cy) + ")\"");
}

void frame_border(Svg& svg, const Frame& f) {
  svg.out() += "<rect x=\"" + px(f.left) + "\" y=\"" + px(f.top) + "\" width=\"" +
               px(f.width) + "\" height=\"" + px(f.height) +
               "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
}

// Must be written inside the defs element; a group then refers to it by `id`. The rectangle is the
// frame's own, so clipped lines end exactly at the border.
void clip(Svg& svg, const Frame& f, std::string_view id) {
  svg.out() += "<clipPath id=\"" + std::string(id) + "\"><rect x=\"" + px(f.left) + "\" y=\"" +
               px(f.top) + "\" width=\"" + px(f.width) + "\" height=\"" + px(f.height) +
               "\"/></clipPath>\n";
}

// A downward triangle with its tip on the point.
std::string crest_marker(double X, double Y, double size) {
  // From the tip up and to the left, across by `size`, and back: size 11 spans 5.5 pixels to each
  // side and 11 upward.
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
    // The strict comparison keeps the first of several equally high points.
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
    // A zero DIST marks a contour that did not move; one that is not finite gives no usable
    // position either.
    if (g.DIST(J) == 0.0f || !finite(g.DIST(J))) continue;
    for (double x : {static_cast<double>(g.XPRE(J)), static_cast<double>(g.XA(J))}) {
      if (finite(x)) far = std::max(far, x);
    }
  }
  moved = far > -kInf;
  // With no points at all, hi is minus infinity; the range built from it stays empty and fit_frame
  // falls back to its default.
  if (!moved || whole_x.empty()) return whole_x.hi;
  const double margin = std::max(0.08 * (far - whole_x.lo), 25.0);
  // The margin is 8 % of the distance from the profile's landward end, at least 25 ft, cut off at
  // the end of the data but not short of `far`. From 50 ft with far = 400 the margin is 28, giving
  // 428, or 410 if the profile ends there.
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
      // Without the crossings, a long segment spanning the zone with no point inside would not
      // count, and its line would leave the panel. From (0, 10) to (100, 0) a bound at 40 adds 10
      // - 10 x 40/100 = 6. The strict tests also ensure x differs from xp, so the division is
      // defined; a point exactly on a bound is counted above.
      if ((xp < b && x > b) || (xp > b && x < b)) z.add(ep + (e - ep) * (b - xp) / (x - xp));
    }
  }
}

// `style` is set for Line and Dots and null otherwise; `fill` is set for Area alone. The switch in
// legend relies on this when it dereferences them.
struct Entry {
  const char* label;
  enum class Mark { Line, Dots, Crest, Area } mark;
  const LineStyle* style;
  const char* fill;
};

// Three rows of three entries.
void legend(Svg& svg, double y, double row_step) {
  const Entry entries[] = {
      {"surveyed", Entry::Mark::Dots, &kSurveyed, nullptr},
      {"initial smoothed (pre-storm)", Entry::Mark::Line, &kInitial, nullptr},
      {"eroded (post-storm)", Entry::Mark::Line, &kEroded, nullptr},
      {"peak storm tide", Entry::Mark::Line, &kTide, nullptr},
      {"datum (mean sea level)", Entry::Mark::Line, &kDatum, nullptr},
      {"dune crest", Entry::Mark::Crest, nullptr, nullptr},
      {"eroded", Entry::Mark::Area, nullptr, kErodedFill},
      {"deposited", Entry::Mark::Area, nullptr, kDepositedFill},
      {"landward limit of erosion", Entry::Mark::Line, &kLimit, nullptr},
  };
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    const Entry& e = entries[i];
    const double x = kLeft + 290.0 * static_cast<double>(i % 3);
    const double row_y = y + row_step * static_cast<double>(i / 3);
    switch (e.mark) {
      case Entry::Mark::Crest: svg.out() += crest_marker(x + 15, row_y, 11); break;
      case Entry::Mark::Area:
        svg.out() += "<rect x=\"" + px(x) + "\" y=\"" + px(row_y - 12) + "\" width=\"30\" "
                     "height=\"12\" fill=\"" + e.fill + "\" fill-opacity=\"0.55\"/>\n";
        break;
      case Entry::Mark::Dots:
        svg.line(x, row_y - 5, x + 30, row_y - 5, *e.style);
        for (double dx : {4.0, 15.0, 26.0}) {
          svg.out() += "<circle cx=\"" + px(x + dx) + "\" cy=\"" + px(row_y - 5) + "\"" +
                       kPointCircle + "/>\n";
        }
        break;
      case Entry::Mark::Line: svg.line(x, row_y - 5, x + 30, row_y - 5, *e.style); break;
    }
    svg.text(x + 38, row_y, e.label);
  }
}

}  // namespace

// Cuts the area between the initial and eroded profiles into strips between neighbouring contours.
// Each strip becomes one polygon, eroded or deposited, or two where the profiles cross within it.
// The polygons are in feet, so both panels can draw the same set.
ShadedAreas shaded_areas(const WorkingGrid& g, int ITOP, double start) {
  struct Edge {
    double lo, hi, z;  // the eroded profile at lo, the initial at hi (lo > hi: deposit)
  };
  std::vector<Edge> edges;
  const int last = std::min(g.NELM, WorkingGrid::kContours);
  for (int J = 1; J <= last && g.HA(J) <= kErodedDepthCut; ++J) {
    const double xpre = g.XPRE(J);
    double lo = g.XA(J);
    // A contour above ITOP is cut through and has no eroded seaward face left. Its loss reaches
    // back to the landward face XLAND where one is given, otherwise to the start of the profile.
    // With XPRE = 120 and XLAND = 60 the strip is 60 ft wide there.
    if (J < ITOP) lo = J <= g.NDUNE && g.XLAND(J) > -1000.0f ? g.XLAND(J) : start;
    edges.push_back(Edge{lo, xpre, -static_cast<double>(g.HA(J))});
  }
  ShadedAreas a;
  for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
    const Edge& u = edges[k];
    const Edge& v = edges[k + 1];
    // A contour with an unusable position drops the strips on both sides of it and leaves the
    // others intact.
    if (!finite(u.lo) || !finite(u.hi) || !finite(v.lo) || !finite(v.hi)) continue;
    const double wu = u.hi - u.lo, wv = v.hi - v.lo;  // positive: eroded
    if (wu == 0 && wv == 0) continue;
    // A zero width at one end belongs here too: the four-cornered polygon then simply closes to a
    // triangle.
    if ((wu >= 0 && wv >= 0) || (wu <= 0 && wv <= 0)) {
      (wu + wv > 0 ? a.eroded : a.deposited)
          .push_back({{u.lo, u.z}, {u.hi, u.z}, {v.hi, v.z}, {v.lo, v.z}});
      continue;
    }
    // The widths have opposite signs, so the denominator cannot be zero. The width falls linearly
    // along the strip and vanishes at t: for wu = 20 and wv = -10, t = 20/30, two thirds of the
    // way to v. Initial and eroded lines meet there, so one point serves both triangles.
    const double t = wu / (wu - wv);
    const std::pair<double, double> cross{u.hi + t * (v.hi - u.hi), u.z + t * (v.z - u.z)};
    (wu > 0 ? a.eroded : a.deposited).push_back({{u.lo, u.z}, {u.hi, u.z}, cross});
    (wv > 0 ? a.eroded : a.deposited).push_back({cross, {v.hi, v.z}, {v.lo, v.z}});
  }
  return a;
}

namespace {

// All polygons go into one path, so neighbouring strips are filled as one translucent area. With
// no polygons nothing is written, and the document then has no element with this id.
void shade(Svg& svg, const Frame& f, const std::vector<ProfilePoints>& polygons,
           const char* id, const char* fill) {
  if (polygons.empty()) return;
  std::string d;
  for (const ProfilePoints& poly : polygons) {
    for (std::size_t i = 0; i < poly.size(); ++i) {
      d += (i == 0 ? "M" : " L") + px(f.X(poly[i].first)) + "," + px(f.Y(poly[i].second));
    }
    d += " Z ";
  }
  svg.out() += "<path id=\"" + std::string(id) + "\" d=\"" + d + "\" fill=\"" + fill +
               "\" fill-opacity=\"0.55\" stroke=\"none\"/>\n";
}

// An arrowhead at (X, Y) pointing left (`dir` -1) or right (+1).
std::string arrowhead(double X, double Y, double dir) {
  // The tip is at (X, Y) and the 8-pixel-high base lies 9 pixels behind it, against `dir`.
  return "<path d=\"M" + px(X) + "," + px(Y) + " l" + px(-9 * dir) + "," + px(-4) + " v8 z\" "
         "fill=\"#000000\"/>\n";
}

// A dimension line at elevation z from the pre-storm to the post-storm
// position; its length is written in the label strip.
void dimension(Svg& svg, const Frame& f, double from, double to, double z, const char* id) {
  // Drawn 7 pixels above the contour so it does not lie on the profile lines. Shifts under 4
  // pixels get no line, as the arrowhead alone is 9 long; the caller still adds the label with the
  // figure.
  const double X0 = f.X(from), X1 = f.X(to), Y = f.Y(z) - 7;
  if (!finite(X0) || !finite(X1) || std::abs(X1 - X0) < 4) return;
  const double dir = X1 > X0 ? 1 : -1;
  svg.out() += "<g id=\"" + std::string(id) + "\">\n";
  svg.line(X0, Y - 6, X0, Y + 6, kDimension);
  svg.line(X0, Y, X1, Y, kDimension);
  svg.out() += arrowhead(X1, Y, dir);
  svg.out() += "</g>\n";
}

// A label of the strip above the data, pointing down at a feature.
struct StripLabel {
  double X;          // the feature's column
  double feature_Y;  // where its leader ends
  std::string text;
  const char* colour;
};

// The strip's labels, each in the first row where it meets no label
// already there, with a dotted leader down to its feature.
void strip_labels(Svg& svg, const Frame& f, const std::vector<StripLabel>& labels) {
  constexpr int kRows = 4;
  std::vector<std::pair<double, double>> taken[kRows];
  for (const StripLabel& l : labels) {
    if (!finite(l.X) || l.X < f.left || l.X > f.right()) continue;
    // The text's width, from the characters it shows (not its bytes).
    double chars = 0;
    for (unsigned char c : l.text) chars += (c & 0xC0) != 0x80;
    const double half = 4.3 * chars + 4;
    const double at = std::clamp(l.X, f.left + half, f.right() - half);
    int row = 0;
    const auto clear = [&](int k) {
      for (const auto& [lo, hi] : taken[k]) {
        if (at - half < hi && at + half > lo) return false;
      }
      return true;
    };
    while (row < kRows - 1 && !clear(row)) ++row;
    taken[row].emplace_back(at - half, at + half);
    const double base = f.top + 18 + 20.0 * row;
    svg.line(l.X, base + 5, l.X, l.feature_Y, LineStyle{"#777777", 0.8, "2 2"});
    svg.text(at, base, l.text,
             std::string("text-anchor=\"middle\" font-weight=\"bold\" fill=\"") + l.colour +
                 "\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\"");
  }
}

// A dimension's label, short for the strip: "retreat 118.8 ft",
// "advanced 112.8 ft seaward".
std::string strip_movement(double landward_ft) {
  return landward_ft < 0.0 ? movement_text(landward_ft) : "retreat " + fixed(landward_ft, 1) + " ft";
}

std::string retreat_text(const Retreat& r, const char* what) {
  switch (r.kind) {
    case Retreat::Kind::Moved: return std::string(what) + " " + movement_text(r.landward_ft);
    case Retreat::Kind::CutThrough: return std::string(what) + ": cut through";
    case Retreat::Kind::None: break;
  }
  return std::string(what) + ": none on this profile";
}

}  // namespace

ProfilePoints surveyed_points(const SurveyedProfile& p) {
  ProfilePoints pts;
  // The stored count is limited to the array's size, so a negative or oversized one cannot index
  // outside it. The accessors count from 1.
  const int n = std::clamp(p.header.NPA, 0, SurveyedProfile::kPoints);
  for (int I = 1; I <= n; ++I) pts.emplace_back(p.XIN(I), p.HIN(I));
  return pts;
}

ProfilePoints initial_points(const WorkingGrid& g) {
  ProfilePoints pts;
  const int n = std::clamp(g.NINIT, 0, WorkingGrid::kEntries);
  // HINIT already holds elevations, so unlike HA it keeps its sign.
  for (int I = 1; I <= n; ++I) pts.emplace_back(g.XINIT(I), g.HINIT(I));
  return pts;
}

// Starts at ITOP because the contours above it are cut through, and stops at the same depth as
// shaded_areas, so the line and the shading end together.
ProfilePoints eroded_points(const WorkingGrid& g, int ITOP) {
  ProfilePoints pts;
  const int last = std::min(g.NELM, WorkingGrid::kContours);
  for (int I = std::max(ITOP, 1); I <= last; ++I) {
    if (g.HA(I) > kErodedDepthCut) break;
    pts.emplace_back(g.XA(I), -g.HA(I));
  }
  return pts;
}

namespace {

// What a plot shows of a profile, and where: its point sets, its crest and
// the two panels fitted to the zone of change and to the whole profile.
struct PlotLayout {
  ProfilePoints surveyed, initial, eroded;
  Crest crest;
  bool valid = true;   // the eroded profile is a valid one
  bool moved = false;  // a contour moved: the zone of change is a part of the profile
  Frame main, whole;
  ShadedAreas areas;
};

PlotLayout plot_layout(const ProfileResult& r, const Exaggeration& exaggeration) {
  const WorkingGrid& g = r.grid;
  PlotLayout p;
  p.surveyed = surveyed_points(r.survey);
  p.initial = initial_points(g);
  p.eroded = eroded_points(g, r.ITOP);
  p.crest = crest_of(p.initial);
  p.valid = !r.figures.flags.volume_invalid;
  const double WTL = r.series.WTL;

  // The whole profile, and the zone of change within it.
  Range whole_x, whole_z;
  for (const ProfilePoints* pts : {&p.surveyed, &p.initial, &p.eroded}) {
    for (const auto& [x, z] : *pts) {
      if (finite(x) && finite(z)) {
        whole_x.add(x);
        whole_z.add(z);
      }
    }
  }
  whole_z.add(WTL);
  whole_z.add(0.0);
  const double x_end = zone_end(g, whole_x, p.moved);
  Range zone_x{whole_x.lo, x_end}, zone_z;
  for (const ProfilePoints* pts : {&p.surveyed, &p.initial, &p.eroded}) {
    add_elevations(zone_z, *pts, zone_x.lo, zone_x.hi);
  }
  zone_z.add(WTL);
  zone_z.add(0.0);
  if (p.crest.found) zone_z.add(p.crest.z);

  p.main = fit_frame(kLeft, kMainTop, kPanelWidth, kMainHeight, zone_x, zone_z, exaggeration.zone, kLabelStrip);
  p.whole = fit_frame(kLeft, kWholeTop, kPanelWidth, kWholeHeight, whole_x, whole_z, exaggeration.whole, 0);
  const double start = p.initial.empty() ? whole_x.lo : p.initial.front().first;
  p.areas = shaded_areas(g, r.ITOP, start);
  return p;
}

// The document's start: its size, title, markers and clip paths, and the
// white ground.
void document_start(Svg& svg, const PlotLayout& p, const std::string& name) {
  std::string& s = svg.out();
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(kWidth) + "\" height=\"" +
       px(kHeight) + "\" viewBox=\"0 0 " + px(kWidth) + " " + px(kHeight) +
       "\" font-family=\"" + kFont + "\" font-size=\"15\">\n";
  s += "<title>" + name + ": profile before and after the 100-year storm tide</title>\n";
  s += "<defs>\n";
  s += "<marker id=\"point\" viewBox=\"-4 -4 8 8\" refX=\"0\" refY=\"0\" markerWidth=\"8\" "
       "markerHeight=\"8\" markerUnits=\"userSpaceOnUse\"><circle" + std::string(kPointCircle) +
       "/></marker>\n";
  clip(svg, p.main, "clip-zone");
  clip(svg, p.whole, "clip-whole");
  s += "</defs>\n";
  s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

// The width a line of the heading's bold text takes, over-estimated: 9.2
// units a character at the plot's 15-unit type.
constexpr double kFlagWidth = kWidth - kLeft - 8;
double text_width(std::string_view text) {
  double n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return 9.2 * n;
}

// The flags in one line, or split between two flags into two when one
// line would run off the plot.
std::vector<std::string> flag_lines(const std::vector<FlagText>& flags) {
  const std::string kBetween = "  \u00b7  ";
  std::string all = "\u26a0 ";
  for (std::size_t i = 0; i < flags.size(); ++i) all += (i == 0 ? std::string() : kBetween) + flags[i].text;
  if (text_width(all) <= kFlagWidth || flags.size() < 2) return {all};
  std::vector<std::string> lines{"\u26a0 " + flags[0].text, ""};
  for (std::size_t i = 1; i < flags.size(); ++i) {
    const std::string with = lines[0] + kBetween + flags[i].text;
    if (lines[1].empty() && text_width(with) <= kFlagWidth) {
      lines[0] = with;
    } else {
      lines[1] += (lines[1].empty() ? std::string() : kBetween) + flags[i].text;
    }
  }
  return lines;
}

// Heading: the study, the profile, its figures and its flags.
void heading(Svg& svg, const ProfileResult& r, const std::string& name) {
  const WorkingGrid& g = r.grid;
  const ProfileFigures& fig = r.figures;
  const double WTL = r.series.WTL;
  const std::string title1 = escaped(without_trailing_blanks(r.parameters.TITLE1));
  const std::string title2 = escaped(without_trailing_blanks(r.parameters.TITLE2));
  std::string study = title1;
  if (!title2.empty()) study += (study.empty() ? "" : " \u2014 ") + title2;
  svg.text(kLeft, 28, study.empty() ? "Dune erosion by the 100-year storm tide" : study,
           "font-size=\"16\" fill=\"#333333\"");
  const std::string date = escaped(without_trailing_blanks(r.survey.header.text2));
  svg.text(kLeft, 54,
           "Profile " + name + " \u2014 range " + std::to_string(r.series.IRNG) +
               (date.empty() ? "" : " \u2014 surveyed " + date),
           "font-size=\"21\" font-weight=\"bold\"");
  svg.text(kLeft, 78,
           "peak storm tide " + signed_fixed(WTL, 1) + " ft  \u00b7  A " + fixed(r.A, 4, "\u2212") +
               " ft<tspan baseline-shift=\"super\" font-size=\"11\">1/3</tspan>  \u00b7  dune elevation " + signed_fixed(g.IDUNE, 0) +
               " ft  \u00b7  " +
               (std::isfinite(fig.crest_ft) ? "highest surveyed point " + signed_fixed(fig.crest_ft, 1) + " ft"
                                            : std::string("no surveyed point")));
  svg.text(kLeft, 100,
           "volume eroded " + fixed(r.VOLE, 2, "\u2212") +
               " yd\u00b3/ft (report: above the datum, down to the first contour that advanced)");
  // The sand balance, and where it does not close, why.
  const std::string reason = residual_reason(fig);
  svg.text(kLeft, 122,
           "sand balance, yd\u00b3/ft: " + balance_text(fig) + (reason.empty() ? "" : " \u2014"),
           "id=\"balance\"");
  if (!reason.empty()) {
    svg.text(kLeft + 20, 141, reason, "id=\"residual\" font-size=\"14\" fill=\"#444444\"");
  }
  const std::vector<FlagText> flags = flag_texts(fig, WTL);
  if (flags.empty()) {
    svg.text(kLeft, 164, "no flags", "id=\"flags\" font-weight=\"bold\" fill=\"#444444\"");
    legend(svg, 190, 22);
    return;
  }
  // Two lines when one would run off the plot, the legend closer below.
  const std::vector<std::string> lines = flag_lines(flags);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string attrs = std::string("id=\"flags") + (i == 0 ? "" : "-2") +
                        "\" font-weight=\"bold\" fill=\"" + kFlagColour + "\"";
    // Squeezed to the width only where even a line of its own is too long.
    if (text_width(lines[i]) > kFlagWidth) attrs += " textLength=\"" + px(kFlagWidth) + "\" lengthAdjust=\"spacingAndGlyphs\"";
    svg.text(kLeft, 162 + 18.0 * static_cast<double>(i), lines[i], attrs);
  }
  if (lines.size() == 1) {
    legend(svg, 190, 22);
  } else {
    legend(svg, 202, 17);
  }
}

// The upper panel, the zone of change: its title, axes, areas, lines and
// the retreats dimensioned, whose labels it returns.
std::vector<StripLabel> zone_drawing(Svg& svg, const ProfileResult& r, const PlotLayout& p) {
  const WorkingGrid& g = r.grid;
  const ProfileFigures& fig = r.figures;
  const double WTL = r.series.WTL;
  const Frame& main = p.main;
  const bool valid = p.valid, moved = p.moved;
  const ProfilePoints &surveyed = p.surveyed, &initial = p.initial, &eroded = p.eroded;
  const ShadedAreas& areas = p.areas;
  std::string& s = svg.out();
  const std::string points_marker =
      "marker-start=\"url(#point)\" marker-mid=\"url(#point)\" marker-end=\"url(#point)\"";

  std::string zone_title = "Zone of change";
  if (!valid) {
    zone_title = "No valid eroded profile (volume NaN or negative): the whole profile";
  } else if (!moved) {
    zone_title = "No contour moved: the whole profile";
  }
  svg.text(kLeft, kMainTop - 10,
           zone_title + " \u2014 vertical exaggeration " + exaggeration_text(main.ve) +
               ", as on every plot of the run",
           "font-weight=\"bold\"");
  axes(svg, main, 10, 7, "elevation above the datum (ft)");
  s += "<g clip-path=\"url(#clip-zone)\">\n";
  shade(svg, main, areas.eroded, "eroded-area", kErodedFill);
  shade(svg, main, areas.deposited, "deposited-area", kDepositedFill);
  svg.line(main.left, main.Y(0), main.right(), main.Y(0), kDatum, "id=\"datum\"");
  svg.line(main.left, main.Y(WTL), main.right(), main.Y(WTL), kTide, "id=\"storm-tide\"");
  polyline(svg, main, surveyed, "surveyed", kSurveyed, points_marker);
  polyline(svg, main, initial, "initial", kInitial, "");
  polyline(svg, main, eroded, "eroded", kEroded, "");
  std::vector<StripLabel> labels;
  const auto dimension_of = [&](const Retreat& rt, float z, const char* id, const char* what) {
    if (rt.kind != Retreat::Kind::Moved) return;
    for (int J = std::max(r.ITOP, 1); J <= std::min(g.NELM, WorkingGrid::kContours); ++J) {
      if (g.HA(J) != -z) continue;
      dimension(svg, main, g.XPRE(J), g.XA(J), z, id);
      labels.push_back(StripLabel{main.X((static_cast<double>(g.XPRE(J)) + g.XA(J)) / 2),
                                  main.Y(z) - 14,
                                  std::string(what) + " " + strip_movement(rt.landward_ft),
                                  "#000000"});
      return;
    }
  };
  if (valid) {
    dimension_of(fig.plus8, 8.0f, "retreat-plus8", "+8 ft");
    dimension_of(fig.msl, 0.0f, "retreat-msl", "datum");
  }
  s += "</g>\n";
  return labels;
}

// The labels of the upper panel, `labels` among them: in the strip above
// the data and in the right margin, never on a line.
void zone_labels(Svg& svg, const ProfileResult& r, const PlotLayout& p, std::vector<StripLabel> labels) {
  const WorkingGrid& g = r.grid;
  const ProfileFigures& fig = r.figures;
  const double WTL = r.series.WTL;
  const Frame& main = p.main;
  const bool valid = p.valid;
  const Crest& crest = p.crest;
  std::string& s = svg.out();

  // The labels stand in the strip above the data and in the right margin,
  // never on a line.
  if (crest.found) {
    const double X = main.X(crest.x), Y = main.Y(crest.z);
    s += crest_marker(X, Y - 3, 11);
    labels.insert(labels.begin(),
                  StripLabel{X, Y - 15, "dune crest " + signed_fixed(g.IDUNE, 0) + " ft", "#000000"});
  }
  if (valid && fig.limit.found && finite(main.X(fig.limit.x_ft))) {
    const double X = main.X(fig.limit.x_ft), Y = main.Y(fig.limit.z_ft);
    s += "<g id=\"erosion-limit\">\n";
    svg.line(X, Y, X, main.bottom(), kLimit);
    s += "<circle cx=\"" + px(X) + "\" cy=\"" + px(Y) + "\" r=\"4.5\" fill=\"#6a3d9a\"/>\n";
    s += "</g>\n";
    labels.insert(labels.begin() + (crest.found ? 1 : 0),
                  StripLabel{X, Y - 6,
                             "landward limit of erosion " + fixed(fig.limit.x_ft, 1, "\u2212") +
                                 " ft, " + signed_fixed(fig.limit.z_ft, 0) + " ft",
                             "#6a3d9a"});
  }
  strip_labels(svg, main, labels);
  const double tide_y = main.Y(WTL), datum_y = main.Y(0);
  const double label_x = main.right() + 8;
  double tide_label_y = tide_y + 5, datum_label_y = datum_y + 5;
  if (std::abs(datum_label_y - tide_label_y) < 34) {  // two lines each: keep them apart
    tide_label_y = std::min(tide_label_y, datum_label_y - 34);
  }
  svg.text(label_x, tide_label_y, "storm tide", "fill=\"#00734f\" font-weight=\"bold\"");
  svg.text(label_x, tide_label_y + 16, signed_fixed(WTL, 1) + " ft",
           "fill=\"#00734f\" font-weight=\"bold\"");
  svg.text(label_x, datum_label_y, "datum", "");
  svg.text(label_x, datum_label_y + 16, "(MSL) 0 ft", "");
  frame_border(svg, main);
}

// Under the upper panel: the figures it marks, in words.
void zone_key(Svg& svg, const ProfileResult& r, const PlotLayout& p) {
  const ProfileFigures& fig = r.figures;
  const bool valid = p.valid;

  // Under the panel: the figures the panel marks.
  svg.text(kLeft, kKeyTop,
           retreat_text(fig.plus8, "+8 ft contour") + "  \u00b7  " +
               retreat_text(fig.crest, "crest contour") + "  \u00b7  " +
               retreat_text(fig.msl, "datum contour"));
  svg.text(kLeft, kKeyTop + 20,
           fig.limit.found && valid
               ? "landward limit of erosion: " + fixed(fig.limit.x_ft, 1, "\u2212") +
                     " ft from the monument, at " + signed_fixed(fig.limit.z_ft, 0) + " ft"
               : std::string("no landward limit of erosion: nothing eroded"),
           "fill=\"#6a3d9a\"");
}

// Lower panel: the whole profile, the zone above shaded.
void whole_panel(Svg& svg, const ProfileResult& r, const PlotLayout& p) {
  const double WTL = r.series.WTL;
  const Frame& whole = p.whole;
  const Frame& main = p.main;
  const bool moved = p.moved;
  const ProfilePoints &surveyed = p.surveyed, &initial = p.initial, &eroded = p.eroded;
  const ShadedAreas& areas = p.areas;
  std::string& s = svg.out();
  svg.text(kLeft, kWholeTop - 10,
           "Whole profile \u2014 vertical exaggeration " + exaggeration_text(whole.ve) +
               (moved ? "; grey: the zone of change" : ""),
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
  shade(svg, whole, areas.eroded, "eroded-area-whole", kErodedFill);
  shade(svg, whole, areas.deposited, "deposited-area-whole", kDepositedFill);
  svg.line(whole.left, whole.Y(0), whole.right(), whole.Y(0), kDatum);
  svg.line(whole.left, whole.Y(WTL), whole.right(), whole.Y(WTL), kTide);
  polyline(svg, whole, surveyed, "surveyed-whole", LineStyle{kSurveyed.colour, 1.0, nullptr}, "");
  polyline(svg, whole, initial, "initial-whole", LineStyle{kInitial.colour, 1.6, kInitial.dash}, "");
  polyline(svg, whole, eroded, "eroded-whole", LineStyle{kEroded.colour, 2.0, nullptr}, "");
  s += "</g>\n";
  frame_border(svg, whole);
}

// The foot: the program, the placement, the units, and the inputs' digest.
void foot(Svg& svg, const ProfileResult& r, std::string_view digest) {
  svg.text(kLeft, kFootY,
           std::string(kProgramName) + " " + DUNE_EROSION_VERSION + "  \u00b7  " +
               std::string(placement_name(r.placement)) + " placement  \u00b7  elevations in ft above the "
               "survey datum, distances in ft from the survey monument",
           "font-size=\"13\" fill=\"#444444\"");
  if (!digest.empty()) {
    svg.text(kLeft, kFootY + 20, escaped(digest),
             "id=\"input-digest\" font-size=\"12\" fill=\"#444444\"");
  }
}

}  // namespace

std::string profile_svg(const ProfileResult& r, const Exaggeration& exaggeration,
                        std::string_view digest) {
  const PlotLayout p = plot_layout(r, exaggeration);
  const std::string name = escaped(without_trailing_blanks(r.survey.header.RNG));
  Svg svg;
  document_start(svg, p, name);
  heading(svg, r, name);
  zone_labels(svg, r, p, zone_drawing(svg, r, p));
  zone_key(svg, r, p);
  whole_panel(svg, r, p);
  foot(svg, r, digest);
  svg.out() += "</svg>\n";
  return svg.out();
}

}  // namespace dune
