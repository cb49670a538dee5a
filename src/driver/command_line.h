// The command line: options and folders, read into what a call does, by
// the table of options (option_table.h).
//
//   dune-erosion [options] [DIR...]
//
// An option with a value takes it as the next argument or after '='
// (`--jobs 4`, `--jobs=4`); `--` ends the options.
#pragma once

#include <string>
#include <vector>

#include "driver/batch.h"

namespace dune {

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  BatchOptions options;
  std::vector<std::string> dirs;  // "." when none is given
  std::string error;              // for Action::Error: one line, "did you mean" included
};

// `args` without the program's name; `cores` is the default of --jobs.
CommandLine read_command_line(const std::vector<std::string>& args, int cores);

}  // namespace dune
