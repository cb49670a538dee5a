/*
 * Defines the columns of the profile table and how each takes its value from a ProfileResult. The
 * figures come first, then one column for each row of kFlagKinds, then the placement; the depth of
 * a cut-through directly follows its own flag. A figure column carries a small function that
 * returns a Cell, while a flag column carries a pointer to its row, and ProfileColumn::of hides
 * the difference. A value that does not exist travels as a Cell with exists false, so it cannot be
 * mistaken for a real 0. A new flag row becomes a column without a change here.
 */
#include "results/profile_columns.h"

#include <cmath>
#include <iterator>

#include "storm/placement.h"

namespace dune {
namespace {

using R = const ProfileResult&;
using Style = PageColumn::Style;

Cell integer(long long v) { return Cell{.integer = v}; }
Cell real(double v) { return Cell{.real = v}; }
// The number is dropped when the value does not exist, so a NaN or leftover figure never reaches
// the cell.
Cell real_if(bool exists, double v) { return Cell{.exists = exists, .real = exists ? v : 0.0}; }
Cell text(std::string_view s) { return Cell{.text = std::string(s)}; }
// A retreat has a value only where the contour still stands.
Cell retreat(const Retreat& r) {
  // A cut-through contour has no retreat, but it is marked so that a reader of the cell can tell
  // it from a contour without a value for another reason.
  Cell c = real_if(r.kind == Retreat::Kind::Moved, r.landward_ft);
  c.cut_through = r.kind == Retreat::Kind::CutThrough;
  return c;
}
// The same test as the cut_through row of kFlagKinds. The two must agree, or the depth column
// would be filled where the flag is 0, or empty where it is 1.
bool cut(R r) { return r.figures.flags.cut_through_down_to > 0; }

// The columns before the flags, in the order of profiles.csv.
const ProfileColumn kFigureColumns[] = {
    {{"profile", ColumnKind::Integer, "", "place of the profile in the survey, 1 for the first"},
     [](R, long n) { return integer(n); }, true, {Style::Number, "order", "#"}},
    {{"range", ColumnKind::Text, "", "range name, trailing blanks removed"},
     [](R r, long) { return text(without_trailing_blanks(r.survey.header.RNG)); }, true,
     {Style::Link, "range", "Range"}},
    {{"range_number", ColumnKind::Integer, "", "range number taken from the name"},
     [](R r, long) { return integer(r.series.IRNG); }, true, {Style::Number, "number", "Range<br>number"}},
    {{"survey_date", ColumnKind::Text, "", "date field of the profile's header"},
     [](R r, long) { return text(without_trailing_blanks(r.survey.header.text2)); }},
    {{"A", ColumnKind::Real, "ft^(1/3)", "Dean parameter A used for the profile"},
     [](R r, long) { return real(r.A); }, true, {Style::Number, "a", "A<br>(ft<sup>1/3</sup>)", 4}},
    {{"storm_tide_ft", ColumnKind::Real, "ft", "peak storm tide of the range above the datum"},
     [](R r, long) { return real(r.series.WTL); }, true, {Style::Number, "tide", "Peak storm<br>tide (ft)", 1}},
    {{"dune_elevation_ft", ColumnKind::Integer, "ft", "elevation of the crest contour above the datum"},
     [](R r, long) { return integer(r.grid.IDUNE); }, false, {Style::Number, "dune", "Dune<br>elevation (ft)"}},
    {{"crest_ft", ColumnKind::Real, "ft", "highest surveyed point above the datum"},
     [](R r, long) { return real(r.figures.crest_ft); }, true},
    {{"volume_cy_per_ft", ColumnKind::Real, "yd3 ft-1", "volume eroded, as the report gives it"},
     [](R r, long) { return real(r.VOLE); }, true,
     {Style::Number, "volume", "Volume eroded,<br>report (yd\u00b3/ft)", 2}},
    {{"gross_eroded_cy_per_ft", ColumnKind::Real, "yd3 ft-1", "gross volume eroded above the datum"},
     [](R r, long) { return real(r.figures.gross_eroded_cy_per_ft); }, true,
     {Style::Number, "gross", "Eroded above<br>datum (yd\u00b3/ft)", 2}},
    {{"eroded_below_datum_cy_per_ft", ColumnKind::Real, "yd3 ft-1", "volume eroded below the datum"},
     [](R r, long) { return real(r.figures.eroded_below_cy_per_ft); }, false,
     {Style::Number, "below", "Eroded below<br>datum (yd\u00b3/ft)", 2}},
    {{"deposited_cy_per_ft", ColumnKind::Real, "yd3 ft-1", "volume deposited, at any depth"},
     [](R r, long) { return real(r.figures.deposited_cy_per_ft); }, true,
     {Style::Number, "deposit", "Deposited<br>(yd\u00b3/ft)", 2}},
    {{"balance_residual_cy_per_ft", ColumnKind::Real, "yd3 ft-1",
      "eroded above and below the datum less deposited: sand the profile lost"},
     [](R r, long) { return real(r.figures.residual_cy_per_ft); }, false,
     {Style::Residual, "residual", "Residual<br>(yd\u00b3/ft)", 2}},
    {{"erosion_limit_ft", ColumnKind::Real, "ft", "landward limit of erosion from the monument"},
     [](R r, long) { return real_if(r.figures.limit.found, r.figures.limit.x_ft); }, true,
     {Style::Number, "limit", "Erosion limit<br>(ft from monument)", 1}},
    {{"erosion_limit_elevation_ft", ColumnKind::Real, "ft", "elevation of the landward limit of erosion"},
     [](R r, long) { return real_if(r.figures.limit.found, r.figures.limit.z_ft); }, true},
    {{"plus8_retreat_landward_ft", ColumnKind::Real, "ft", "landward retreat of the +8 ft contour"},
     [](R r, long) { return retreat(r.figures.plus8); }, true,
     {Style::Retreat, "r8", "+8 ft contour<br>retreat (ft)", 1}},
    {{"crest_retreat_landward_ft", ColumnKind::Real, "ft", "landward retreat of the crest contour"},
     [](R r, long) { return retreat(r.figures.crest); }, true},
    {{"msl_retreat_landward_ft", ColumnKind::Real, "ft", "landward retreat of the datum contour"},
     [](R r, long) { return retreat(r.figures.msl); }, true,
     {Style::Retreat, "rmsl", "MSL contour<br>retreat (ft)", 1}},
    {{"top_contour", ColumnKind::Integer, "", "highest contour still standing, 1 at the crest"},
     [](R r, long) { return integer(r.ITOP); }},
    {{"top_elevation_ft", ColumnKind::Real, "ft", "elevation of the highest contour still standing"},
     [](R r, long) {
       // ITOP can lie outside the grid's contours, for example at NELM + 1, and then there is no
       // elevation to give. The test is repeated inside the call because arguments are evaluated
       // before real_if runs, and contour_elevation must not be asked for a contour outside the
       // range.
       const bool standing = r.ITOP >= 1 && r.ITOP <= r.grid.NELM;
       return real_if(standing, standing ? contour_elevation(r.grid, r.ITOP) : 0.0f);
     }},
    {{"msl_pre_storm_ft", ColumnKind::Real, "ft", "datum contour before the storm, from the monument"},
     [](R r, long) {
       // A contour number of 0 means the grid has no datum contour. XPRE counts from 1, so the
       // lookup is skipped in that case, not merely its result discarded.
       const int msl = datum_contour(r.grid);
       return real_if(msl != 0, msl != 0 ? r.grid.XPRE(msl) : 0.0f);
     }},
    {{"msl_post_storm_ft", ColumnKind::Real, "ft", "datum contour after the storm, from the monument"},
     [](R r, long) {
       const int msl = datum_contour(r.grid);
       // Contours are numbered from the crest down, so those before ITOP no longer stand. With the
       // datum at contour 10 and ITOP at 11 the cell has no value, although the contour had a
       // position before the storm and msl_pre_storm_ft still shows it.
       return real_if(msl != 0 && msl >= r.ITOP, msl != 0 ? r.grid.XA(msl) : 0.0f);
     }},
    {{"survey_start_ft", ColumnKind::Real, "ft", "landward end of the survey from the monument"},
     [](R r, long) { return real_if(std::isfinite(r.figures.survey_start_ft), r.figures.survey_start_ft); }},
    {{"survey_low_ft", ColumnKind::Real, "ft", "deepest surveyed elevation"},
     [](R r, long) { return real_if(std::isfinite(r.figures.survey_low_ft), r.figures.survey_low_ft); }},
};

// The column that follows a flag's own: how far the flag goes.
const ProfileColumn kCutThroughDepth{
    {"cut_through_down_to_ft", ColumnKind::Real, "ft", "lowest elevation cut through"},
    [](R r, long) { return real_if(cut(r), r.figures.flags.cut_through_down_to_ft); }, true};

// The last column, after the flags.
const ProfileColumn kPlacement{{"placement", ColumnKind::Text, "", "equilibrium placement of the run"},
                               [](R r, long) { return text(placement_name(r.placement)); }};

}  // namespace

const std::vector<ProfileColumn>& profile_columns() {
  // Built on the first call and kept for the rest of the run, so references to the list and its
  // columns stay valid. Initialization of a local static is thread-safe, and the list is const
  // afterwards.
  static const std::vector<ProfileColumn> columns = [] {
    std::vector<ProfileColumn> c(std::begin(kFigureColumns), std::end(kFigureColumns));
    for (const FlagKind& f : kFlagKinds) {
      // Passing data() drops the length, which works because the table's column names and meanings
      // are whole string literals ending in a zero; a view of part of a string would run on past
      // its end. The value function is null, since of() answers from the flag.
      ProfileColumn flag{{f.column.data(), ColumnKind::Flag, "", f.meaning.data()}, nullptr, f.on_map};
      // The loop variable is a reference, so this is the address of the row in kFlagKinds itself,
      // which lives as long as the program. Looping by value would leave the pointer dangling.
      flag.flag = &f;
      c.push_back(flag);
      // Tied to the flag by name: if the column in kFlagKinds were renamed without this string,
      // the depth column would disappear with no error.
      if (f.column == "cut_through") c.push_back(kCutThroughDepth);
    }
    c.push_back(kPlacement);
    return c;
  }();
  return columns;
}

// Read columns through this function: calling value directly on a flag column would call a null
// pointer. The flag test comes first for that reason, and gives 1 or 0. The number is the
// profile's place in the survey, which the result does not supply here, so the caller passes it
// along; a flag column ignores it.
Cell ProfileColumn::of(const ProfileResult& r, long number) const {
  return flag != nullptr ? integer(flag->carried(r.figures.flags) ? 1 : 0) : value(r, number);
}

}  // namespace dune
