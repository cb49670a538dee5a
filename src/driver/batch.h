// Several counties in one call: each folder is its own independent run,
// run side by side on `jobs` threads; what they print comes out in the
// order of the folders, whatever order they finish in.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "driver/run_options.h"

namespace dune {

struct BatchOptions {
  int jobs = 1;          // runs side by side
  bool summary = false;  // one line per folder: profiles and total volume
  bool check = false;    // check the inputs, write nothing
  bool strict = false;   // a warning fails the county (exit status 1)
  RunOptions run;        // what each county writes besides its eight files
  std::string out{};     // --out: the files of one folder to it, of several to out/NAME
};

// Returns the exit status: 0 when every county ran, 1 when any failed.
int run_counties(const std::vector<std::string>& dirs, const BatchOptions& options,
                 std::ostream& out, std::ostream& err);

}  // namespace dune
