#include "extras/csv_tables.h"

#include <cmath>
#include <utility>

#include "records/format.h"
#include "extras/markup.h"

namespace dune {
namespace {

constexpr char kProfilesHeader[] =
    "profile,range,range_number,survey_date,A,storm_tide_ft,dune_elevation_ft,crest_ft,"
    "volume_cy_per_ft,gross_eroded_cy_per_ft,eroded_below_datum_cy_per_ft,deposited_cy_per_ft,"
    "balance_residual_cy_per_ft,"
    "erosion_limit_ft,erosion_limit_elevation_ft,"
    "plus8_retreat_landward_ft,crest_retreat_landward_ft,msl_retreat_landward_ft,"
    "top_contour,top_elevation_ft,msl_pre_storm_ft,msl_post_storm_ft,"
    "survey_start_ft,survey_low_ft,"
    "overtopped,cut_through,cut_through_down_to_ft,erosion_at_survey_end,shallow_survey,"
    "no_storm,moved_without_storm,volume_invalid,placement\r\n";
constexpr char kContoursHeader[] =
    "profile,range,contour,elevation_ft,pre_storm_ft,post_storm_ft,retreat_landward_ft,"
    "report_retreat_landward_ft,cut_through\r\n";

// A row under construction.
class Row {
 public:
  Row& text(std::string_view s) { return field(csv_field(s)); }
  Row& integer(long long v) { return field(std::to_string(v)); }
  // Every value of a run is a single-precision value or a double formed
  // from them: its shortest single-precision decimal shows all it carries.
  Row& real(double v) { return field(shortest_single(v)); }
  // A value that may not exist: empty when it does not.
  Row& real_if(bool exists, double v) { return exists ? real(v) : empty(); }
  Row& flag(bool v) { return integer(v ? 1 : 0); }
  Row& retreat(const Retreat& r) { return real_if(r.kind == Retreat::Kind::Moved, r.landward_ft); }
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

// The contour at the datum, 0 when the grid has none.
int datum_contour(const WorkingGrid& g) {
  for (int J = 1; J <= g.NELM && J <= WorkingGrid::kContours; ++J) {
    if (g.HA(J) == 0.0f) return J;
  }
  return 0;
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

CsvTables::CsvTables(std::string profiles_path, std::string contours_path, OutputSet* set)
    : profiles_path_(std::move(profiles_path)),
      contours_path_(std::move(contours_path)),
      set_(set) {}

void CsvTables::open() {
  profiles_ = std::make_unique<OutputFile>(profiles_path_, profiles_path_, OutputFile::Open::Now, set_);
  contours_ = std::make_unique<OutputFile>(contours_path_, contours_path_, OutputFile::Open::Now, set_);
  profiles_->write(kProfilesHeader);
  contours_->write(kContoursHeader);
}

void CsvTables::profile(const ProfileResult& r) {
  if (!profiles_) open();
  ++count_;
  const WorkingGrid& g = r.grid;
  const ProfileFigures& f = r.figures;
  const std::string_view range = without_trailing_blanks(r.survey.header.RNG);
  const int msl = datum_contour(g);
  const bool cut = f.flags.cut_through_down_to > 0;

  Row p;
  p.integer(count_).text(range).integer(r.series.IRNG)
      .text(without_trailing_blanks(r.survey.header.text2)).real(r.A).real(r.series.WTL)
      .integer(g.IDUNE).real(f.crest_ft).real(r.VOLE).real(f.gross_eroded_cy_per_ft)
      .real(f.eroded_below_cy_per_ft).real(f.deposited_cy_per_ft).real(f.residual_cy_per_ft)
      .real_if(f.limit.found, f.limit.x_ft)
      .real_if(f.limit.found, f.limit.z_ft).retreat(f.plus8).retreat(f.crest).retreat(f.msl)
      .integer(r.ITOP).real_if(r.ITOP >= 1 && r.ITOP <= g.NELM, elevation(g, r.ITOP))
      .real_if(msl != 0, msl != 0 ? g.XPRE(msl) : 0.0f)
      .real_if(msl != 0 && msl >= r.ITOP, msl != 0 ? g.XA(msl) : 0.0f)
      .real_if(std::isfinite(f.survey_start_ft), f.survey_start_ft)
      .real_if(std::isfinite(f.survey_low_ft), f.survey_low_ft)
      .flag(f.flags.overtopped).flag(cut)
      .real_if(cut, f.flags.cut_through_down_to_ft)
      .flag(f.flags.erosion_at_survey_end).flag(f.flags.shallow_survey).flag(f.flags.no_storm)
      .flag(f.flags.moved_without_storm).flag(f.flags.volume_invalid).text(placement_name(r.placement));
  profiles_->write(p.done());

  std::string rows;
  for (int J = 1; J <= g.NELM && J <= WorkingGrid::kContours; ++J) {
    const bool standing = J >= r.ITOP;
    Row c;
    c.integer(count_).text(range).integer(J).real(elevation(g, J)).real(g.XPRE(J))
        .real_if(standing, g.XA(J))
        .real_if(standing, static_cast<double>(g.XPRE(J)) - g.XA(J))
        .real_if(standing, -static_cast<double>(g.DIST(J))).flag(!standing);
    rows += c.done();
  }
  contours_->write(rows);
}

void CsvTables::expect_growth(double factor) {
  for (OutputFile* f : {profiles_.get(), contours_.get()}) {
    if (f != nullptr) f->expect_growth(factor);
  }
}

void CsvTables::finish(const RunResult&) {
  if (!profiles_) open();
  profiles_->close();
  contours_->close();
}

}  // namespace dune
