#include "driver/check.h"

namespace dune {

CountyOutcome check_county(const std::string& dir, const RunOptions& options) {
  return run_county(dir, options, Purpose::Check);
}

}  // namespace dune
