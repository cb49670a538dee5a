// What the records of one profile are made of: the value the model of a
// profile gives, from which its files and its results are written, on the
// run's thread or on a thread of their own.
#pragma once

#include <exception>

#include "driver/county_source.h"
#include "profile/grid.h"
#include "profile/storm_setup.h"
#include "records/survey.h"
#include "storm/scarp_balance.h"

namespace dune {

// How far the records of a profile reach, in the order a run writes them.
enum class RecordStage {
  None,     // nothing of the profile yet
  Survey,   // the spacing line of the report and the SURVEY.DAT record
  Initial,  // the INITIAL.DAT record
  Fort2,    // the fort.2 record
  Results,  // VOLUME.OUT, AVALUE.OUT, the report's block, t.out, ERODED.DAT
};

constexpr RecordStage next_stage(RecordStage s) { return static_cast<RecordStage>(static_cast<int>(s) + 1); }

struct ProfileRecords {
  RecordStage stage = RecordStage::None;    // as far as the model went
  double NPROF = 0.0;                       // profiles before this one
  const SurveyedProfile* survey = nullptr;  // as read
  const WorkingGrid* g = nullptr;           // the initial smoothed profile, then the storm's grid
  const StormSeries* series = nullptr;      // IRNG, WTL and NT at least
  SedimentBalance balance;
  float efact = 0.0f;  // the factor of the last contour treated
  float A = 0.0f;      // the Dean parameter used
  double VOLE = 0.0;   // eroded volume, cubic yards per foot
  int ITOP = 1;        // highest contour still standing
  ProfileNotes notes;  // what the reading noticed, for the warnings about the results
};

// A profile through the model: its records as far as the model went, and
// the error that stopped it there, if one did. The records up to there are
// written before the error ends the run, as they always were.
struct ModelledProfile {
  ProfileRecords records;
  std::exception_ptr failure;
};

}  // namespace dune
