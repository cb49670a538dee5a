#include "results/profile_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "results/numbers.h"

namespace dune {
namespace {

constexpr float kNoLandwardFace = -1000.0f;
constexpr double kCubicYard = 27.0;  // cubic feet

int last_contour(const WorkingGrid& g) { return std::min(g.NELM, WorkingGrid::kContours); }

double elevation(const WorkingGrid& g, int J) { return -static_cast<double>(g.HA(J)); }

// The landward end of the initial profile: where a contour without a
// landward face ends.
double initial_start(const WorkingGrid& g) {
  double x = std::numeric_limits<double>::infinity();
  for (int I = 1; I <= std::min(g.NINIT, WorkingGrid::kEntries); ++I) {
    if (std::isfinite(g.XINIT(I))) x = std::min(x, static_cast<double>(g.XINIT(I)));
  }
  return x;
}

// The landward edge of a cut-through contour's lost width.
double landward_edge(const WorkingGrid& g, int J, double start) {
  return J <= g.NDUNE && g.XLAND(J) > kNoLandwardFace ? static_cast<double>(g.XLAND(J)) : start;
}

ErosionLimit erosion_limit(const WorkingGrid& g, int ITOP) {
  const double start = initial_start(g);
  ErosionLimit limit;
  const auto consider = [&](double x, int J) {
    // -1000 ft marks a contour without a landward face: no place on the profile.
    if (!std::isfinite(x) || !(x > kNoLandwardFace) || (limit.found && x >= limit.x_ft)) return;
    limit = ErosionLimit{true, x, elevation(g, J), J};
  };
  for (int J = 1; J <= last_contour(g); ++J) {
    if (J < ITOP) {
      consider(landward_edge(g, J, start), J);
    } else if (g.XA(J) < g.XPRE(J)) {
      consider(g.XA(J), J);
    }
  }
  return limit;
}

// Areas between the profiles, contour by contour: the erosion above and
// below the datum (a cut-through contour's whole width), the deposit at any
// depth, and the residual they leave.
void areas(const WorkingGrid& g, int ITOP, ProfileFigures& f) {
  const double start = initial_start(g);
  double eroded = 0.0, eroded_below = 0.0, deposited = 0.0;
  for (int J = 1; J <= last_contour(g); ++J) {
    const bool above_datum = g.HA(J) <= 0.0f;
    double width = 0.0;
    if (J < ITOP) {
      width = static_cast<double>(g.XPRE(J)) - landward_edge(g, J, start);
    } else {
      width = static_cast<double>(g.XPRE(J)) - g.XA(J);
    }
    if (!std::isfinite(width)) continue;
    if (width > 0.0) (above_datum ? eroded : eroded_below) += width;
    if (width < 0.0 && J >= ITOP) deposited -= width;
  }
  f.gross_eroded_cy_per_ft = eroded / kCubicYard;
  f.eroded_below_cy_per_ft = eroded_below / kCubicYard;
  f.deposited_cy_per_ft = deposited / kCubicYard;
  f.residual_cy_per_ft = (eroded + eroded_below - deposited) / kCubicYard;
}

void survey_extent(const SurveyedProfile& p, ProfileFigures& f) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double start = kInf, low = kInf, high = -kInf;
  for (int I = 1; I <= std::clamp(p.header.NPA, 0, SurveyedProfile::kPoints); ++I) {
    if (std::isfinite(p.XIN(I))) start = std::min(start, static_cast<double>(p.XIN(I)));
    if (std::isfinite(p.HIN(I))) {
      low = std::min(low, static_cast<double>(p.HIN(I)));
      high = std::max(high, static_cast<double>(p.HIN(I)));
    }
  }
  f.survey_start_ft = start;
  f.survey_low_ft = low;
  f.crest_ft = high;
}

// Whether any contour still standing moved.
bool any_moved(const WorkingGrid& g, int ITOP) {
  for (int J = std::max(ITOP, 1); J <= last_contour(g); ++J) {
    if (std::isfinite(g.XA(J)) && g.XA(J) != g.XPRE(J)) return true;
  }
  return false;
}

ProfileFlags flags_of(const ProfileFigures& f, const WorkingGrid& g, const StormSeries& series,
                      double VOLE, int ITOP) {
  ProfileFlags flags;
  // A profile without a surveyed point has no crest and no depth to speak of.
  flags.overtopped = std::isfinite(f.crest_ft) && series.WTL > f.crest_ft;
  flags.cut_through_down_to = std::clamp(ITOP - 1, 0, last_contour(g));
  if (flags.cut_through_down_to > 0) {
    flags.cut_through_down_to_ft = elevation(g, flags.cut_through_down_to);
  }
  flags.erosion_at_survey_end =
      f.limit.found && f.limit.x_ft - f.survey_start_ft <= kSurveyEndMargin;
  flags.shallow_survey = std::isfinite(f.survey_low_ft) && f.survey_low_ft > kSurveyDepthFt;
  flags.no_storm = series.NT == 0 || !(series.WTL > 0.0);
  flags.moved_without_storm = flags.no_storm && any_moved(g, ITOP);
  flags.no_storm_step = series.NT == 0;
  flags.volume_invalid = !(VOLE >= 0.0);
  return flags;
}

}  // namespace

double landward_face_ft(const WorkingGrid& g, int J, int ITOP) {
  if (J < ITOP) return landward_edge(g, J, initial_start(g));
  if (J <= g.NDUNE && g.XLAND(J) > kNoLandwardFace) return g.XLAND(J);
  return std::numeric_limits<double>::quiet_NaN();
}

Retreat retreat_at(const WorkingGrid& g, int ITOP, float elevation) {
  for (int J = 1; J <= last_contour(g); ++J) {
    if (g.HA(J) != -elevation) continue;
    if (J < ITOP) return Retreat{Retreat::Kind::CutThrough, 0.0};
    return Retreat{Retreat::Kind::Moved, static_cast<double>(g.XPRE(J)) - g.XA(J)};
  }
  return Retreat{};
}

ProfileFigures profile_figures(const SurveyedProfile& survey, const WorkingGrid& g,
                               const StormSeries& series, double VOLE, int ITOP) {
  ProfileFigures f;
  survey_extent(survey, f);
  f.limit = erosion_limit(g, ITOP);
  areas(g, ITOP, f);
  f.plus8 = retreat_at(g, ITOP, 8.0f);
  if (last_contour(g) >= 1) f.crest = retreat_at(g, ITOP, -g.HA(1));
  f.msl = retreat_at(g, ITOP, 0.0f);
  f.flags = flags_of(f, g, series, VOLE, ITOP);
  return f;
}

std::string movement_text(double landward_ft) {
  if (landward_ft > 0.0) return "retreated " + fixed(landward_ft, 1) + " ft";
  if (landward_ft < 0.0) return "advanced " + fixed(-landward_ft, 1) + " ft seaward";
  return "did not move";
}

std::string balance_text(const ProfileFigures& f) {
  return "eroded above the datum " + fixed(f.gross_eroded_cy_per_ft, 2) + " + below it " +
         fixed(f.eroded_below_cy_per_ft, 2) + " \u2212 deposited " +
         fixed(f.deposited_cy_per_ft, 2) + " = residual " +
         fixed(f.residual_cy_per_ft, 2, "\u2212");
}

// The model's balance step scales the deposit to the erosion it measures:
// the displacement of every contour from the crest down to the first one
// that advanced. What it measures and what the profiles show part in three
// ways, each a residual here.
std::string residual_reason(const ProfileFigures& f) {
  const double r = f.residual_cy_per_ft;
  if (!std::isfinite(r)) return "no balance: an area is not a number";
  if (std::abs(r) < kResidualTolerance) return "";
  if (r < 0.0 && f.flags.cut_through_down_to > 0) {
    return "more laid down than eroded: the balance counts the travel of the contours cut "
           "through behind the dune as eroded sand";
  }
  if (r > 0.0 && f.deposited_cy_per_ft == 0.0) {
    return "nothing laid down: no contour advanced, so the balance had no deposit to scale";
  }
  if (r > 0.0) {
    return "sand not laid down again: the erosion below the first contour that advanced is "
           "not balanced";
  }
  return "more laid down than eroded";
}

bool has_severe_flags(const ProfileFigures& f) { return f.flags.erosion_at_survey_end; }

std::vector<std::string> severe_flag_texts(const ProfileFigures& f) {
  std::vector<std::string> texts;
  if (f.flags.erosion_at_survey_end) {
    // Landward of the first surveyed point the eroded profile leaves a survey that is not there.
    const double gap = f.limit.x_ft - f.survey_start_ft;
    const std::string where = gap > 0.0 ? "reaches " + fixed(gap, 1) + " ft from the landward end of the survey"
                                        : "reaches past the landward end of the survey, " + fixed(-gap, 1) +
                                              " ft landward of its first point";
    texts.push_back("the erosion " + where + ": the survey, not the storm, may limit the result");
  }
  return texts;
}

}  // namespace dune
