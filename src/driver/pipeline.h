// The profiles of a run on three threads: one reads them ahead of the
// model, through a ring of 64 profiles; this one runs the model; one writes
// their records behind it, through another ring of 64. The files and the
// messages are those of the run on one thread, also when it stops part way.
//
// The seam between a run and the threads it may take: the run says what it
// does with one profile (ProfileSteps), the pipeline decides where each
// step runs. On one thread a run calls the steps itself, in their order.
#pragma once

#include "driver/profile_records.h"
#include "records/diagnostics.h"
#include "records/survey.h"

namespace dune {

// What a run does with each profile, one step after the other.
class ProfileSteps {
 public:
  virtual ~ProfileSteps() = default;

  // Reads the next profile into `p`, and what its reading noticed into
  // `notes`; false when the survey is over. Its messages go where
  // report_reading_to() said last.
  virtual bool read(SurveyedProfile& p, ProfileNotes& notes) = 0;
  virtual void report_reading_to(Diagnostics& messages) = 0;
  // The run's own profile, which the model works on: a profile read
  // elsewhere is taken into it (take_profile_read), so that its points
  // beyond those read keep those of earlier profiles.
  virtual SurveyedProfile& profile() = 0;
  // The model of the run's profile: the storm, in the state carried from
  // the profile before.
  virtual ModelledProfile model(const ProfileNotes& notes) = 0;
  // Writes the records of a profile, to their stage, and looks at its
  // results; its messages go to the run's diagnostics.
  virtual void write(const ProfileRecords& r) = 0;
};

// Runs every profile of the survey through `steps` on three threads. The
// messages of each profile's reading are taken into `diagnostics` just
// before its records are written, where a run on one thread has them: a
// run that stops shows those of the profiles it reached, and no more.
// Nothing else writes to `diagnostics` while it runs. Throws what ends the
// run on one thread: the first error in the order of the profiles.
void run_pipelined(ProfileSteps& steps, Diagnostics& diagnostics);

// The cores this process may run on (a container or `taskset` may allow
// fewer than the machine has).
unsigned cores_allowed();

}  // namespace dune
