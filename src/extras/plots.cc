#include "extras/plots.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "records/error.h"
#include "records/format.h"
#include "extras/markup.h"
#include "extras/profile_svg.h"
#include "records/output_file.h"

namespace dune {
namespace {

// The shortest text that reads back to `v`, for sorting and for the
// parameters as the file gave them.
template <class Real>
std::string shortest(Real v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, end);
}

const char kStyle[] = R"(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif; font-size: 15px;
       color: #1a1a1a; margin: 24px 32px; }
h1 { font-size: 24px; margin: 0 0 4px 0; }
p.sub { font-size: 17px; margin: 0 0 4px 0; color: #333; }
p.what { margin: 0 0 18px 0; color: #444; }
.facts { display: flex; flex-wrap: wrap; align-items: flex-start; gap: 16px 48px; margin-bottom: 22px; }
.facts table { border-collapse: collapse; }
.facts caption { text-align: left; font-weight: bold; padding-bottom: 4px; }
.facts th { text-align: left; font-weight: normal; color: #444; padding: 2px 16px 2px 0; }
.facts td { font-variant-numeric: tabular-nums; padding: 2px 0; }
table#profiles { border-collapse: collapse; }
#profiles caption { text-align: left; padding-bottom: 6px; color: #444; }
#profiles th { background: #eef1f4; border-bottom: 2px solid #8a96a3; padding: 6px 10px;
               cursor: pointer; user-select: none; vertical-align: bottom; white-space: nowrap; }
#profiles th.num { text-align: right; }
#profiles th.text { text-align: left; }
#profiles th::after { content: " \2195"; color: #9aa4ae; }
#profiles th[aria-sort="ascending"]::after { content: " \25B2"; color: #1a1a1a; }
#profiles th[aria-sort="descending"]::after { content: " \25BC"; color: #1a1a1a; }
#profiles td { padding: 4px 10px; border-bottom: 1px solid #dde2e7; }
#profiles td.num { text-align: right; font-variant-numeric: tabular-nums; }
#profiles tbody tr { cursor: pointer; }
#profiles tbody tr:nth-child(even) { background: #f7f8fa; }
#profiles tbody tr:hover { background: #fff3d6; }
#profiles a { color: #0b5cad; font-weight: bold; }
p.notes { color: #444; max-width: 60em; margin-top: 16px; }
)";

// Sorting: a click on a heading sorts by its column, a second click turns
// the order round; #sort=KEY or #sort=KEY-desc in the address opens the page
// sorted. Empty cells stay last either way; ties keep the survey's order.
const char kScript[] = R"(
(function () {
  var table = document.getElementById("profiles");
  var body = table.tBodies[0];
  var heads = table.tHead.rows[0].cells;
  function value(row, i, numeric) {
    var cell = row.cells[i];
    if (!numeric) return cell.textContent;
    var v = cell.getAttribute("data-v");
    return v === null || v === "" ? null : parseFloat(v);
  }
  function order(row) { return parseInt(row.cells[0].getAttribute("data-v"), 10); }
  function sortBy(i, descending) {
    var numeric = heads[i].className === "num";
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var x = value(a, i, numeric), y = value(b, i, numeric);
      if (x === null || y === null) {
        if (x === y) return order(a) - order(b);
        return x === null ? 1 : -1;
      }
      var c = numeric ? (x < y ? -1 : x > y ? 1 : 0)
                      : x.localeCompare(y, undefined, {numeric: true});
      if (c === 0) return order(a) - order(b);
      return descending ? -c : c;
    });
    rows.forEach(function (r) { body.appendChild(r); });
    for (var k = 0; k < heads.length; ++k) {
      heads[k].setAttribute("aria-sort", k === i ? (descending ? "descending" : "ascending") : "none");
    }
  }
  function column(key) {
    for (var k = 0; k < heads.length; ++k) if (heads[k].getAttribute("data-key") === key) return k;
    return -1;
  }
  Array.prototype.forEach.call(heads, function (th, i) {
    th.addEventListener("click", function () {
      var descending = th.getAttribute("aria-sort") === "ascending";
      sortBy(i, descending);
      if (history.replaceState) {
        history.replaceState(null, "", "#sort=" + th.getAttribute("data-key") + (descending ? "-desc" : ""));
      }
    });
  });
  Array.prototype.forEach.call(body.rows, function (tr) {
    tr.addEventListener("click", function (e) {
      if (e.target.tagName !== "A") window.location.href = tr.querySelector("a").href;
    });
  });
  var m = /^#sort=([a-z0-9]+)(-desc)?$/.exec(window.location.hash);
  if (m && column(m[1]) >= 0) sortBy(column(m[1]), !!m[2]);
})();
)";

struct Column {
  const char* key;
  const char* heading;
  bool numeric;
};
constexpr Column kColumns[] = {
    {"order", "#", true},
    {"range", "Range", false},
    {"number", "Range<br>number", true},
    {"a", "A<br>(ft<sup>1/3</sup>)", true},
    {"tide", "Peak storm<br>tide (ft)", true},
    {"dune", "Dune<br>elevation (ft)", true},
    {"volume", "Volume eroded<br>(yd\u00b3/ft)", true},
    {"r8", "+8 ft contour<br>recession (ft)", true},
    {"rmsl", "MSL contour<br>recession (ft)", true},
};

std::string cell(std::string_view sort_value, std::string_view shown) {
  return "<td class=\"num\" data-v=\"" + std::string(sort_value) + "\">" + std::string(shown) +
         "</td>";
}

std::string recession_cell(const Recession& r) {
  switch (r.kind) {
    case Recession::Kind::Moved: return cell(shortest(r.feet), fixed(r.feet, 1, "\u2212"));
    case Recession::Kind::CutThrough: return cell("Infinity", "cut through");
    case Recession::Kind::None: break;
  }
  return cell("", "\u2014");
}

std::string parameter(std::string_view name, std::string_view value) {
  return "<tr><th>" + std::string(name) + "</th><td>" + std::string(value) + "</td></tr>\n";
}

}  // namespace

Recession recession_at(const WorkingGrid& g, int ITOP, float elevation) {
  for (int J = 1; J <= g.NELM && J <= WorkingGrid::kContours; ++J) {
    if (g.HA(J) != -elevation) continue;
    if (J < ITOP) return Recession{Recession::Kind::CutThrough, 0.0f};
    return Recession{Recession::Kind::Moved, -g.DIST(J)};
  }
  return Recession{};
}

std::string plot_file_name(long number, std::string_view RNG) {
  std::string name = std::to_string(number);
  if (name.size() < 3) name.insert(0, 3 - name.size(), '0');
  name += '-';
  const std::string_view shown = without_trailing_blanks(RNG);
  for (char c : shown) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
    name += keep ? c : '_';
  }
  if (shown.empty()) name += "profile";
  return name + ".svg";
}

std::string index_page(const RunResult& run, const std::vector<IndexRow>& rows) {
  const StormParameters& par = run.parameters;
  const std::string title = escaped(without_trailing_blanks(par.TITLE1));
  const std::string subtitle = escaped(without_trailing_blanks(par.TITLE2));
  std::string s;
  s += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  s += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  s += "<title>" + (title.empty() ? std::string("Dune erosion") : title) +
       ": dune erosion by the 100-year storm tide</title>\n";
  s += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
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
  std::string factor = shortest(par.efact);
  if (par.efact > 1.0f) {
    factor += ": erosion multiplied by the factor of each contour's elevation";
  } else if (par.efact == 1.0f) {
    factor += ": the original erosion, no additions";
  }
  s += parameter("Erosion factor", factor);
  s += "</table>\n<table id=\"totals\">\n<caption>Totals</caption>\n";
  const double n = run.totals.NPROF;
  s += parameter("Profiles", fixed(n, 0));
  s += parameter("Total volume eroded", fixed(run.totals.TOTVOL, 2, "\u2212") + " yd\u00b3/ft");
  if (n > 0) {
    s += parameter("Average volume eroded",
                   fixed(run.totals.TOTVOL / n, 2, "\u2212") + " yd\u00b3/ft");
  }
  s += "</table>\n</div>\n";

  s += "<table id=\"profiles\">\n<caption>" + std::to_string(rows.size()) +
       (rows.size() == 1 ? " profile" : " profiles") +
       ". Click a column heading to sort; click a row to open the profile's plot.</caption>\n";
  s += "<thead><tr>";
  for (const Column& c : kColumns) {
    s += std::string("<th class=\"") + (c.numeric ? "num" : "text") + "\" data-key=\"" + c.key +
         "\" aria-sort=\"none\">" + c.heading + "</th>";
  }
  s += "</tr></thead>\n<tbody>\n";
  long order = 0;
  for (const IndexRow& r : rows) {
    ++order;
    const std::string range = escaped(r.range);
    s += "<tr>";
    s += cell(std::to_string(order), std::to_string(order));
    s += "<td><a href=\"" + escaped(r.plot) + "\">" + (range.empty() ? "(unnamed)" : range) +
         "</a></td>";
    s += cell(std::to_string(r.IRNG), std::to_string(r.IRNG));
    s += cell(shortest(r.A), fixed(r.A, 4, "\u2212"));
    s += cell(shortest(r.WTL), fixed(r.WTL, 1, "\u2212"));
    s += cell(std::to_string(r.IDUNE), std::to_string(r.IDUNE));
    s += cell(shortest(r.VOLE), fixed(r.VOLE, 2, "\u2212"));
    s += recession_cell(r.plus8);
    s += recession_cell(r.msl);
    s += "</tr>\n";
  }
  s += "</tbody>\n</table>\n";
  s += "<p class=\"notes\">Elevations in feet above the survey datum (mean sea level), distances "
       "in feet from the survey monument, volumes in cubic yards per foot of shoreline, eroded "
       "above the mean-sea-level contour. Recession: the contour's distance eroded as the report "
       "prints it, with its sign turned, so that a landward retreat is positive (negative: the "
       "contour moved seaward); <em>cut through</em>: the dune is gone at that elevation; "
       "\u2014: the profile has no such contour.</p>\n";
  s += "<script>" + std::string(kScript) + "</script>\n</body>\n</html>\n";
  return s;
}

PlotWriter::PlotWriter(std::string folder, const Exaggeration& exaggeration)
    : folder_(std::move(folder)), exaggeration_(exaggeration) {}

void PlotWriter::make_folder() {
  made_ = true;
  if (::mkdir(folder_.c_str(), 0777) == 0) return;
  const int error = errno;
  struct stat st;
  if (error == EEXIST && ::stat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  throw Error(folder_ + ": cannot create: " + std::strerror(error));
}

void PlotWriter::profile(const ProfileResult& r) {
  if (!made_) make_folder();
  const WorkingGrid& g = r.grid;
  IndexRow row;
  row.range = std::string(without_trailing_blanks(r.survey.header.RNG));
  row.plot = plot_file_name(static_cast<long>(rows_.size()) + 1, r.survey.header.RNG);
  row.IRNG = r.series.IRNG;
  row.A = r.A;
  row.WTL = r.series.WTL;
  row.IDUNE = g.IDUNE;
  row.VOLE = r.VOLE;
  row.plus8 = recession_at(g, r.ITOP, 8.0f);
  row.msl = recession_at(g, r.ITOP, 0.0f);

  const std::string path = folder_ + "/" + row.plot;
  OutputFile svg(path, path);
  svg.write(profile_svg(r, exaggeration_));
  svg.close();
  rows_.push_back(std::move(row));
}

void PlotWriter::finish(const RunResult& r) {
  if (!made_) make_folder();
  const std::string path = folder_ + "/index.html";
  OutputFile page(path, path);
  page.write(index_page(r, rows_));
  page.close();
}

}  // namespace dune
