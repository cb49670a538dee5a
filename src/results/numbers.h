// The numbers of a run as its tables, plots, page and messages write them.
#pragma once

#include <string>
#include <string_view>

namespace dune {

// A value of the run (a single-precision value, or a double formed from
// them) as the shortest decimal that reads back to its single-precision
// value: all it carries and no more ("0.1", "123456.79", "1e-07"; a
// negative zero written "0"; "inf", "-inf", "nan").
std::string shortest_single(double v);

// A double as given (a monument's easting in a message): the shortest
// decimal that reads back to it ("704512.375", "1e+30").
std::string shortest_double(double v);

// `v` with `decimals` decimals ("-0.0" written "0.0"), with a true minus
// sign when `minus` is given; "NaN", "inf", "-inf" for those.
std::string fixed(double v, int decimals, std::string_view minus = "-");

// Elevations and levels as an engineer writes them: "+10.2", "0.0", "-3.0".
std::string signed_fixed(double v, int decimals);

}  // namespace dune
