// One run over one county: the three input files of a folder in, the eight
// output files out. Every run has its own tables, grid, totals and carried
// state, so several counties can run in one process.
#pragma once

#include <ostream>
#include <string>

namespace dune {

// Runs the county in `dir` ("." for the working directory). Errors and
// warnings go to `err` as one line each, prefixed with the program's name.
// Returns the exit status: 0 on success, 1 when the run ended on an error.
int run_county(const std::string& dir, std::ostream& err);

}  // namespace dune
