// Text for the SVG plots and the HTML page: escaped, valid UTF-8, numbers
// written the way the report writes them (results/numbers.h).
#pragma once

#include <string>
#include <string_view>

#include "results/numbers.h"  // the numbers of the text

namespace dune {

// `bytes` as XML or HTML text or attribute value: & < > " ' escaped; valid
// UTF-8 passes through, any other byte above 127 is taken as Latin-1 and
// control characters become U+FFFD, so the document stays well-formed
// whatever the survey file held.
std::string escaped(std::string_view bytes);

// A JSON string: quotes, backslashes and control characters escaped, a byte
// that is not UTF-8 read as Latin-1 (0xE9 as "é", as the tables and the
// page read it; one of 0x80 to 0x9F, a control there, escaped).
std::string json_string(std::string_view text);

}  // namespace dune
