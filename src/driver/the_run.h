// The run of one county from a source, its files written to a folder (or
// held in memory): the tables and the headings, every profile read,
// modelled and written in turn (on one thread, or on the threads of a
// pipeline or of chunks), the totals and the end of the extras. What the
// calls of county_run.h do around it (the folder, its lock, the outputs
// put in place, the messages) is theirs.
#pragma once

#include <string>

#include "driver/county_source.h"
#include "driver/run_extras.h"
#include "driver/run_options.h"
#include "records/diagnostics.h"
#include "records/output_file.h"

namespace dune {

// Runs the county of `in`, its files written to `out_dir` (staged, or held
// in memory, in `staged`; none for a check), its results given to `extra`.
// Fills the outcome's profiles, volume, flags and times; its messages are
// in `diagnostics`. Throws what ends the run.
void run_the_county(CountySource& in, const std::string& out_dir, const RunOptions& options, Purpose purpose,
                    Diagnostics& diagnostics, OutputSet* staged, ResultWriters extra, CountyOutcome& outcome);

}  // namespace dune
