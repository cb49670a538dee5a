// The rows of the two tables of a run's results, field by field: a row per
// profile (profiles.csv) and a row per contour of every profile
// (contours.csv). One place says which value goes in which column; a row is
// given to a sink that makes it into CSV text (csv_tables.cc) or appends it
// to typed columns (result_columns.h). A sink has text, integer, real,
// real_if (a value that may not exist) and flag, each returning the sink.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "results/flags.h"
#include "results/profile_figures.h"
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
    {"landward_face_ft", ColumnKind::Real, "ft", "landward face before the storm, from the monument"},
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

// A profile's value in one column.
struct Cell {
  bool exists = true;       // false: the profile has no such value (an empty field)
  bool cut_through = false;  // it has none because the contour was cut through
  double real = 0.0;        // Real
  long long integer = 0;    // Integer, and Flag as 0 or 1
  std::string text{};       // Text
};

// What the page shows of a column: its key, heading and decimals, and how
// its cell is drawn.
struct PageColumn {
  enum class Style { None, Number, Link, Retreat, Residual } style = Style::None;  // None: not on the page
  const char* key = "";
  const char* heading = "";
  int decimals = 0;
};

// A column of profiles.csv: its name, kind, units and meaning, its value,
// and where else it is shown: among the properties of each monument of
// map.geojson, and on the page's table of profiles. The tables, the typed
// columns of the Python package, the map and the page are made from it.
struct ProfileColumn : ColumnSpec {
  Cell (*value)(const ProfileResult& r, long number) = nullptr;
  bool on_map = false;
  PageColumn page{};
  const FlagKind* flag = nullptr;  // a flag's column: whether the profile carries it

  // The value of the `number`-th profile of the run.
  Cell of(const ProfileResult& r, long number) const;
};

// The columns of profiles.csv, in their order: the figures
// (profile_columns.cc), a column for each flag of kFlagKinds, the
// placement. A new column is its row there; a new flag has its column.
const std::vector<ProfileColumn>& profile_columns();

// Gives each column's value of the `number`-th profile to the sink.
template <class Row>
void profile_row(Row& p, const ProfileResult& r, long number) {
  for (const ProfileColumn& c : profile_columns()) {
    const Cell v = c.of(r, number);
    switch (c.kind) {
      case ColumnKind::Text: p.text(v.text); break;
      case ColumnKind::Integer: p.integer(v.integer); break;
      case ColumnKind::Real: p.real_if(v.exists, v.real); break;
      case ColumnKind::Flag: p.flag(v.integer != 0); break;
    }
  }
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
  const double face = landward_face_ft(g, J, r.ITOP);
  c.real_if(std::isfinite(face), face);
}

}  // namespace dune
