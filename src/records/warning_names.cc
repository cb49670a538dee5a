/*
 * Holds the fixed table of warning kinds and answers questions about it. Both lookups scan the
 * table for an exact name, one to give back the table's own spelling and the other to read the
 * advice flag. The table is constant, so calls may come in any order and do not affect each other.
 */
#include "records/warning_names.h"

#include <algorithm>

namespace dune {
namespace {

// Each row gives the name, its description and, where set, the advice flag; slow-response is the
// one row that sets it here. Names must stay unique, because a lookup stops at the first match and
// would never reach a second row of the same name. They must also not be empty, since an empty
// name is how known_warning_name() reports a failure.
constexpr WarningName kNames[] = {
    // What a line holds beside its fields, in every file.
    {"tab", "a TAB character in a line of fixed columns"},
    {"byte-order-mark", "a UTF-8 byte-order mark before the first column"},
    {"out-of-columns", "a blank field beside characters: a value out of its columns"},
    {"blanks-inside", "blanks inside a number"},
    {"between-fields", "characters between two fields, where nothing is read"},
    {"past-record", "characters past the end of a numeric record"},
    {"implied-decimals", "real fields without a decimal point, read with implied decimals"},
    // Values that make no physical sense, or are likely in another unit.
    {"parameter", "a coefficient that makes no physical sense (K, HBW or A at 0, XMD below 0, IAFIT)"},
    {"units", "a value that looks typed in another unit: metres, minutes, per cent, another datum"},
    {"implausible", "a value outside what beaches and storms have"},
    {"elevation", "a surveyed point far above any dune, or a jump no beach has"},
    {"shifted-profile", "a profile lying wholly above or below its neighbours"},
    // The tables of COUNTY.100 and efact5.dat.
    {"range-groups", "range-group bounds that do not increase"},
    {"count", "a count that disagrees with the lines that follow it"},
    {"hydrograph", "a hydrograph without an ordinate above 0"},
    {"slow-response", "K and DT moving a contour less than a tenth of the way per step (--check)", true},
    {"efact-key", "an erosion factor's contour elevation that is not a whole foot"},
    {"efact-value", "an erosion factor below 0"},
    // The survey.
    {"distance-order", "a profile's distances decreasing"},
    {"blank-points", "counted points left blank (a cut file)"},
    {"extra-points", "points beyond a profile's count"},
    {"points-beyond-count", "a coordinate line after a profile's counted points"},
    {"no-points", "a profile counting no points"},
    {"no-datum-contour", "a profile wholly above or below the datum"},
    {"range-name", "a range name whose range number is not the number it shows"},
    {"range-order", "a range name out of the order of its neighbours, as with two digits swapped"},
    {"no-group", "a range number outside every range group"},
    {"no-surge", "a range number without a SURGE value"},
    {"storm-tide", "a peak storm tide at or below 0, or far above any on record"},
    {"duplicate-range", "a range name used twice"},
    {"formula-name", "a range name a spreadsheet would take for a formula: the tables show it as text"},
    {"latin-1", "a range name or date that is not UTF-8: read as Latin-1 beside the eight files"},
    {"control-character", "a range name or date holding a control character: U+FFFD beside the eight files"},
    {"blank-header", "a blank line where a profile's header should stand"},
    {"survey-end", "the survey ending at a line that cannot be a header"},
    // The folder.
    {"finished-replacement", "the files of a run stopped among its renames, put in place by the next"},
    // The results.
    {"volume", "an eroded volume that is NaN or below 0"},
    {"survey-limit", "erosion reaching the end of the survey: the survey may limit the result"},
    {"scenario-response", "a raised storm tide under the legacy placement, whose response to the level is erratic"},
    // The extras.
    {"stale-extras", "tables, plots or a map beside the files made from other inputs"},
    {"no-monument", "a profile without a monument: not on the map"},
    {"not-placed", "a monument that cannot be transformed"},
    {"outside-area", "a monument outside the coordinate system's area of use"},
    {"monuments-file", "monuments.csv missing, empty, or a row that cannot be used"},
};

}  // namespace

// The span refers to the table itself, without a copy, and stays valid for the whole run. Its
// order is that of the rows above, so moving a row changes what a caller walking the span meets
// first.
std::span<const WarningName> warning_names() { return kNames; }

std::string_view known_warning_name(std::string_view name) {
  // The whole name must match, case included: "range" finds neither range-name nor range-order,
  // and "Tab" does not find tab.
  const auto at = std::find_if(std::begin(kNames), std::end(kNames),
                               [&](const WarningName& w) { return w.name == name; });
  // The result is taken from the table and not from the argument, so it can be kept after the
  // caller's text is gone. An unknown name gives an empty view.
  return at == std::end(kNames) ? std::string_view() : at->name;
}

// False has two meanings here: a known kind without the flag, or a name not in the table. A caller
// that must tell them apart has to ask known_warning_name() as well.
bool advice_kind(std::string_view name) {
  const auto at = std::find_if(std::begin(kNames), std::end(kNames),
                               [&](const WarningName& w) { return w.name == name; });
  // The end test has to stand first, as there is no row to read the flag from when nothing
  // matched.
  return at != std::end(kNames) && at->advice;
}

}  // namespace dune
