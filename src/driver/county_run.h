// One run over one county: the three input files of a folder in, the eight
// output files out. Every run has its own tables, grid, totals and carried
// state, so several counties can run in one process, one after the other or
// side by side.
#pragma once

#include <string>
#include <vector>

#include "driver/county_in_memory.h"
#include "driver/scenario.h"
#include "extras/exaggeration.h"
#include "extras/map_file.h"
#include "extras/profile_figures.h"
#include "records/output_file.h"
#include "storm/placement.h"

namespace dune {

// How a run models the storm, and what it writes besides its eight files.
// The run record names them as option_words (run_record.h) writes them.
struct RunOptions {
  PlacementRule placement = PlacementRule::Legacy;  // --placement
  bool csv = false;   // profiles.csv and contours.csv
  bool plot = false;  // plots/: an SVG per profile and index.html
  Exaggeration exaggeration{};  // of the plots' panels
  MapOptions map{};  // map.geojson, and the plan view on the plots' page
  bool timed = false;  // CountyOutcome::times measured (the benchmark); the clock is not read otherwise
  // The eight files' records formatted and written by a thread of their own,
  // behind the model: the same bytes and messages, sooner. Not with csv or
  // plot, nor timed, nor for a check.
  bool pipelined = false;
  Scenario scenario{};  // --storm-tide-offset, --set
  std::string out{};    // --out: the folder the files are written to ("": the county's own)
};

// Where a run's time went, in seconds.
struct PhaseTimes {
  double reading = 0.0;      // the survey records and the tables
  double preparation = 0.0;  // the working grid, the A fit, the storm series
  double storm = 0.0;        // the storm model, from the time stepping to the volume
  double writing = 0.0;      // every output record
};

struct CountyOutcome {
  int status = 0;             // 0 on success, 1 when the run ended on an error
  double profiles = 0.0;      // profiles read
  double total_volume = 0.0;  // eroded volume of all profiles, cubic yards per foot
  FlagCounts flags;           // profiles with each flag
  std::string messages;       // the errors and warnings, one line each, for standard error
  int warnings = 0;           // warnings found, those counted in an "and N more" line included
  std::vector<std::string> warning_lines;  // the warnings as shown, without the program's name
  PhaseTimes times;           // zeros unless RunOptions::timed
};

// What a call does with a county.
enum class Purpose {
  Run,    // read, run, write the files; the first error ends it
  Check,  // read and run as a run would, write nothing, report every problem
};

// The eight files of a run, in the order it opens them.
inline constexpr const char* kEightFiles[] = {"COUNTY.dn1", "SURVEY.DAT", "INITIAL.DAT",
                                              "ERODED.DAT", "AVALUE.OUT", "VOLUME.OUT",
                                              "t.out",      "fort.2"};

// The path of one of a county's files, as messages name it: the file's name
// alone for the working directory.
std::string county_file(const std::string& dir, const char* file);

// Runs, or checks, the county in `dir` ("." for the working directory).
CountyOutcome run_county(const std::string& dir, const RunOptions& options = {},
                         Purpose purpose = Purpose::Run);

// Runs a county held in memory. Its files, the same bytes a run on its
// folder writes, are kept in `files` by name (COUNTY.dn1, ..., and with
// options.csv profiles.csv and contours.csv); options.plot and options.out
// are not used. options.pipelined takes the threads of a run on files.
CountyOutcome run_county(const CountyInMemory& county, const RunOptions& options, MemoryFiles& files);
// The same with the profiles taken from `profiles` instead of the county's list.
CountyOutcome run_county(const CountyInMemory& county, ProfileSupply& profiles, const RunOptions& options,
                         MemoryFiles& files);

}  // namespace dune
