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

}  // namespace dune
