// run-record.json: what a run with extra outputs made its files from. It is
// written beside the tables and plots, so that a later run can tell whether
// they still belong to the inputs of the folder. The same run gives the
// same record, byte for byte: it holds no time.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/option_table.h"  // option_words: the record's options
#include "driver/run_options.h"
#include "records/input_digest.h"

namespace dune {

inline constexpr char kRunRecordFile[] = "run-record.json";
// The input files of a county, in the order a record lists them.
inline constexpr const char* kInputFiles[] = {"COUNTY.IN", "COUNTY.100", "efact5.dat"};

struct RunRecord {
  std::vector<std::string> options;   // as on the command line: "--csv"
  std::vector<InputDigest> inputs;
  std::vector<std::string> files;     // written, relative to the county's folder
  std::vector<std::string> warnings;  // message lines, "COUNTY.IN:12: warning: ..."
  std::vector<std::string> errors;    // the messages that ended a failed run
  // How many warnings of each kind, by name (warning_names.h); none when
  // the run gave no warning.
  std::vector<std::pair<std::string, int>> warning_names{};
  // COUNTY.100 as the run used it, a line a value (parameter_lines).
  std::vector<std::string> parameters{};
};


// The record as JSON: an object of program, version, options, inputs,
// parameters, files, warnings and status ("complete", or "failed" with the
// errors), two-space indented, one value a line, its text as the tables
// show it (text_for_files).
std::string run_record_json(const RunRecord& record);

// What a stored record says, as far as a later run needs it.
struct StoredRecord {
  std::string text;  // the whole file
  // The SHA-256 the record holds for an input, or "" when it holds none.
  std::string sha256_of(std::string_view file) const;
  // Whether the record lists `file` among the files written.
  bool lists(std::string_view file) const;
};

}  // namespace dune
