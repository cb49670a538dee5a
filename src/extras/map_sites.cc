/*
 * Reduces one profile's result to what a map needs and decides which of its points may carry a
 * line along the county. map_profile() leaves the monument unset; along() needs it, so it must be
 * filled in between the two. The point functions answer in feet along the profile or with nothing,
 * and a line breaks at nothing instead of running through a false point.
 */
#include "extras/map_sites.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "records/format.h"

namespace dune {
namespace {

// Contour `elevation`'s position before and after the storm.
ContourPositions positions(const WorkingGrid& g, int ITOP, float elevation) {
  for (int J = 1; J <= std::min(g.NELM, WorkingGrid::kContours); ++J) {
    // HA holds elevations with the sign reversed, so the +8 ft contour is the entry equal to -8.
    // The comparison is exact and the first match decides.
    if (g.HA(J) != -elevation) continue;
    ContourPositions c;
    if (std::isfinite(g.XPRE(J))) c.pre = g.XPRE(J);
    // An entry before ITOP gets no position after the storm, whatever XA holds there.
    if (J >= ITOP && std::isfinite(g.XA(J))) c.post = g.XA(J);
    return c;
  }
  return {};
}

// Minus infinity when no point is finite; the plan view tests for that before drawing to this end.
double survey_end(const SurveyedProfile& p) {
  double end = -std::numeric_limits<double>::infinity();
  for (int I = 1; I <= std::clamp(p.header.NPA, 0, SurveyedProfile::kPoints); ++I) {
    if (std::isfinite(p.XIN(I))) end = std::max(end, static_cast<double>(p.XIN(I)));
  }
  return end;
}

}  // namespace

MapProfile map_profile(const ProfileResult& r, long number, std::string plot) {
  MapProfile p;
  p.number = number;
  p.range = std::string(without_trailing_blanks(r.survey.header.RNG));
  p.IRNG = r.series.IRNG;
  p.plot = std::move(plot);
  p.line = r.survey.first_line;
  p.survey_start_ft = r.figures.survey_start_ft;
  p.survey_end_ft = survey_end(r.survey);
  p.plus8 = positions(r.grid, r.ITOP, 8.0f);
  p.msl = positions(r.grid, r.ITOP, 0.0f);
  p.A = r.A;
  p.WTL = r.series.WTL;
  p.VOLE = r.VOLE;
  p.figures = r.figures;
  return p;
}

PlanPoint along(const MapProfile& p, double x_ft, double units_per_foot) {
  // Azimuth runs clockwise from north, so the sine goes with easting: at 90 degrees, 100 ft adds
  // 100 × units_per_foot to the easting.
  const double azimuth = p.monument->azimuth_deg * std::numbers::pi / 180.0;
  const double d = x_ft * units_per_foot;
  return {p.monument->easting + d * std::sin(azimuth), p.monument->northing + d * std::cos(azimuth)};
}

bool limit_on_line(const MapProfile& p) {
  const ProfileFlags& f = p.figures.flags;
  return p.figures.limit.found && !f.erosion_at_survey_end && !f.no_storm && !f.volume_invalid;
}

std::optional<double> erosion_limit_point(const MapProfile& p) {
  if (!limit_on_line(p)) return std::nullopt;
  return p.figures.limit.x_ft;
}

std::optional<double> erosion_zone_point(const MapProfile& p) {
  // The negated less-than also refuses a limit that is NaN.
  if (!limit_on_line(p) || !p.msl.pre || !(p.figures.limit.x_ft < *p.msl.pre)) return std::nullopt;
  return p.figures.limit.x_ft;
}

namespace {

bool post_storm_on_line(const MapProfile& p) {
  return !p.figures.flags.no_storm && !p.figures.flags.volume_invalid;
}

}  // namespace

const ContourLine kContourLines[4] = {
    {8.0, "pre", [](const MapProfile& p) { return p.plus8.pre; }},
    {8.0, "post",
     [](const MapProfile& p) { return post_storm_on_line(p) ? p.plus8.post : std::nullopt; }},
    {0.0, "pre", [](const MapProfile& p) { return p.msl.pre; }},
    {0.0, "post",
     [](const MapProfile& p) { return post_storm_on_line(p) ? p.msl.post : std::nullopt; }},
};

// The pointers lead into sites.profiles and hold only while that vector is neither changed nor
// destroyed.
std::vector<const MapProfile*> in_range_order(const MapSites& sites) {
  std::vector<const MapProfile*> order;
  for (const MapProfile& p : sites.profiles) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(),
                   [](const MapProfile* a, const MapProfile* b) { return a->IRNG < b->IRNG; });
  return order;
}

}  // namespace dune
