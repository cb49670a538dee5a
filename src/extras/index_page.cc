#include "extras/index_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "extras/alongshore.h"
#include "extras/axis.h"
#include "extras/markup.h"
#include "extras/page_assets.h"
#include "results/flags.h"
#include "results/profile_columns.h"
#include "records/format.h"
#include "storm/placement.h"

namespace dune {
namespace {

// The shortest text that reads back to `v` as the run holds it (a single-
// precision value, or a double formed from them), for sorting and for the
// parameters as the file gave them.
std::string shortest(double v) {
  // The shortest form of a float is far shorter than this buffer, so the conversion cannot run out
  // of room and its error code is ignored.
  char buf[64];
  // The cast comes first because a double made from the float 10.2 would otherwise print as
  // 10.199999809265137 instead of 10.2.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
  (void)ec;
  return std::string(buf, end);
}


// The page's style (page.css) with each flag's badge colour in the place
// its marker line keeps for them.
std::string page_style(const std::string& badges) {
  constexpr std::string_view kMarker = "/* @badges:";
  const std::string_view style = k_page_css;
  const std::size_t at = style.find(kMarker);
  const std::size_t end = style.find('\n', at) + 1;
  return std::string(style.substr(0, at)) + badges + std::string(style.substr(end));
}


// The flags with a badge, in the order the page shows them.
std::vector<const FlagKind*> badged_flags() {
  std::vector<const FlagKind*> kinds;
  for (const FlagKind& k : kFlagKinds) {
    if (!k.badge.empty()) kinds.push_back(&k);
  }
  return kinds;
}

// Each badge's colour, in the style.
std::string badge_style() {
  std::string s;
  for (const FlagKind* k : badged_flags()) {
    s += ".badge-" + std::string(k->badge) + " { background: " + std::string(k->colour) + "; }\n";
  }
  return s;
}

// A value as the page's script sorts it: an infinity as the script writes
// one, and nothing (sorted last, as a missing value) for NaN.
std::string sort_key(double v) {
  if (std::isnan(v)) return "";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return shortest(v);
}

// The value to sort by is kept apart from the text shown, which is rounded and may carry a
// typographic minus that the script's parseFloat cannot read. An empty sort value marks a cell
// without a figure, which the script puts last in either direction. Both strings go in as markup.
std::string cell(std::string_view sort_value, std::string_view shown) {
  return "<td class=\"num\" data-v=\"" + std::string(sort_value) + "\">" + std::string(shown) +
         "</td>";
}

// The columns of the table of profiles shown on the page, in their order.
std::vector<const ProfileColumn*> page_columns() {
  std::vector<const ProfileColumn*> columns;
  for (const ProfileColumn& c : profile_columns()) {
    if (c.page.style != PageColumn::Style::None) columns.push_back(&c);
  }
  return columns;
}

// A profile's cell in a column: a value to sort by and a value to read.
std::string page_cell(const ProfileColumn& c, const Cell& v, const IndexRow& r) {
  switch (c.page.style) {
    case PageColumn::Style::Link: {
      const std::string range = escaped(v.text);
      return "<td><a href=\"" + escaped(r.plot) + "\">" + (range.empty() ? "(unnamed)" : range) + "</a></td>";
    }
    case PageColumn::Style::Retreat:
      if (v.cut_through) return cell("Infinity", "cut through");
      if (!v.exists) break;
      // Landward positive for sorting; in words for the reader, never a negative retreat.
      return cell(sort_key(v.real), v.real < 0.0 ? "advanced " + fixed(-v.real, c.page.decimals) + " seaward"
                                                 : fixed(v.real, c.page.decimals));
    case PageColumn::Style::Residual: {
      // Why a residual is left, where one is.
      const std::string reason = residual_reason(r.figures);
      std::string shown = fixed(v.real, c.page.decimals, "\u2212");
      if (!reason.empty()) shown = "<span title=\"" + escaped(reason) + "\">" + shown + "</span>";
      return cell(sort_key(v.real), shown);
    }
    case PageColumn::Style::Number:
    case PageColumn::Style::None:
      if (c.kind == ColumnKind::Integer) return cell(std::to_string(v.integer), std::to_string(v.integer));
      if (!v.exists) break;
      return cell(sort_key(v.real), fixed(v.real, c.page.decimals, "\u2212"));
  }
  return cell("", "\u2014");
}

// Neither string is escaped here: some values contain markup, such as the unit of A, so text from
// an input file would have to be escaped by the caller.
std::string parameter(std::string_view name, std::string_view value) {
  return "<tr><th>" + std::string(name) + "</th><td>" + std::string(value) + "</td></tr>\n";
}

// What the report-note switch of COUNTY.100 does: it scales nothing.
std::string note_switch(float efact) {
  std::string s = shortest(efact) + ": ";
  if (efact > 1.0f) {
    s += "the report heading says \u201cerosion multiplied by a variable factor\u201d";
  } else if (efact == 1.0f) {
    s += "the report heading says \u201cthis is the original erosion \u2013 no additions\u201d";
  } else {
    // Reached by values below 1, and by NaN, for which both comparisons are false.
    s += "no note in the report heading";
  }
  return s + "; it scales nothing";
}

// The erosion-factor table as the run uses it: a row whose elevation a
// later row gives again is not used.
std::string factor_table(const ErosionFactorTable& t) {
  // Columns in one band of the table. With 30 rows in use the bands hold rows 1 to 13, 14 to 26
  // and 27 to 30, each as a line of elevations over a line of factors.
  constexpr int kAcross = 13;
  // The clamp keeps the loops below inside the table whatever count it carries; a negative count
  // is treated as none.
  const int n = std::clamp(t.NEFACT, 0, ErosionFactorTable::kRows);
  std::string s = "<table id=\"erosion-factors\">\n<caption>Erosion factors (efact5.dat) as "
                  "used: the erosion of each eroded contour is multiplied by the factor of its "
                  "elevation, 1 where none is given";
  // Whether the caption must explain the grey rows is known only after all of them have been
  // looked at, so the rows are gathered in a string of their own and added after the caption.
  bool replaced = false;
  std::string rows;
  for (int from = 1; from <= n; from += kAcross) {
    std::string elevations = "<tr><th>Elevation (ft)</th>", factors = "<tr><th>Factor</th>";
    for (int J = from; J <= std::min(n, from + kAcross - 1); ++J) {
      bool used = true;
      // The last row of an elevation wins. If rows 2 and 5 both give 10 ft, row 2 finds its
      // elevation again at K = 5 and is greyed, while row 5 finds none after it and counts as
      // used.
      for (int K = J + 1; K <= n; ++K) used = used && t.EFKEY(K) != t.EFKEY(J);
      replaced = replaced || !used;
      const std::string mark = used ? "<td>" : "<td class=\"unused\">";
      elevations += mark + signed_fixed(t.EFKEY(J), 1) + "</td>";
      factors += mark + fixed(t.EFVAL(J), 2, "\u2212") + "</td>";
    }
    rows += elevations + "</tr>\n" + factors + "</tr>\n";
  }
  if (replaced) s += "; in grey, a row that a later row of the same elevation replaces";
  s += "</caption>\n<tbody>\n" + rows;
  if (n == 0) s += "<tr><td>none: every factor is 1</td></tr>\n";
  return s + "</tbody>\n</table>\n";
}

// Returns the badges as markup and appends their keys to the second argument, separated by single
// blanks. The caller passes an empty string and uses it both for the row's data-flags and to count
// the flags.
std::string badges(const IndexRow& r, std::string& keys) {
  std::string s;
  for (const FlagText& f : flag_texts(r.figures, r.WTL)) {
    if (!keys.empty()) keys += ' ';
    keys += f.key;
    s += "<span class=\"badge badge-" + std::string(f.key) + "\">" + escaped(f.text) + "</span>";
  }
  return s;
}

// The alongshore chart: three panels over the range numbers, or the
// distance along the shore when the monuments give it (the report's eroded
// volume, the landward limit of erosion, the +8 ft retreat), a point per
// profile linking to its plot, a line through them broken where the ranges
// lie farther apart than usual or a profile lacks the figure, and a row per
// flag beneath marking the profiles that carry it with what it says.
class Chart {
 public:
  // `alongshore`: each row's distance along the shore, ft, or empty.
  Chart(const std::vector<IndexRow>& rows, const std::vector<double>& alongshore) : rows_(rows) {
    by_distance_ = !rows.empty() && alongshore.size() == rows.size() &&
                   std::all_of(alongshore.begin(), alongshore.end(),
                               [](double x) { return std::isfinite(x); });
    for (std::size_t i = 0; i < rows.size(); ++i) {
      x_.push_back(by_distance_ ? alongshore[i] : static_cast<double>(rows[i].IRNG));
      lo_ = std::min(lo_, x_.back());
      hi_ = std::max(hi_, x_.back());
      order_.push_back(i);
    }
    if (rows.empty()) lo_ = 0, hi_ = 1;
    if (!(lo_ < hi_)) lo_ -= 1, hi_ += 1;
    const double pad = 0.03 * (hi_ - lo_);
    lo_ -= pad;
    hi_ += pad;
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return x_[a] < x_[b]; });
    std::vector<double> ascending;
    for (std::size_t i : order_) ascending.push_back(x_[i]);
    breaks_ = breaks_before(ascending);
  }

  std::string svg() {
    const double height =
        kTop + 3 * (kPanel + kGap) + kFlagRow * static_cast<double>(badged_flags().size()) + 44;
    s_ = "<svg id=\"alongshore\" width=\"" + fixed(kWidth, 0) +
         "\" height=\"" + fixed(height, 0) + "\" viewBox=\"0 0 " + fixed(kWidth, 0) + " " +
         fixed(height, 0) + "\" font-family=\"DejaVu Sans, Liberation Sans, Arial, sans-serif\" "
         "font-size=\"14\" role=\"img\" aria-label=\"Alongshore chart\">\n";
    panel(0, "volume", "Volume eroded, report (yd\u00b3/ft)", [](const IndexRow& r) {
      return std::pair{std::isfinite(r.VOLE), r.VOLE};
    }, [](double v) { return fixed(v, 2, "\u2212") + " yd\u00b3/ft"; });
    panel(1, "limit", "Landward limit of erosion (ft from the monument)", [](const IndexRow& r) {
      return std::pair{r.figures.limit.found, r.figures.limit.x_ft};
    }, [](double v) { return fixed(v, 1, "\u2212") + " ft from the monument"; });
    panel(2, "plus8", "+8 ft contour retreat, landward (ft); below 0: advanced seaward",
          [](const IndexRow& r) {
            return std::pair{r.figures.plus8.kind == Retreat::Kind::Moved,
                             r.figures.plus8.landward_ft};
          },
          [](double v) { return movement_text(v); });
    flag_rows(kTop + 3 * (kPanel + kGap));
    s_ += "</svg>\n";
    return std::move(s_);
  }

  // Where the lines break for the spacing, in words ("" for nowhere).
  std::string breaks_text() const {
    std::string s;
    for (std::size_t k = 1; k < order_.size(); ++k) {
      if (!breaks_[k]) continue;
      s += (s.empty() ? "" : ", ") + escaped(rows_[order_[k - 1]].range) + " and " +
           escaped(rows_[order_[k]].range);
    }
    if (s.empty()) return s;
    return "The lines break between " + s + ": those ranges lie more than twice the usual " +
           "spacing apart, and no line claims values between them.";
  }

 private:
  static constexpr double kWidth = 1000, kLeft = 190, kRight = 20, kTop = 10;
  static constexpr double kPanel = 130, kGap = 60, kFlagRow = 19;

  double X(std::size_t i) const { return at(x_[i]); }
  double at(double x) const { return kLeft + (x - lo_) / (hi_ - lo_) * (kWidth - kLeft - kRight); }
  const char* axis_title() const {
    return by_distance_ ? "distance along the shore from the first monument (ft)"
                        : "range number";
  }

  void text(double x, double y, const std::string& content, const std::string& attrs = "") {
    s_ += "<text x=\"" + fixed(x, 1) + "\" y=\"" + fixed(y, 1) + "\"" +
          (attrs.empty() ? "" : " " + attrs) + ">" + content + "</text>\n";
  }
  void line(double x1, double y1, double x2, double y2, const char* colour, double width,
            const char* extra = "") {
    s_ += "<line x1=\"" + fixed(x1, 1) + "\" y1=\"" + fixed(y1, 1) + "\" x2=\"" + fixed(x2, 1) +
          "\" y2=\"" + fixed(y2, 1) + "\" stroke=\"" + colour + "\" stroke-width=\"" +
          fixed(width, 1) + "\"" + extra + "/>\n";
  }

  // Ticks and their grid over a band of the chart, the axis titled, and the
  // breaks for the spacing marked.
  void x_axis(double top, double bottom) {
    int decimals = 0;
    for (double t : ticks(lo_, hi_, 10, decimals)) {
      if (!by_distance_ && t != std::floor(t)) continue;
      line(at(t), top, at(t), bottom, "#e3e3e3", 1);
      text(at(t), bottom + 17, fixed(t, by_distance_ ? decimals : 0, "\u2212"),
           "text-anchor=\"middle\"");
    }
    text(kLeft + (kWidth - kLeft - kRight) / 2, bottom + 34, axis_title(),
         "text-anchor=\"middle\" font-size=\"13\" fill=\"#444444\"");
    for (std::size_t k = 1; k < order_.size(); ++k) {
      if (!breaks_[k]) continue;
      const double mid = (X(order_[k - 1]) + X(order_[k])) / 2;
      line(mid, top, mid, bottom, "#888888", 1, " stroke-dasharray=\"4 3\" class=\"spacing-break\"");
    }
  }

  template <class Value, class Words>
  void panel(int k, const char* id, const char* title, Value value, Words words) {
    const double top = kTop + k * (kPanel + kGap) + 20, bottom = top + kPanel - 20;
    double vlo = 0, vhi = 0;  // zero always shown
    bool any = false;
    for (const IndexRow& r : rows_) {
      const auto [has, v] = value(r);
      if (!has || !std::isfinite(v)) continue;
      vlo = std::min(vlo, v), vhi = std::max(vhi, v), any = true;
    }
    if (vlo == vhi) vhi = vlo + 1;
    const double pad = 0.06 * (vhi - vlo);
    vlo -= pad, vhi += pad;
    const auto Y = [&](double v) { return bottom - (v - vlo) / (vhi - vlo) * (bottom - top); };
    text(kLeft, top - 8, title, "font-weight=\"bold\"");
    x_axis(top, bottom);
    int decimals = 0;
    for (double t : ticks(vlo, vhi, 4, decimals)) {
      line(kLeft, Y(t), kWidth - kRight, Y(t), t == 0 ? "#000000" : "#e3e3e3", 1);
      text(kLeft - 6, Y(t) + 5, fixed(t, decimals, "\u2212"), "text-anchor=\"end\"");
    }
    s_ += "<rect x=\"" + fixed(kLeft, 1) + "\" y=\"" + fixed(top, 1) + "\" width=\"" +
          fixed(kWidth - kLeft - kRight, 1) + "\" height=\"" + fixed(bottom - top, 1) +
          "\" fill=\"none\" stroke=\"#000000\"/>\n";
    // Pen up at a profile without the figure and across a break.
    std::string d;
    bool pen = false;
    for (std::size_t n = 0; n < order_.size(); ++n) {
      const auto [has, v] = value(rows_[order_[n]]);
      if (!has || !std::isfinite(v)) {
        pen = false;
        continue;
      }
      d += std::string(d.empty() ? "" : " ") + (pen && !breaks_[n] ? "L" : "M") +
           fixed(X(order_[n]), 1) + "," + fixed(Y(v), 1);
      pen = true;
    }
    s_ += "<path id=\"chart-" + std::string(id) + "\" d=\"" + d +
          "\" fill=\"none\" stroke=\"#0072b2\" stroke-width=\"1.6\"/>\n";
    for (std::size_t i : order_) {
      const IndexRow& r = rows_[i];
      const auto [has, v] = value(r);
      if (!has || !std::isfinite(v)) continue;
      s_ += "<a href=\"" + escaped(r.plot) + "\"><circle cx=\"" + fixed(X(i), 1) + "\" cy=\"" +
            fixed(Y(v), 1) + "\" r=\"4\" fill=\"#0072b2\"><title>" + escaped(r.range) + ": " +
            words(v) + "</title></circle></a>\n";
    }
    if (!any) text(kLeft + 10, (top + bottom) / 2, "no profile has this figure", "fill=\"#666666\"");
  }

  // A row per flag; beside each mark what the flag says of the profile,
  // where the next mark leaves room for it (its title says it always).
  void flag_rows(double top) {
    text(kLeft, top - 6, "Flags: a mark for each profile that carries one, with its figure",
         "font-weight=\"bold\"");
    const std::vector<const FlagKind*> kinds = badged_flags();
    const double bottom = top + kFlagRow * static_cast<double>(kinds.size());
    x_axis(top, bottom);
    double y = top;
    for (const FlagKind* k : kinds) {
      const FlagKind& kind = *k;
      text(kLeft - 6, y + 14, std::string(kind.brief),
           "text-anchor=\"end\" font-size=\"13\" fill=\"" + std::string(kind.colour) + "\"");
      line(kLeft, y + kFlagRow, kWidth - kRight, y + kFlagRow, "#eeeeee", 1);
      std::vector<std::size_t> marked;
      for (std::size_t i : order_) {
        if (kind.carried(rows_[i].figures.flags)) marked.push_back(i);
      }
      for (std::size_t n = 0; n < marked.size(); ++n) {
        const IndexRow& r = rows_[marked[n]];
        const std::string says = kind.text(r.figures, r.WTL);
        const double x = X(marked[n]);
        s_ += "<rect class=\"flag-mark flag-" + std::string(kind.badge) + "\" x=\"" + fixed(x - 5, 1) +
              "\" y=\"" + fixed(y + 4, 1) + "\" width=\"10\" height=\"11\" fill=\"" +
              std::string(kind.colour) +
              "\"><title>" + escaped(r.range) + ": " + escaped(says) + "</title></rect>\n";
        const std::string value = kind.figure(r.figures, r.WTL);
        const double need = 12 + 7.5 * static_cast<double>(value.size());
        const double right = n + 1 < marked.size() ? X(marked[n + 1]) - x : kWidth - x;
        const double left = n > 0 ? x - X(marked[n - 1]) - need : x - kLeft;
        const std::string style =
            "class=\"flag-value\" font-size=\"12\" fill=\"" + std::string(kind.colour) + "\"";
        if (value.empty()) continue;
        if (right >= need) {
          text(x + 7, y + 14, escaped(value), style);
        } else if (left >= need) {
          text(x - 7, y + 14, escaped(value), style + " text-anchor=\"end\"");
        }
      }
      y += kFlagRow;
    }
  }

  const std::vector<IndexRow>& rows_;
  bool by_distance_ = false;
  std::vector<double> x_;            // each row's place on the chart
  std::vector<std::size_t> order_;   // the rows along the shore
  std::vector<bool> breaks_;         // by place in order_: the line breaks before it
  // Start reversed, so that the first row sets both ends.
  double lo_ = INFINITY, hi_ = -INFINITY;
  std::string s_;
};

// A quantity with its thousands grouped: "22,500".
std::string grouped(double v, int decimals) {
  const std::string plain = fixed(std::abs(v), decimals);
  if (!std::isfinite(v)) return fixed(v, decimals, "\u2212");
  const std::size_t point = std::min(plain.find('.'), plain.size());
  std::string s = v < 0.0 && plain != fixed(0.0, decimals) ? "\u2212" : "";
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (i > 0 && i < point && (point - i) % 3 == 0) s += ',';
    s += plain[i];
  }
  return s;
}

// The county's figures. The report's total is a sum of volumes per foot of
// profiles that stand for stretches of shore of their own: a quantity only
// once the stretches are known, from the monuments.
// Where the distances between the monuments were measured: the map's
// grid, or monuments.csv's numbers taken as feet when no system names them.
std::string county_grid(const CountyVolume& county) {
  if (!county.crs_name.empty()) return " in " + escaped(county.crs_name);
  return " in monuments.csv, its eastings and northings taken as feet (no <code>--map "
         "--crs</code> names the grid; for a grid in metres give them)";
}

std::string totals(const RunResult& run, const CountyVolume* county) {
  const double n = run.totals.NPROF;
  std::string s = parameter("Profiles", fixed(n, 0));
  if (county != nullptr && county->known) {
    s += parameter("County volume eroded",
                   grouped(county->cubic_yards, 0) + " yd\u00b3, over " +
                       grouped(county->shoreline_ft, 0) + " ft of shoreline");
    s += parameter("Mean over the shoreline",
                   fixed(county->cubic_yards / county->shoreline_ft, 2, "\u2212") +
                       " yd\u00b3/ft");
    s += "<tr><td colspan=\"2\" class=\"note\">" + std::to_string(county->counted) +
         " profiles placed from their monuments" + county_grid(*county) +
         ", each standing for half the distance to each neighbour along the shore; the "
         "shoreline runs from the first monument to the last";
    if (!county->left_out.empty()) {
      s += "; left out:";
      for (const std::string& why : county->left_out) s += " " + escaped(why) + ";";
      s.pop_back();
    }
    s += "</td></tr>\n";
  }
  s += parameter("Sum of the profiles\u2019 volumes (the report\u2019s total)",
                 fixed(run.totals.TOTVOL, 2, "\u2212") + " yd\u00b3/ft");
  if (n > 0) {
    s += parameter("Mean of the profiles\u2019 volumes",
                   fixed(run.totals.TOTVOL / n, 2, "\u2212") + " yd\u00b3/ft");
  }
  if (county == nullptr || !county->known) {
    s += "<tr><td colspan=\"2\" class=\"note\">A sum of volumes per foot, not a county "
         "volume: with the monuments (monuments.csv beside the inputs, or <code>--map</code>) "
         "the page gives the county\u2019s volume in cubic yards.</td></tr>\n";
  }
  return s;
}

// A reviewer asks first what the results were made from: the program, and
// the run record as it stands (options, inputs and warnings, as
// run-record.json beside the county's files holds them), on the first
// page beside the totals. The first few warnings are listed; the record
// holds them all.
constexpr std::size_t kWarningsListed = 5;

std::string provenance(const RunResult& run, const std::vector<std::string>& changed_inputs) {
  std::string s = std::string("<section id=\"run-record\" class=\"provenance\">\n"
                              "<h3>Made from</h3>\n<p>dune-erosion ") +
                  DUNE_EROSION_VERSION + " \u00b7 " + std::string(placement_name(run.placement)) +
                  " placement";
  if (run.record == nullptr) return s + "</p>\n</section>\n";
  const RunRecordSummary& r = *run.record;
  s += " \u00b7 run record: <a href=\"../run-record.json\">run-record.json</a></p>\n<p>Options:";
  for (const std::string& o : r.options) s += " <code>" + escaped(o) + "</code>";
  s += "</p>\n<p>Inputs (SHA-256):";
  for (std::size_t i = 0; i < r.inputs.size(); ++i) {
    s += (i == 0 ? " " : "; ") + escaped(r.inputs[i].first) + " <code>" +
         escaped(r.inputs[i].second) + "</code>";
  }
  s += "</p>\n";
  if (!changed_inputs.empty()) {
    std::string files;
    for (const std::string& f : changed_inputs) files += (files.empty() ? "" : ", ") + escaped(f);
    s += "<p class=\"changed\"><strong>" + files + " changed while the run read " +
         (changed_inputs.size() == 1 ? "it" : "them") +
         "</strong>: the plots' footers give the SHA-256 as the run began, this record as it "
         "ended; the results may be of neither. Run the county again.</p>\n";
  }
  s += "<p>Warnings: " + std::to_string(r.warnings.size()) + "</p>\n";
  if (!r.warnings.empty()) {
    s += "<ul class=\"warnings\">\n";
    for (std::size_t i = 0; i < r.warnings.size() && i < kWarningsListed; ++i) {
      s += "<li>" + escaped(r.warnings[i]) + "</li>\n";
    }
    if (r.warnings.size() > kWarningsListed) {
      s += "<li>and " + std::to_string(r.warnings.size() - kWarningsListed) +
           " more: run-record.json holds every one</li>\n";
    }
    s += "</ul>\n";
  }
  return s + "</section>\n";
}

}  // namespace

IndexRow index_row(const ProfileResult& r, long number, std::string plot) {
  IndexRow row;
  for (const ProfileColumn* c : page_columns()) row.cells.push_back(c->of(r, number));
  row.range = std::string(without_trailing_blanks(r.survey.header.RNG));
  row.plot = std::move(plot);
  row.IRNG = r.series.IRNG;
  row.WTL = r.series.WTL;
  row.VOLE = r.VOLE;
  row.figures = r.figures;
  return row;
}

std::string index_page(const RunResult& run, const std::vector<IndexRow>& rows,
                       const std::string& plan_view, const CountyVolume* county,
                       const std::vector<std::string>& changed_inputs) {
  const StormParameters& par = run.parameters;
  const std::string title = escaped(without_trailing_blanks(par.TITLE1));
  const std::string subtitle = escaped(without_trailing_blanks(par.TITLE2));
  std::string s;
  s += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  s += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  s += "<title>" + (title.empty() ? std::string("Dune erosion") : title) +
       ": dune erosion by the 100-year storm tide</title>\n";
  s += "<style>\n" + page_style(badge_style()) + "</style>\n</head>\n<body>\n";
  s += "<h1>" + (title.empty() ? std::string("Dune erosion") : title) + "</h1>\n";
  if (!subtitle.empty()) s += "<p class=\"sub\">" + subtitle + "</p>\n";
  s += "<p class=\"what\">Simulated erosion of every surveyed profile by the 100-year storm tide, "
       "with Dean's equilibrium beach profile.</p>\n";

  s += "<div class=\"facts\">\n<table id=\"parameters\">\n<caption>Parameters</caption>\n";
  s += parameter("Dean parameter A", par.IAFIT == 1
                                         ? "fitted to each profile"
                                         : shortest(par.A) + " ft<sup>1/3</sup> for every profile");
  s += parameter("Response rate K", shortest(par.K) + " per hour");
  s += parameter("Beach-face slope", shortest(par.XMD));
  s += parameter("Wave height at breaking", shortest(par.HBW) + " ft");
  s += parameter("Storm step", shortest(par.DT) + " h");
  s += parameter("Equilibrium placement",
                 run.placement == PlacementRule::Conserving
                     ? "conserving (--placement=conserving), not the legacy model"
                     : "legacy");
  s += parameter("Report-note switch (EFACT)", note_switch(par.efact));
  s += "</table>\n<table id=\"totals\">\n<caption>Totals</caption>\n";
  s += totals(run, county);
  s += "</table>\n<table id=\"flag-counts\">\n<caption>Flags: profiles carrying each</caption>\n";
  // Every flag with a badge; then a flag told within another's text, when
  // a profile carries it.
  FlagCounts counts;
  for (const IndexRow& r : rows) counts.add(r.figures.flags);
  for (const bool badged : {true, false}) {
    for (std::size_t i = 0; i < kFlagCount; ++i) {
      const FlagKind& kind = kFlagKinds[i];
      if (kind.badge.empty() == badged || (!badged && counts.of[i] == 0)) continue;
      s += parameter(kind.listed, std::to_string(counts.of[i]));
    }
  }
  s += "</table>\n" + provenance(run, changed_inputs) + "</div>\n" + factor_table(run.factors);

  {
    Chart chart(rows, county != nullptr ? county->alongshore_ft : std::vector<double>{});
    s += "<section class=\"chart\">\n<h2>Along the shore</h2>\n" + chart.svg();
    const std::string breaks = chart.breaks_text();
    if (!breaks.empty()) s += "<p class=\"notes\" id=\"spacing-breaks\">" + breaks + "</p>\n";
    s += "<p class=\"hint\">A point opens its profile's plot.</p>\n</section>\n";
  }
  s += plan_view;
  if (!plan_view.empty()) {
    s += "<p class=\"print-only\">The plan view is left out of print: at the county's scale the "
         "lines of a profile lie a pixel apart. On screen it zooms to any monument "
         "(<code>index.html#zoom=RANGE</code>); map.geojson holds the same lines for GIS.</p>\n";
  }

  s += "<h2>Profiles</h2>\n<div class=\"filter\"><label for=\"flag-filter\">Show </label>"
       "<select id=\"flag-filter\"><option value=\"\">every profile</option>"
       "<option value=\"any\">profiles with any flag</option>";
  for (const FlagKind* kind : badged_flags()) {
    s += "<option value=\"" + std::string(kind->badge) + "\">" + std::string(kind->listed) + "</option>";
  }
  s += "</select> <span id=\"shown\">" + std::to_string(rows.size()) + " of " +
       std::to_string(rows.size()) + "</span> shown</div>\n";
  s += "<table id=\"profiles\">\n<caption>" + std::to_string(rows.size()) +
       (rows.size() == 1 ? " profile" : " profiles") +
       ". Click a column heading to sort; click a row to open the profile's plot.</caption>\n";
  s += "<thead><tr>";
  const std::vector<const ProfileColumn*> columns = page_columns();
  const auto heading = [&](std::string_view key, std::string_view text, bool numeric) {
    s += std::string("<th class=\"") + (numeric ? "num" : "text") + "\" data-key=\"" + std::string(key) +
         "\" aria-sort=\"none\">" + std::string(text) + "</th>";
  };
  for (const ProfileColumn* c : columns) heading(c->page.key, c->page.heading, c->page.style != PageColumn::Style::Link);
  heading("flags", "Flags", true);
  s += "</tr></thead>\n<tbody>\n";
  for (const IndexRow& r : rows) {
    std::string keys;
    const std::string flag_badges = badges(r, keys);
    s += "<tr data-flags=\"" + keys + "\">";
    for (std::size_t i = 0; i < columns.size(); ++i) s += page_cell(*columns[i], r.cells[i], r);
    s += "<td class=\"flags-col\" data-v=\"" +
         std::to_string(std::count(keys.begin(), keys.end(), ' ') + !keys.empty()) + "\">" +
         flag_badges + "</td>";
    s += "</tr>\n";
  }
  s += "</tbody>\n</table>\n";
  s += "<p class=\"notes\">Elevations in feet above the survey datum (mean sea level), distances "
       "in feet from the survey monument, volumes in cubic yards per foot of shoreline. The "
       "report's volume is eroded above the mean-sea-level contour down to the first contour "
       "that moved seaward. The sand balance: eroded above the datum counts every contour at "
       "or above it, eroded below the datum every contour below it that retreated, deposited "
       "every contour that advanced; the residual is the two eroded less the deposited "
       "(positive: sand the profile lost; negative: sand laid down that no contour lost). The "
       "model's balance step scales the deposit to the erosion it measures, the displacement "
       "of every contour from the crest down to the first one that advanced: where the dune is "
       "cut through it counts the travel of the contours carried behind the dune as eroded "
       "sand, so more is laid down than eroded (a point over a residual gives its cause). "
       "Retreats count landward; <em>advanced \u2026 seaward</em>: the contour moved seaward "
       "that far; <em>cut through</em>: the dune is gone at that elevation; \u2014: the "
       "profile has no such contour or figure.</p>\n";

  s += "<section class=\"print-plots\">\n";
  for (const IndexRow& r : rows) {
    s += "<figure><img src=\"" + escaped(r.plot) + "\" alt=\"Profile " + escaped(r.range) +
         "\"></figure>\n";
  }
  s += "</section>\n";
  // Sorting: a click on a heading sorts by its column, a second click turns
  // the order round. Filtering: the choice of flag shows only the profiles
  // that carry it. The address keeps both: #sort=KEY[-desc]&flag=KEY opens
  // the page sorted and filtered. Empty cells stay last either way; ties
  // keep the survey's order (page.js).
  s += "<script>\n" + std::string(k_page_js) + "</script>\n</body>\n</html>\n";
  return s;
}

}  // namespace dune
