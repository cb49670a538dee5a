// The writers of a run's results beyond its eight files, as its options
// ask for them: the tables, the map, the plots and the page (or, for a
// county in memory, the tables and the typed columns).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/county_input.h"
#include "driver/county_source.h"
#include "driver/run_options.h"
#include "extras/result_columns.h"
#include "records/diagnostics.h"
#include "records/output_file.h"
#include "results/results.h"

namespace dune {

using ResultWriters = std::vector<std::unique_ptr<ResultWriter>>;

// For the county of the folder `dir`, its files written to `out` (staged
// in `staged`; none for a check, which only places the map's monuments).
// `inputs`: the inputs' digests, as the run reads them, for the map.
ResultWriters folder_extras(const std::string& dir, const std::string& out, const RunOptions& options,
                            OutputSet* staged, const CountyInput& in, std::vector<InputDigest>& inputs,
                            Diagnostics& diagnostics);

// For a county in memory: the tables into `staged` (none: no files), the
// typed columns into `columns` (none: not asked for).
ResultWriters memory_extras(const RunOptions& options, OutputSet* staged, ResultColumns* columns);

// The end of the extras, once the survey ended normally and the inputs
// were read to their ends: each given the run's `result` and, for a county
// of a folder, the run record as it stands.
void finish_extras(ResultWriters& extra, RunResult result, const CountySource& in, const RunOptions& options,
                   const Diagnostics& diagnostics);

}  // namespace dune
