// What a run leaves in its county's folder. Every file is written beside the
// one it replaces (see OutputSet); a run that completes puts them all in
// place at once, one that fails leaves the earlier files as they were and
// its own as FILE.partial. Either way no partial file of an earlier run is
// left to be taken for this run's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/run_folder.h"
#include "driver/run_options.h"
#include "results/results.h"
#include "records/diagnostics.h"
#include "records/input_digest.h"
#include "records/output_file.h"

namespace dune {

// The folder `dir` made a run's own before it reads anything: its lock,
// held for as long as the result lives, once the replacement of a run that
// was stopped among its renames is finished (a warning says so, before any
// other message). A check (`run` false) holds no lock and writes nothing,
// but for such a replacement. Throws Error when another run holds the
// folder.
std::optional<FolderLock> claim_folder(const std::string& dir, bool run, Diagnostics& diagnostics);

// Writes `files` (by name from the folder: the eight files, the tables)
// into the folder `dir` as a run puts its files in place: under the
// folder's lock, each created anew as NAME.partial, synced, and renamed
// through the journal. Returns the warning of an unfinished replacement it
// finished first ("" when there was none). Throws Error("PATH: reason;
// the earlier files are kept") when it cannot, its partial files removed.
std::string write_files(const std::string& dir, const MemoryFiles& files);

// The end of a run that completed: warns about tables and plots beside it
// that it did not write and that come from other inputs; writes the run
// record when the run wrote extras; puts every file in place; removes the
// plots it did not draw (when it drew plots) and partial files of earlier
// runs. Throws Error when a file cannot be written or put in place.
// `inputs_dir` holds the inputs, `dir` the files (they differ with --out).
// `inputs` are the digests of the inputs as the run read them, `parameters`
// COUNTY.100 as it used them (parameter_lines), for the record.
void complete_outputs(const std::string& inputs_dir, const std::string& dir, const RunOptions& options,
                      const std::vector<InputDigest>& inputs, OutputSet& outputs, Diagnostics& diagnostics,
                      const std::vector<std::string>& parameters);

// The end of a run that failed: writes its record as a partial file when
// the run was to write extras and wrote anything, and removes the partial
// files of earlier runs, keeping this run's.
void keep_failed_outputs(const std::string& inputs_dir, const std::string& dir, const RunOptions& options,
                         const std::vector<InputDigest>& inputs, OutputSet& outputs,
                         const Diagnostics& diagnostics);

// What a run that completes warns about (see complete_outputs), for a check:
// the tables and plots in `dir` that a run with `options` would not
// replace and that may not belong to its results, read from `inputs_dir`
// (where monuments.csv is).
void warn_about_earlier_extras(const std::string& inputs_dir, const std::string& dir, const RunOptions& options,
                               const std::vector<InputDigest>& inputs, Diagnostics& diagnostics);

// Whether a run of `options` writing to `dir` needs the digests of its
// inputs: for its record, or to tell whether tables and plots already in
// `dir` come from them.
bool needs_input_digests(const std::string& dir, const RunOptions& options);

// Why a run could not create its files in `dir` ("DIR: ..."), or "" when
// it could. A folder that does not exist is left to the inputs' messages.
std::string output_folder_problem(const std::string& dir);

}  // namespace dune
