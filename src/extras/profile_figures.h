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
  bool volume_invalid = false;  // the eroded volume is NaN or negative
};

struct ProfileFigures {
  double crest_ft = 0.0;         // highest surveyed point, ft above the datum
  double survey_start_ft = 0.0;  // landward end of the survey, ft from the monument
  double survey_low_ft = 0.0;    // deepest surveyed elevation
  ErosionLimit limit;
  double gross_eroded_cy_per_ft = 0.0;  // between the profiles, above the datum, where sand left
  double deposited_cy_per_ft = 0.0;     // between the profiles, at any depth, where sand was laid down
  Retreat plus8, crest, msl;            // +8 ft contour, crest contour (contour 1), datum contour
  ProfileFlags flags;
};

// How many profiles carry each flag.
struct FlagCounts {
  long overtopped = 0, cut_through = 0, erosion_at_survey_end = 0, shallow_survey = 0,
       no_storm = 0, volume_invalid = 0;
  void add(const ProfileFlags& f);
};

// How close to the landward end of its survey an erosion limit counts as
// reaching it: the storm may have eroded beyond what was surveyed.
constexpr double kSurveyEndMargin = 5.0;
// A survey that stops above this elevation leaves the offshore part of the
// profile, where the eroded sand goes, to the smoothing.
constexpr double kSurveyDepthFt = -20.0;

ProfileFigures profile_figures(const SurveyedProfile& survey, const WorkingGrid& g,
                               const StormSeries& series, double VOLE, int ITOP);

// The retreat of the contour at `elevation` ft.
Retreat retreat_at(const WorkingGrid& g, int ITOP, float elevation);

// Each flag the profile carries, as a reader is told it on the plots and
// the page: its key ("overtopped", "cut-through", "survey-end",
// "shallow-survey", "no-storm", "invalid") and its text ("overtopped by
// 4.6 ft", "cut through down to +9 ft", ...).
struct FlagText {
  std::string_view key;
  std::string text;
  bool operator==(const FlagText&) const = default;
};
std::vector<FlagText> flag_texts(const ProfileFigures& f, double WTL);

// The flags that also end in a run warning, each as the text of its
// warning: a result the survey may limit. (A volume that is not a volume, a
// range without a storm are warned about by the run with their causes.)
std::vector<std::string> severe_flag_texts(const ProfileFigures& f);
// Whether there is any: severe_flag_texts(f) is not empty.
bool has_severe_flags(const ProfileFigures& f);

}  // namespace dune
