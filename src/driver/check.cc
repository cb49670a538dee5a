#include "driver/check.h"

#include "driver/county_run.h"
#include "driver/run_outputs.h"
#include "records/text.h"
#include "records/program.h"

namespace dune {

CountyOutcome check_county(const std::string& dir, const RunOptions& options) {
  CountyOutcome outcome = run_county(dir, options, Purpose::Check);
  // Whether the run could write its files (to --out's folder, when given),
  // beside whether it could read them.
  const std::string unwritable = output_folder_problem(options.out.empty() ? dir : options.out);
  if (!unwritable.empty()) {
    outcome.messages += message_start() + one_line(unwritable) + "\n";
    outcome.status = 1;
  }
  return outcome;
}

}  // namespace dune
