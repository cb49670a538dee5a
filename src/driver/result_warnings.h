// Warnings about results a run has made but that cannot be trusted: a
// profile's eroded volume that is not a number or below zero, a county
// total that is not a number, a survey without a profile.
#pragma once

#include <string>
#include <vector>

#include "driver/county_source.h"
#include "driver/scenario.h"
#include "results/profile_figures.h"
#include "records/diagnostics.h"
#include "records/survey.h"
#include "storm/placement.h"

namespace dune {

// Follows the run's results from profile to profile and warns about them
// in the survey's file, at the first header line of the profile concerned.
class ResultWarnings {
 public:
  // The warnings name the survey and the place of a profile as `source` does.
  ResultWarnings(Diagnostics& diagnostics, const CountySource& source)
      : diagnostics_(diagnostics), source_(source) {}

  // The eroded volume VOLE of profile `p`; `notes` say what its reading noticed.
  void volume(const SurveyedProfile& p, const ProfileNotes& notes, double VOLE);
  // The flags of profile `p` that make its result one to look at twice.
  // Not when its survey has been warned about: the flags follow from that.
  void flags(const SurveyedProfile& p, const ProfileNotes& notes, const ProfileFigures& figures);
  // The end of the run: NPROF profiles, TOTVOL their total volume.
  void county(double NPROF, double TOTVOL);
  // The end of a scenario's run, once, under the scenario's words: a raised
  // storm tide under the legacy placement responds erratically to the
  // level; and the profiles whose results the survey limits, by name.
  void scenario(const Scenario& scenario, PlacementRule placement);

 private:
  Diagnostics& diagnostics_;
  const CountySource& source_;
  std::string first_nan_;  // the first profile whose volume is NaN, as "\"R-3\" (line 12)"
  long first_nan_line_ = 0;
  // The profiles whose results the survey limits: how many, and the first
  // kSurveyLimitedNamed names in survey order (memory stays flat with the county).
  static constexpr std::size_t kSurveyLimitedNamed = 10;
  long survey_limited_ = 0;
  std::vector<std::string> survey_limited_names_;
};

}  // namespace dune
