// What a reviewer asks of a profile's result first, worked out once from
// the run's own values and shown the same way by the tables, the plots, the
// page and --summary: where the erosion stops landward, how much sand left
// the beach above the datum and how much was laid down, how far the +8 ft
// contour, the crest and the datum contour retreated, and the flags that say
// a result needs a second look.
//
// The working grid's contours are one foot apart and each stands for a slice
// of profile one foot thick, so a width summed over contours is an area in
// square feet per foot of shoreline; a contour cut through (above the
// highest one standing) has lost its whole width, from its landward to its
// seaward face. Every retreat counts landward positive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "profile/grid.h"
#include "profile/storm_setup.h"
#include "records/survey.h"

namespace dune {

// The landward limit of erosion: the most landward point where the eroded
// profile leaves the initial one, to the contour. For a contour still
// standing that is its post-storm position; for a contour cut through, its
// landward face (the landward end of the initial profile when it has none).
struct ErosionLimit {
  bool found = false;  // false: no contour receded and none was cut through
  double x_ft = 0.0;   // distance from the monument
  double z_ft = 0.0;   // elevation above the datum
  int contour = 0;     // the contour it lies on
};

// The retreat of one contour between the initial and the eroded profile.
struct Retreat {
  enum class Kind {
    None,        // the profile has no contour at that elevation
    CutThrough,  // the dune is gone at that elevation: no position after the storm
    Moved,       // it stands: landward_ft = pre-storm minus post-storm position
  } kind = Kind::None;
  double landward_ft = 0.0;  // negative when the contour advanced seaward
};

struct ProfileFlags {
  bool overtopped = false;     // peak storm tide above the highest surveyed point
  int cut_through_down_to = 0; // lowest contour cut through (contours 1 to it are gone); 0: none
  double cut_through_down_to_ft = 0.0;  // its elevation
  bool erosion_at_survey_end = false;  // the erosion limit lies within kSurveyEndMargin ft of
                                       // the landward end of the survey
  bool shallow_survey = false;  // the survey's deepest point lies above -20 ft
  bool no_storm = false;        // no storm step or no storm tide for the range
  bool moved_without_storm = false;  // no storm, yet contours moved: the slope relaxation
                                     // after the storm moves a submerged slope steeper than
                                     // its limit whatever the water did, and a range with
                                     // storm steps but no storm tide has its steps run at
                                     // the datum's level
  bool no_storm_step = false;   // the range has no storm step at all (no group, no hydrograph)
  bool volume_invalid = false;  // the eroded volume is NaN or negative
};

struct ProfileFigures {
  double crest_ft = 0.0;         // highest surveyed point, ft above the datum
  double survey_start_ft = 0.0;  // landward end of the survey, ft from the monument
  double survey_low_ft = 0.0;    // deepest surveyed elevation
  ErosionLimit limit;
  // The sand balance between the initial and the eroded profile, cubic
  // yards per foot: where sand left, above the datum and below it, where it
  // was laid down, and what the two leave over.
  double gross_eroded_cy_per_ft = 0.0;  // eroded above the datum (at or above it)
  double eroded_below_cy_per_ft = 0.0;  // eroded below the datum
  double deposited_cy_per_ft = 0.0;     // laid down, at any depth
  double residual_cy_per_ft = 0.0;      // eroded above + below - deposited: > 0 sand the
                                        // profile lost, < 0 sand laid down that no contour lost
  Retreat plus8, crest, msl;            // +8 ft contour, crest contour (contour 1), datum contour
  ProfileFlags flags;
};

// How close to the landward end of its survey an erosion limit counts as
// reaching it: the storm may have eroded beyond what was surveyed.
constexpr double kSurveyEndMargin = 5.0;
// A survey that stops above this elevation leaves the offshore part of the
// profile, where the eroded sand goes, to the smoothing.
constexpr double kSurveyDepthFt = -20.0;

ProfileFigures profile_figures(const SurveyedProfile& survey, const WorkingGrid& g,
                               const StormSeries& series, double VOLE, int ITOP);

// Where contour J's width begins landward before the storm, ft from the
// monument: its landward face on the dune's landward slope; for a contour
// cut through (J < ITOP) that has none, the landward end of the initial
// profile, from which the sand balance counts its lost width. NaN for a
// standing contour without a landward face.
double landward_face_ft(const WorkingGrid& g, int J, int ITOP);

// The retreat of the contour at `elevation` ft.
Retreat retreat_at(const WorkingGrid& g, int ITOP, float elevation);

// The no-storm flag's text when contours moved all the same: without a
// storm step only the slope relaxation can move them; a range whose storm
// tide is 0 (no SURGE value) still has its storm steps, run at that level,
// and the waves reshape the profile there.
constexpr std::string_view kMovedWithoutStorm =
    "no storm, yet the model moves contours: the relaxation of the submerged slope";
constexpr std::string_view kMovedWithoutStormTide =
    "no storm tide, yet the model moves contours: its storm steps still run, at 0 ft or below";

// How a contour moved, as a person reads it: "retreated 118.8 ft",
// "advanced 112.8 ft seaward", "did not move"; never a negative retreat.
std::string movement_text(double landward_ft);

// The sand balance in a line, yd³/ft: "eroded above the datum 32.96 +
// below it 0.00 − deposited 51.97 = residual −19.01", and why a residual
// is left ("" when there is none to speak of).
std::string balance_text(const ProfileFigures& f);
std::string residual_reason(const ProfileFigures& f);
// A residual smaller than this, yd³/ft, is the rounding of the areas.
constexpr double kResidualTolerance = 0.005;

// The flags that also end in a run warning, each as the text of its
// warning: a result the survey may limit. (A volume that is not a volume, a
// range without a storm are warned about by the run with their causes.)
std::vector<std::string> severe_flag_texts(const ProfileFigures& f);
// Whether there is any: severe_flag_texts(f) is not empty.
bool has_severe_flags(const ProfileFigures& f);

}  // namespace dune
