/*
 * Sums straight monument-to-monument distances in range order into slots kept in survey order, and
 * separately marks the gaps between ascending positions that are wide against their median.
 */
#include "extras/alongshore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dune {

std::vector<double> alongshore_ft(const MapSites& sites) {
  std::vector<double> at(sites.profiles.size(), std::numeric_limits<double>::quiet_NaN());
  if (!(sites.units_per_foot > 0.0)) return at;
  const MapProfile* last = nullptr;
  double distance = 0.0;
  for (const MapProfile* p : in_range_order(sites)) {
    // A profile without a monument keeps its NaN, and the next distance is measured from the last
    // placed one.
    if (!p->monument) continue;
    if (last != nullptr) {
      distance += std::hypot(p->monument->easting - last->monument->easting,
                             p->monument->northing - last->monument->northing) /
                  sites.units_per_foot;
    }
    at[static_cast<std::size_t>(p - sites.profiles.data())] = distance;
    last = p;
  }
  return at;
}

std::vector<bool> breaks_before(const std::vector<double>& ascending) {
  std::vector<bool> breaks(ascending.size(), false);
  if (ascending.size() < 3) return breaks;
  std::vector<double> gaps;
  for (std::size_t i = 1; i < ascending.size(); ++i) gaps.push_back(ascending[i] - ascending[i - 1]);
  // A copy, because finding the median reorders it while the loop below needs the gaps in place.
  // For an even number the upper middle one is taken: gaps 2 and 5 give 5.
  std::vector<double> sorted = gaps;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double median = sorted[sorted.size() / 2];
  for (std::size_t i = 1; i < ascending.size(); ++i) {
    breaks[i] = median > 0.0 && gaps[i - 1] > kUsualSpacings * median;
  }
  return breaks;
}

}  // namespace dune
