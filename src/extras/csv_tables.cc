#include "extras/csv_tables.h"

#include <charconv>
#include <utility>

#include "records/format.h"
#include "extras/markup.h"

namespace dune {
namespace {

constexpr char kProfilesHeader[] =
    "profile,range,range_number,A,storm_tide_ft,dune_elevation_ft,volume_cy_per_ft,"
    "top_contour,top_elevation_ft,msl_pre_storm_ft,msl_post_storm_ft,msl_displacement_ft,"
    "placement\r\n";
constexpr char kContoursHeader[] =
    "profile,range,contour,elevation_ft,pre_storm_ft,post_storm_ft,displacement_ft,"
    "cut_through\r\n";

// A row under construction.
class Row {
 public:
  Row& text(std::string_view s) { return field(csv_field(s)); }
  Row& integer(long long v) { return field(std::to_string(v)); }
  template <class Real>
  Row& real(Real v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;  // 64 characters hold any float or double
    return field(std::string_view(buf, static_cast<std::size_t>(end - buf)));
  }
  Row& empty() { return field(""); }
  std::string done() {
    line_ += "\r\n";
    return std::move(line_);
  }

 private:
  Row& field(std::string_view s) {
    if (!first_) line_ += ',';
    first_ = false;
    line_ += s;
    return *this;
  }
  std::string line_;
  bool first_ = true;
};

// Elevation of contour J, feet above the datum (the datum contour's depth
// is a negative zero: its elevation is written 0).
float elevation(const WorkingGrid& g, int J) {
  const float z = -g.HA(J);
  return z == 0.0f ? 0.0f : z;
}

}  // namespace

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

CsvTables::CsvTables(std::string profiles_path, std::string contours_path)
    : profiles_path_(std::move(profiles_path)), contours_path_(std::move(contours_path)) {}

void CsvTables::open() {
  profiles_ = std::make_unique<OutputFile>(profiles_path_, profiles_path_);
  contours_ = std::make_unique<OutputFile>(contours_path_, contours_path_);
  profiles_->write(kProfilesHeader);
  contours_->write(kContoursHeader);
}

void CsvTables::profile(const ProfileResult& r) {
  if (!profiles_) open();
  ++count_;
  const WorkingGrid& g = r.grid;
  const std::string_view range = without_trailing_blanks(r.survey.header.RNG);

  Row p;
  p.integer(count_).text(range).integer(r.series.IRNG).real(r.A).real(r.series.WTL)
      .integer(g.IDUNE).real(r.VOLE).integer(r.ITOP);
  if (r.ITOP >= 1 && r.ITOP <= g.NELM) {
    p.real(elevation(g, r.ITOP));
  } else {
    p.empty();
  }
  int msl = 0;
  for (int J = 1; J <= g.NELM; ++J) {
    if (g.HA(J) == 0.0f) {
      msl = J;
      break;
    }
  }
  if (msl != 0) {
    p.real(g.XPRE(msl)).real(g.XA(msl)).real(g.DIST(msl));
  } else {
    p.empty().empty().empty();
  }
  p.text(placement_name(r.placement));
  profiles_->write(p.done());

  std::string rows;
  for (int J = 1; J <= g.NELM && J <= WorkingGrid::kContours; ++J) {
    Row c;
    c.integer(count_).text(range).integer(J).real(elevation(g, J)).real(g.XPRE(J))
        .real(g.XA(J)).real(g.DIST(J)).integer(J < r.ITOP ? 1 : 0);
    rows += c.done();
  }
  contours_->write(rows);
}

void CsvTables::finish(const RunResult&) {
  if (!profiles_) open();
  profiles_->close();
  contours_->close();
}

}  // namespace dune
