// Where each profile's monument stands and which way its profile line runs:
// easting and northing in the units of the map's coordinate system, and the
// azimuth of the line, degrees clockwise from grid north.
//
// Either monuments.csv beside the inputs, one row per range:
//
//   range,easting,northing,azimuth
//   R-1,704512.375,1183420.25,98.5
//
// (a header row naming the four columns, in any order, other columns
// ignored; fields may be quoted), or the three real fields of each
// profile's first header line, read as easting, northing and azimuth.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/diagnostics.h"
#include "records/input_digest.h"
#include "records/survey.h"

namespace dune {

struct Monument {
  double easting = 0.0;
  double northing = 0.0;
  double azimuth_deg = 0.0;  // of the profile line, seaward, clockwise from grid north
};

// The rows of monuments.csv by range name (trailing blanks removed).
struct MonumentTable {
  std::map<std::string, Monument, std::less<>> by_range;
  std::map<std::string, long, std::less<>> line_of;  // the line each range is given on
  bool read = false;  // false: the file could not be opened (warned about)

  // The row of a profile's range, as its header gives it (leading blanks
  // aside); by_range.end() where no row gives it.
  auto row_of(std::string_view range) const -> decltype(by_range)::const_iterator;
};

// Reads monuments.csv at `path` (named `name` in messages); each row that
// cannot be used is a warning on its line, and so is a file that is not
// there or cannot be opened. A FIFO, a device or a folder in its place,
// and a line longer than any row can be, are errors (Error is thrown).
// With `digests`, the file's digest as read is added to them.
MonumentTable read_monuments(const std::string& path, const std::string& name,
                             Diagnostics& diagnostics, std::vector<InputDigest>* digests = nullptr);

// The monument held in the three real fields of header line 1, or the
// reason it cannot be one.
struct HeaderMonument {
  std::optional<Monument> monument;
  std::string why_not;
};
HeaderMonument header_monument(const ProfileHeader& h);

// Why the numbers cannot be a monument ("" when they can): an easting or
// northing that is not finite, both at 0 (no position given), an azimuth
// outside 0 to 360 degrees.
std::string monument_problem(double easting, double northing, double azimuth_deg);

}  // namespace dune
