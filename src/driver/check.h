// Checking a county's inputs without running it: every record, every
// capacity and every profile's grid, as a run would read them, with every
// problem reported (not only the first), and warnings about what reads
// well but looks wrong in a survey.
#pragma once

#include <string>

#include "driver/run_options.h"

namespace dune {

// Writes nothing. `status` is 1 when any input would stop a run or be
// rejected; warnings alone leave it 0. `profiles` counts the profiles read.
// The options say how a run would model the storm.
CountyOutcome check_county(const std::string& dir, const RunOptions& options = {});

}  // namespace dune
