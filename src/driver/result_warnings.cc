/*
 * Checks each profile's volume and flags as they come, and keeps just enough to sum them up at the
 * county's end. volume() remembers the first NaN profile for county(), and flags() counts the
 * survey-limited profiles for scenario(). The two closing methods therefore have to run after all
 * profiles have been through the first two.
 */
#include "driver/result_warnings.h"

#include <cmath>
#include <cstdio>

namespace dune {
namespace {

const RepeatedKind kVolume{"volume", "profiles whose eroded volume is NaN or below 0"};
const RepeatedKind kFlags{"survey-limit", "profiles whose results the survey may limit"};

}  // namespace

void ResultWarnings::volume(const SurveyedProfile& p, const ProfileNotes& notes, double VOLE) {
  // NaN compares false with everything, so VOLE < 0.0 alone would let it pass; a volume of exactly
  // 0 gives no warning.
  if (!std::isnan(VOLE) && !(VOLE < 0.0)) return;
  const std::string name(without_trailing_blanks(p.header.RNG));
  std::string text = "profile \"" + name + "\": the eroded volume is ";
  if (std::isnan(VOLE)) {
    text += "NaN";
    // The quotes and place make the string non-empty even for a blank name, so a later NaN profile
    // cannot replace the first.
    if (first_nan_.empty()) {
      first_nan_ = "\"" + name + "\" (" + source_.place(p.first_line) + ")";
      first_nan_line_ = p.first_line;
    }
  } else {
    char buf[64];
    // The text is rounded but the test is not: -0.004 is warned about and shown as "-0.00".
    std::snprintf(buf, sizeof buf, "%.2f cubic yards per foot, below 0", VOLE);
    text += buf;
  }
  text += notes.cause.empty() ? ": the profile's results cannot be used"
                              : ": the profile's results cannot be used; its survey: " + notes.cause;
  diagnostics_.warning(source_.survey_name(), p.first_line, kVolume, text);
}

void ResultWarnings::flags(const SurveyedProfile& p, const ProfileNotes& notes,
                           const ProfileFigures& figures) {
  // Counted ahead of the returns below, so that profiles with a survey warning are in the total
  // too. The count goes on after the names stop: the 13th such profile makes it 13 with 10 names
  // kept.
  if (figures.flags.erosion_at_survey_end && ++survey_limited_ <= static_cast<long>(kSurveyLimitedNamed)) {
    survey_limited_names_.emplace_back(without_trailing_blanks(p.header.RNG));
  }
  if (!notes.cause.empty()) return;  // the survey's own warning comes first
  // Most profiles of a long county are only counted: their texts are not made.
  if (!has_severe_flags(figures) || diagnostics_.counted(source_.survey_name(), kFlags)) return;
  const std::string profile = "profile \"" + std::string(without_trailing_blanks(p.header.RNG)) + "\": ";
  for (const std::string& text : severe_flag_texts(figures)) {
    diagnostics_.warning(source_.survey_name(), p.first_line, kFlags, profile + text);
  }
}

void ResultWarnings::county(double NPROF, double TOTVOL) {
  // A NaN total is explained by the first NaN profile, which volume() must have recorded by now.
  if (NPROF > 0.0 && std::isnan(TOTVOL)) {
    diagnostics_.warning(source_.survey_name(), first_nan_line_, "volume",
                         "the total volume of all profiles is NaN, from profile " + first_nan_ +
                             ": the county's totals cannot be used");
  }
}

void ResultWarnings::scenario(const Scenario& scenario, PlacementRule placement) {
  // Without a scenario the survey-limited profiles are not summed up either.
  if (scenario.empty()) return;
  const std::string words = scenario.description();
  if (scenario.storm_tide_offset != 0.0f && placement == PlacementRule::Legacy) {
    diagnostics_.warning(words, 0, "scenario-response",
                         "under the legacy placement a profile's volume responds erratically to "
                         "the storm tide (its step depends on where HSTAR falls between whole-foot "
                         "contours, so a higher level can erode less): compare scenarios with "
                         "--placement=conserving (doc/validation.md, the response to a higher "
                         "storm tide)");
  }
  if (survey_limited_ == 0) return;
  std::string names;
  for (const std::string& name : survey_limited_names_) names += (names.empty() ? "" : ", ") + name;
  // With 13 profiles limited and 10 names kept, more is 3 and the list ends in "and 3 more"; with
  // 10 or fewer it is 0 and the names stand alone.
  const long more = survey_limited_ - static_cast<long>(survey_limited_names_.size());
  if (more > 0) names += " and " + std::to_string(more) + " more (profiles.csv's erosion_at_survey_end)";
  diagnostics_.warning(words, 0, "survey-limit",
                       "the survey limits " + std::to_string(survey_limited_) +
                           (survey_limited_ == 1 ? " profile: " : " profiles: ") + names +
                           ": their erosion reaches the landward end of the survey, which bounds "
                           "their volumes, and these may fall as the level rises");
}

}  // namespace dune
