/*
 * Chooses a round step for an axis, shrinks it until at least three ticks fit, and lists its
 * multiples within the interval.
 */
#include "extras/axis.h"

#include <cmath>

namespace dune {
namespace {

// The step of 1, 2 or 5 times a power of ten nearest above `raw`.
double nice_step(double raw) {
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 5.0}) {
    // The tolerance keeps rounding from pushing an exact fit up to the next step.
    if (f * mag >= raw * (1 - 1e-9)) return f * mag;
  }
  return 10 * mag;
}

// The 1-2-5 step below `step`.
double smaller_step(double step) {
  const double mag = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double f = step / mag;
  return f > 4 ? 2 * mag : f > 1.5 ? mag : 0.5 * mag;
}

}  // namespace

std::vector<double> ticks(double lo, double hi, int target, int& decimals) {
  decimals = 0;
  if (!(lo < hi) || !std::isfinite(hi - lo) || target < 1) return {};
  double step = nice_step((hi - lo) / target);
  const auto count = [&](double st) { return std::floor(hi / st) - std::ceil(lo / st) + 1; };
  // For 1 to 9 with target 2, the raw step 4 becomes 5, which fits one tick; step 2 then gives 2,
  // 4, 6, 8.
  for (int i = 0; i < 60 && count(step) < 3; ++i) step = smaller_step(step);
  decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  std::vector<double> t;
  // Multiplying a whole k avoids the error that repeated adding would build up.
  for (double k = std::ceil(lo / step); k * step <= hi + 1e-9 * step && t.size() < 100; k += 1) {
    t.push_back(k * step);
  }
  return t;
}

}  // namespace dune
