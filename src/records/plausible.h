// What sandy beaches and their storms have: the bounds beyond which a value
// is more likely a mistake (another unit, a digit out of place) than a
// beach. Each is wide enough that no surveyed county meets it; doc/warnings.md
// gives the source of each.
#pragma once

namespace dune::plausible {

// Dean's A, ft^(1/3), of the sand a profile is made of: about 0.06 for very
// fine sand (0.06 mm) to 0.5 for fine gravel.
inline constexpr float kLeastA = 0.03f;
inline constexpr float kMostA = 0.6f;
// The depth a profile reaches below the datum against its distance from
// the shoreline, as Dean's A: a profile flatter than this is silt, not sand.
inline constexpr float kFlattestProfileA = 0.05f;
// Beach-face slopes (rise over run): 1:200 on the finest sand, 1:2 on gravel.
inline constexpr float kFlattestBeachFace = 0.005f;
inline constexpr float kSteepestBeachFace = 0.5f;
// The height at which storm waves break on a beach, ft.
inline constexpr float kHighestBreaker = 40.0f;
// The factors in use scale a contour's erosion by 1 to 2; one of 20 or more is
// a percentage.
inline constexpr float kLargestErosionFactor = 20.0f;
// A 100-year storm tide, ft above mean sea level: above mean high water,
// below the highest surge on record (8.5 m).
inline constexpr float kLowestStormTide = 1.0f;
inline constexpr float kHighestStormTide = 30.0f;
// How long a storm's high water lasts, h: a hurricane's a day, the longest
// northeasters five days.
inline constexpr float kLongestStorm = 120.0f;
// And at least: a storm tide rises and falls over a quarter of a tidal
// cycle (12.4 h) or more.
inline constexpr float kShortestStorm = 3.0f;
// A surveyed point, ft above the datum: above the dunes a storm reaches.
inline constexpr float kHighestPoint = 60.0f;
// A point that stands out from both of its neighbours by more than this, ft.
inline constexpr float kSpike = 20.0f;
// A profile whose offshore elevation stands out from both of its neighbours,
// which agree with each other, by more than this, ft, where it is compared.
inline constexpr float kShift = 8.0f;
inline constexpr float kNeighboursAgree = 4.0f;
inline constexpr float kShiftCompared = 1500.0f;  // ft seaward of the monument
// A survey in metres: every profile spans less than this, ft, and its
// points lie within this of the datum, ft.
inline constexpr float kMetricExtent = 1500.0f;
inline constexpr float kMetricRelief = 12.0f;

inline constexpr float kFeetPerMetre = 3.2808f;

}  // namespace dune::plausible
