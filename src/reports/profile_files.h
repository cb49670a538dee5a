// SURVEY.DAT, INITIAL.DAT and ERODED.DAT: the surveyed, initial smoothed and
// eroded profile of every range in the profile record layout, each cut at
// 20 ft below the datum.
#pragma once

#include "profile/grid.h"
#include "records/record_file.h"
#include "records/survey.h"

namespace dune {

void write_profile_file_titles(RecordWriter& survey, RecordWriter& initial, RecordWriter& eroded);

// How many of the points as read SURVEY.DAT holds: those before the first
// one below -20 ft.
int survey_record_points(const SurveyedProfile& p);
// The last contour ERODED.DAT holds of contours ITOP on: the last one at most
// 20 ft deep.
int eroded_record_last(const WorkingGrid& g, int ITOP);

// The points as read, up to the first one below -20 ft.
void write_survey_record(RecordWriter& survey, const SurveyedProfile& p);
// The initial smoothed profile of the conditioning.
void write_initial_record(RecordWriter& initial, const ProfileHeader& h, const WorkingGrid& g);
// Contours ITOP down to the last one at most 20 ft deep, as (position, elevation).
void write_eroded_record(RecordWriter& eroded, const ProfileHeader& h, const WorkingGrid& g,
                         int ITOP);

}  // namespace dune
