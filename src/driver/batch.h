// Several counties in one call: each folder is its own independent run,
// run side by side on `jobs` threads; what they print comes out in the
// order of the folders, whatever order they finish in.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "driver/run_options.h"

namespace dune {

// Which warnings fail a county: with --strict every kind, with
// --strict=NAME,... those named, in either case less those of --allow NAME.
struct StrictRule {
  bool on = false;
  std::vector<std::string> only{};     // --strict=NAME,...: these kinds alone; empty for every kind
  std::vector<std::string> allowed{};  // --allow NAME
  // Whether a warning of kind `name` fails the county.
  bool fails(const std::string& name) const;
  // Whether every kind fails (plain --strict).
  bool every_kind() const { return only.empty() && allowed.empty(); }
};

// How messages are shown: a line each, or with the input line and a caret
// line under the columns they name (source_lines.h), as compilers do.
enum class MessageForm {
  Plain,
  Caret,
  Terminal,  // caret where standard error is a terminal, plain otherwise (the program's default)
};

struct BatchOptions {
  int jobs = 1;          // runs side by side
  bool summary = false;  // one line per folder: profiles and total volume
  bool check = false;    // check the inputs, write nothing
  StrictRule strict{};   // warnings that fail the county (exit status 1)
  MessageForm messages = MessageForm::Plain;  // --diagnostics
  RunOptions run;        // what each county writes besides its eight files
  std::string out{};     // --out: the files of one folder to it, of several to out/NAME
};

// Returns the exit status: 0 when every county ran, 1 when any failed.
int run_counties(const std::vector<std::string>& dirs, const BatchOptions& options,
                 std::ostream& out, std::ostream& err);

}  // namespace dune
