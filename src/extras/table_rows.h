// The rows of the two tables of a run's results, field by field: a row per
// profile (profiles.csv) and a row per contour of every profile
// (contours.csv). One place says which value goes in which column; a row is
// given to a sink that makes it into CSV text (csv_tables.cc) or appends it
// to typed columns (result_columns.h). A sink has text, integer, real,
// real_if (a value that may not exist) and flag, each returning the sink.
#pragma once

#include <algorithm>
#include <cmath>
#include <string_view>

#include "results/results.h"
#include "records/format.h"

namespace dune {

// What a column holds, whatever the data: a text, a whole number, a
// single-precision real (empty where the value does not exist) or a flag.
enum class ColumnKind { Text, Integer, Real, Flag };

struct ColumnSpec {
  const char* name;
  ColumnKind kind;
  const char* units;    // as UDUNITS writes them ("ft", "yd3 ft-1"); "" for none
  const char* meaning;  // what the column holds, in a line
};

inline constexpr ColumnSpec kProfileColumns[] = {
    {"profile", ColumnKind::Integer, "", "place of the profile in the survey, 1 for the first"},
    {"range", ColumnKind::Text, "", "range name, trailing blanks removed"},
    {"range_number", ColumnKind::Integer, "", "range number taken from the name"},
    {"survey_date", ColumnKind::Text, "", "date field of the profile's header"},
    {"A", ColumnKind::Real, "ft^(1/3)", "Dean parameter A used for the profile"},
    {"storm_tide_ft", ColumnKind::Real, "ft", "peak storm tide of the range above the datum"},
    {"dune_elevation_ft", ColumnKind::Integer, "ft", "elevation of the crest contour above the datum"},
    {"crest_ft", ColumnKind::Real, "ft", "highest surveyed point above the datum"},
    {"volume_cy_per_ft", ColumnKind::Real, "yd3 ft-1", "volume eroded, as the report gives it"},
    {"gross_eroded_cy_per_ft", ColumnKind::Real, "yd3 ft-1", "gross volume eroded above the datum"},
    {"eroded_below_datum_cy_per_ft", ColumnKind::Real, "yd3 ft-1", "volume eroded below the datum"},
    {"deposited_cy_per_ft", ColumnKind::Real, "yd3 ft-1", "volume deposited, at any depth"},
    {"balance_residual_cy_per_ft", ColumnKind::Real, "yd3 ft-1",
     "eroded above and below the datum less deposited: sand the profile lost"},
    {"erosion_limit_ft", ColumnKind::Real, "ft", "landward limit of erosion from the monument"},
    {"erosion_limit_elevation_ft", ColumnKind::Real, "ft", "elevation of the landward limit of erosion"},
    {"plus8_retreat_landward_ft", ColumnKind::Real, "ft", "landward retreat of the +8 ft contour"},
    {"crest_retreat_landward_ft", ColumnKind::Real, "ft", "landward retreat of the crest contour"},
    {"msl_retreat_landward_ft", ColumnKind::Real, "ft", "landward retreat of the datum contour"},
    {"top_contour", ColumnKind::Integer, "", "highest contour still standing, 1 at the crest"},
    {"top_elevation_ft", ColumnKind::Real, "ft", "elevation of the highest contour still standing"},
    {"msl_pre_storm_ft", ColumnKind::Real, "ft", "datum contour before the storm, from the monument"},
    {"msl_post_storm_ft", ColumnKind::Real, "ft", "datum contour after the storm, from the monument"},
    {"survey_start_ft", ColumnKind::Real, "ft", "landward end of the survey from the monument"},
    {"survey_low_ft", ColumnKind::Real, "ft", "deepest surveyed elevation"},
    {"overtopped", ColumnKind::Flag, "", "peak storm tide above the highest surveyed point"},
    {"cut_through", ColumnKind::Flag, "", "dune cut through at one contour or more"},
    {"cut_through_down_to_ft", ColumnKind::Real, "ft", "lowest elevation cut through"},
    {"erosion_at_survey_end", ColumnKind::Flag, "", "erosion limit within 5 ft of the survey's landward end"},
    {"shallow_survey", ColumnKind::Flag, "", "survey stops above -20 ft"},
    {"no_storm", ColumnKind::Flag, "", "range without a storm step or storm tide"},
    {"moved_without_storm", ColumnKind::Flag, "", "range without a storm, yet contours moved"},
    {"volume_invalid", ColumnKind::Flag, "", "eroded volume NaN or negative"},
    {"placement", ColumnKind::Text, "", "equilibrium placement of the run"},
};

inline constexpr ColumnSpec kContourColumns[] = {
    {"profile", ColumnKind::Integer, "", "place of the profile in the survey, 1 for the first"},
    {"range", ColumnKind::Text, "", "range name, trailing blanks removed"},
    {"contour", ColumnKind::Integer, "", "contour number, 1 at the crest"},
    {"elevation_ft", ColumnKind::Real, "ft", "elevation of the contour above the datum"},
    {"pre_storm_ft", ColumnKind::Real, "ft", "contour before the storm, from the monument"},
    {"post_storm_ft", ColumnKind::Real, "ft", "contour after the storm, from the monument"},
    {"retreat_landward_ft", ColumnKind::Real, "ft", "landward retreat of the contour"},
    {"report_retreat_landward_ft", ColumnKind::Real, "ft", "landward retreat as the report gives it"},
    {"cut_through", ColumnKind::Flag, "", "contour cut through (above the highest standing)"},
};

// Elevation of contour J, feet above the datum (the datum contour's depth
// is a negative zero: its elevation is 0).
inline float contour_elevation(const WorkingGrid& g, int J) {
  const float z = -g.HA(J);
  return z == 0.0f ? 0.0f : z;
}

// The contour at the datum, 0 when the grid has none.
inline int datum_contour(const WorkingGrid& g) {
  for (int J = 1; J <= g.NELM && J <= WorkingGrid::kContours; ++J) {
    if (g.HA(J) == 0.0f) return J;
  }
  return 0;
}

// The contours a profile has a row for: 1 to the count.
inline int contour_count(const WorkingGrid& g) { return std::min(g.NELM, WorkingGrid::kContours); }

// A retreat has a value only where the contour still stands.
inline bool moved(const Retreat& r) { return r.kind == Retreat::Kind::Moved; }

// The row of the `number`-th profile of the run.
template <class Row>
void profile_row(Row& p, const ProfileResult& r, long number) {
  const WorkingGrid& g = r.grid;
  const ProfileFigures& f = r.figures;
  const int msl = datum_contour(g);
  const bool cut = f.flags.cut_through_down_to > 0;
  p.integer(number).text(without_trailing_blanks(r.survey.header.RNG)).integer(r.series.IRNG)
      .text(without_trailing_blanks(r.survey.header.text2)).real(r.A).real(r.series.WTL)
      .integer(g.IDUNE).real(f.crest_ft).real(r.VOLE).real(f.gross_eroded_cy_per_ft)
      .real(f.eroded_below_cy_per_ft).real(f.deposited_cy_per_ft).real(f.residual_cy_per_ft)
      .real_if(f.limit.found, f.limit.x_ft)
      .real_if(f.limit.found, f.limit.z_ft).real_if(moved(f.plus8), f.plus8.landward_ft)
      .real_if(moved(f.crest), f.crest.landward_ft).real_if(moved(f.msl), f.msl.landward_ft)
      .integer(r.ITOP).real_if(r.ITOP >= 1 && r.ITOP <= g.NELM, contour_elevation(g, r.ITOP))
      .real_if(msl != 0, msl != 0 ? g.XPRE(msl) : 0.0f)
      .real_if(msl != 0 && msl >= r.ITOP, msl != 0 ? g.XA(msl) : 0.0f)
      .real_if(std::isfinite(f.survey_start_ft), f.survey_start_ft)
      .real_if(std::isfinite(f.survey_low_ft), f.survey_low_ft)
      .flag(f.flags.overtopped).flag(cut)
      .real_if(cut, f.flags.cut_through_down_to_ft)
      .flag(f.flags.erosion_at_survey_end).flag(f.flags.shallow_survey).flag(f.flags.no_storm)
      .flag(f.flags.moved_without_storm).flag(f.flags.volume_invalid).text(placement_name(r.placement));
}

// The row of contour J of the `number`-th profile.
template <class Row>
void contour_row(Row& c, const ProfileResult& r, long number, int J) {
  const WorkingGrid& g = r.grid;
  const bool standing = J >= r.ITOP;
  c.integer(number).text(without_trailing_blanks(r.survey.header.RNG)).integer(J)
      .real(contour_elevation(g, J)).real(g.XPRE(J))
      .real_if(standing, g.XA(J))
      .real_if(standing, static_cast<double>(g.XPRE(J)) - g.XA(J))
      .real_if(standing, -static_cast<double>(g.DIST(J))).flag(!standing);
}

}  // namespace dune
