// From a surveyed profile to the working grid: split the profile at its
// crest, level both faces onto one-foot contours, and lay the contours out
// as positions from the monument.
#pragma once

#include <string_view>

#include "profile/grid.h"
#include "records/survey.h"

namespace dune {

// Entries 1..200 of XLAND (-1000.0), XPRE, NCON, XA and HA (0). Done for
// every profile before it is echoed to SURVEY.DAT.
void clear_grid(WorkingGrid& g);

// level_face (once named smooth): levels one face of the profile, adding
// to XA(K) of each entry of the double-face list the length of profile,
// from the crest point outward, that lies above the entry's elevation HA(K). IDIR = 2 sweeps landward
// (segments NSTART-1 down to NFINI), any other value seaward (segments
// NSTART up to NFINI-1); segment N joins points N and N+1. The elevations
// HA must not rise from the crest entry NDUNE outward along the face, as
// condition_profile lays them out.
void level_face(WorkingGrid& g, const SurveyedProfile& p, int NSTART, int NFINI, int IDIR);

// Builds the grid and the initial smoothed profile of the surveyed profile.
// Throws Error when the profile needs more contours than the grid holds.
void condition_profile(WorkingGrid& g, const SurveyedProfile& p, std::string_view survey_name);

}  // namespace dune
