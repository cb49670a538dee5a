// Text for the SVG plots and the HTML page: escaped, valid UTF-8, numbers
// written the way the report writes them.
#pragma once

#include <string>
#include <string_view>

namespace dune {

// `bytes` as XML or HTML text or attribute value: & < > " ' escaped; valid
// UTF-8 passes through, any other byte above 127 is taken as Latin-1 and
// control characters become U+FFFD, so the document stays well-formed
// whatever the survey file held.
std::string escaped(std::string_view bytes);

// A JSON string: quotes, backslashes and control characters escaped, bytes
// that are not UTF-8 replaced by U+FFFD.
std::string json_string(std::string_view text);

// A value of the run (a single-precision value, or a double formed from
// them) as the shortest decimal that reads back to its single-precision
// value: all it carries and no more ("0.1", "123456.79", "1e-07"; a
// negative zero written "0"; "inf", "-inf", "nan").
std::string shortest_single(double v);

// `v` with `decimals` decimals ("-0.0" written "0.0"), with a true minus
// sign when `minus` is given; "NaN", "inf", "-inf" for those.
std::string fixed(double v, int decimals, std::string_view minus = "-");

// Elevations and levels as an engineer writes them: "+10.2", "0.0", "-3.0".
std::string signed_fixed(double v, int decimals);

}  // namespace dune
