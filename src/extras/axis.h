// Axis ticks for the plots and the page's chart: round values of 1, 2 or 5
// times a power of ten.
#pragma once

#include <vector>

namespace dune {

// Tick values of 1-2-5 steps within [lo, hi]: about `target` of them, and
// never fewer than three; `decimals` is set to the decimals they need.
// None when the interval is empty or not finite.
std::vector<double> ticks(double lo, double hi, int target, int& decimals);

}  // namespace dune
