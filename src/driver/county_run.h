// One run over one county: the three input files of a folder in, the eight
// output files out. Every run has its own tables, grid, totals and carried
// state, so several counties can run in one process, one after the other or
// side by side.
#pragma once

#include <string>

#include "driver/county_in_memory.h"
#include "driver/run_options.h"
#include "extras/result_columns.h"
#include "records/output_file.h"

namespace dune {

// Runs, or checks, the county in `dir` ("." for the working directory).
CountyOutcome run_county(const std::string& dir, const RunOptions& options = {},
                         Purpose purpose = Purpose::Run);

// Runs a county held in memory. Its files, the same bytes a run on its
// folder writes, are kept in `files` by name (COUNTY.dn1, ..., and with
// options.csv profiles.csv and contours.csv); options.plot is not used,
// options.out as below. options.pipelined takes the threads of a run on files.
CountyOutcome run_county(const CountyInMemory& county, const RunOptions& options, MemoryFiles& files);
// The same with the profiles taken from `profiles` instead of the county's
// list, and with `columns`, the tables' values as typed columns. Without
// `files` the records are dropped as they are made; a check (`purpose`)
// drops them too, and also advises where the placement responds slowly.
// With options.out, the files are written into that folder instead, put
// in place there as a run of a folder puts its own (`files` is not used).
CountyOutcome run_county(const CountyInMemory& county, ProfileSupply& profiles, const RunOptions& options,
                         MemoryFiles* files, ResultColumns* columns = nullptr, Purpose purpose = Purpose::Run);

}  // namespace dune
