// What a run of a county is asked to do, what it tells of itself at the
// end, and the names of the files it writes: the words every part of the
// driver shares, without the parts themselves.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "driver/scenario.h"
#include "driver/stopwatch.h"
#include "extras/exaggeration.h"
#include "extras/map_options.h"
#include "records/program.h"
#include "results/flags.h"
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
  // The cores the run may take: from kChunkedCores on, a run (not a check,
  // not timed, its extras written behind the model), whether its files go
  // to a folder, are held in memory or are dropped, models its profiles in
  // chunks on all of them (chunked_run.h): the same bytes and messages,
  // sooner.
  int cores = 1;
  // For testing: chunks of this many profiles, the run in chunks whatever
  // the cores (0: the run chooses).
  int chunk = 0;
  Scenario scenario{};  // --storm-tide-offset, --set
  std::string out{};    // --out: the folder the files are written to ("": the county's own)
};

struct CountyOutcome {
  int status = 0;             // 0 on success, 1 when the run ended on an error
  double profiles = 0.0;      // profiles read
  double total_volume = 0.0;  // eroded volume of all profiles, cubic yards per foot
  FlagCounts flags;           // profiles with each flag
  std::string messages;       // the errors and warnings, one line each, for standard error
  int warnings = 0;           // warnings found, those counted in an "and N more" line included
  std::vector<std::string> warning_lines;  // the warnings as shown, without the program's name
  std::vector<std::pair<std::string, int>> warnings_by_name;
  std::vector<std::string> parameters;  // COUNTY.100 as read (parameter_lines), once its tables are read  // how many of each kind (warning_names.h)
  PhaseTimes times;           // zeros unless RunOptions::timed
  int stop_signal = 0;        // the signal that stopped the run (stop_signals.h), 0 when none did
  long modelled_again = 0;    // a run in chunks: profiles modelled again, in order, from the carried state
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
// The extras beside them, and the map's own input.
inline constexpr char kProfilesTable[] = "profiles.csv";
inline constexpr char kContoursTable[] = "contours.csv";
inline constexpr char kPlotsFolder[] = "plots";
inline constexpr char kMapFile[] = "map.geojson";
inline constexpr char kMonumentsTable[] = "monuments.csv";  // an input of the map and the plots' page
inline constexpr char kPlotsPage[] = "plots/index.html";
// A folder's lock while a run writes in it, and the journal of its files'
// replacement, named after the program.
inline const std::string kLockFile = std::string(kProgramName) + ".lock";
inline const std::string kJournalFile = std::string(kProgramName) + ".journal";

// The results a run writes beside its eight files when its options ask for
// them, one row each: the file (in the folder of the outputs), how a
// warning about an earlier one names it, the option that writes it,
// whether the options ask for it, and whether it is made from monuments.csv
// too where the run reads that. A new output file is its name above, its
// row here and its writer (run_extras.cc).
struct ExtraOutput {
  const char* file;
  const char* shown;  // the plots by their folder
  const char* option;
  bool (*asked)(const RunOptions& options);
  bool reads_monuments;
};
inline constexpr ExtraOutput kExtraOutputs[] = {
    {kProfilesTable, kProfilesTable, "--csv", [](const RunOptions& o) { return o.csv; }, false},
    {kContoursTable, kContoursTable, "--csv", [](const RunOptions& o) { return o.csv; }, false},
    {kPlotsPage, kPlotsFolder, "--plot", [](const RunOptions& o) { return o.plot; }, true},
    {kMapFile, kMapFile, "--map", [](const RunOptions& o) { return o.map.on; }, true},
};

// The path of one of a county's files, as messages name it: the file's name
// alone for the working directory.
std::string county_file(const std::string& dir, const char* file);
inline std::string county_file(const std::string& dir, const std::string& file) {
  return county_file(dir, file.c_str());
}

}  // namespace dune
