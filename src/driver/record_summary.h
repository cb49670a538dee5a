// A run as its record (run-record.json) names it: the inputs in the
// record's order, messages and files from the county's folder, and what
// the page shows of the record before it is written.
#pragma once

#include <string>
#include <vector>

#include "driver/run_options.h"
#include "records/diagnostics.h"
#include "records/input_digest.h"
#include "records/output_file.h"
#include "results/results.h"

namespace dune {

// Messages as the record holds them: from the county's folder `dir`.
std::vector<std::string> relative_lines(const std::string& dir, std::vector<std::string> lines);

// The files of `outputs` as the record lists them: from the county's
// folder `dir`, each with `suffix` (".partial" for a failed run's).
std::vector<std::string> relative_files(const std::string& dir, const OutputSet& outputs, const char* suffix);

// The inputs' digests in the order a record lists them: the three inputs,
// then monuments.csv where the map or the plots' page read it.
std::vector<InputDigest> in_record_order(std::vector<InputDigest> digests);

// The run record as it stands when the extras are finished, for the page.
RunRecordSummary record_summary(const std::string& dir, const RunOptions& options,
                                const std::vector<InputDigest>& inputs, const Diagnostics& diagnostics);

}  // namespace dune
