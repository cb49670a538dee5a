/*
 * Solves the fit in closed form: with the exponent fixed, ln A is the mean of ln(depth) minus two
 * thirds of ln(distance) over the contours used.
 */
#include "profile/dean_fit.h"

#include <cmath>

namespace dune {

float fit_dean_A(const WorkingGrid& g, int N, float A_file) {
  constexpr float kTwoThirds = 0.6666667f;
  double sum_depth_logs = 0.0;
  double sum_distance_logs = 0.0;
  int NFIT = 0;
  float XS = 0.0f;
  for (int I = 1; I <= N; ++I) {
    // The datum contour's -0.0 is not below zero, so it passes.
    if (g.HA(I) < 0.0f) continue;  // above the datum
    if (XS == 0.0f) {
      XS = g.XA(I);  // the shoreline: contributes no point
      continue;
    }
    sum_distance_logs += static_cast<float>(std::log(static_cast<double>(g.XA(I)) - XS));
    sum_depth_logs += static_cast<float>(std::log(static_cast<double>(g.HA(I))));
    ++NFIT;
  }
  if (NFIT == 0) return A_file;
  return static_cast<float>(
      std::exp((sum_depth_logs - kTwoThirds * sum_distance_logs) / NFIT));
}

}  // namespace dune
