// dune-erosion: simulated erosion of a sandy beach and dune by a 100-year
// storm tide, profile by profile.
#include <unistd.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "driver/command_line.h"
#include "driver/option_table.h"
#include "driver/stop_signals.h"
#include "records/text.h"
#include "records/program.h"

namespace {

// What went to standard output must have reached it: `--summary > /dev/full`
// is a failure, not a quiet success.
int with_output_checked(int status) {
  std::cout.flush();
  if (!std::cout) {
    std::cerr << dune::message_start() << "standard output: cannot write\n";
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const dune::CommandLine c = dune::read_command_line(
      std::vector<std::string>(argv + 1, argv + argc), static_cast<int>(std::thread::hardware_concurrency()));
  switch (c.action) {
    case dune::CommandLine::Action::Help:
      std::cout << dune::usage_text();
      return with_output_checked(0);
    case dune::CommandLine::Action::Version:
      std::cout << dune::kProgramName << " " << DUNE_EROSION_VERSION << "\n";
      return with_output_checked(0);
    case dune::CommandLine::Action::Error:
      std::cerr << dune::message_start() << dune::one_line(c.error) << "\nTry '" << dune::kProgramName << " --help'.\n";
      return 2;
    case dune::CommandLine::Action::Run:
      break;
  }
  dune::handle_stop_signals();
  dune::BatchOptions options = c.options;
  if (options.messages == dune::MessageForm::Terminal) {
    options.messages = isatty(STDERR_FILENO) ? dune::MessageForm::Caret : dune::MessageForm::Plain;
  }
  return with_output_checked(dune::run_counties(c.dirs, options, std::cout, std::cerr));
}
