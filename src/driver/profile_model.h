// The model of one profile, in the order of the run: the working grid
// levelled from the survey, the A fit, the storm series, the storm, the
// erosion factor, the scarp and the balance, the volume. It works on a
// run's state (RunState): the tables read once, the profile, and what is
// carried from one profile to the next.
#pragma once

#include "driver/county_source.h"
#include "driver/profile_records.h"
#include "driver/run_options.h"
#include "profile/grid.h"
#include "profile/storm_setup.h"
#include "records/erosion_factors.h"
#include "records/parameters.h"
#include "records/survey.h"
#include "reports/report.h"
#include "storm/storm_state.h"

namespace dune {

// Everything a run holds: the tables read once, the profile being worked
// on, the state carried from profile to profile and the totals.
struct RunState {
  ErosionFactorTable factors;
  StormParameters par;
  float A = 0.0f;      // the Dean parameter in use: the file's, or the last fitted one
  float efact = 0.0f;  // the file's, then the factor of the last contour treated
  SurveyedProfile survey;
  WorkingGrid grid;
  StormSeries series;
  CarriedIndices carried;
  RunTotals totals;
};

// What the model is asked, and where it reports and times itself.
struct ModelContext {
  CountySource& in;            // a check's errors of a profile go to its diagnostics
  const RunOptions& options;   // the placement, the storm-tide offset
  Purpose purpose;
  Stopwatch& clock;
  PhaseTimes& times;
};

// The records of the profile of `s`, before its model: the profile number
// NPROF of the run (profiles before it), what its reading noticed.
ProfileRecords records_before_model(RunState& s, const ProfileNotes& notes, double NPROF);

// The storm of the profile of `s`, its records `r` filled stage by stage
// as far as it goes. Throws what ends a run (a profile beyond the grid).
void model_storm(RunState& s, ProfileRecords& r, const ModelContext& c);

}  // namespace dune
