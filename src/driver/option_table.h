// The options of the program, one row each: the table from which the
// command line's parser, --help (and the man page, made from it), the run
// record's words and the Python package's keywords are made. A new option
// is its row in option_table.cc; where it changes RunOptions, the run
// reads it from there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/batch.h"

namespace dune {

struct OptionSpec {
  enum class Value {
    None,         // stands alone (--csv)
    Required,     // the next argument, or after '=' (--jobs 4, --jobs=4)
    AfterEquals,  // only after '=', and then optional (--strict, --strict=units)
  };
  std::string_view name;  // "--jobs"
  Value value = Value::None;
  // Its lines of --help, each a usage ("--jobs N") with what it does, in
  // lines of the help's width.
  struct Help {
    std::string_view usage;
    std::string_view text;  // lines joined by '\n'
  };
  std::vector<Help> help;
  // Applies `value` to the options; an error text when it is not one the
  // option takes. `named` is how the caller names the option in the text:
  // "--placement" on the command line, "placement" from Python. Nothing
  // for an option that stops the reading (Stops).
  std::optional<std::string> (*apply)(std::string_view named, const std::string& value, BatchOptions& o);
  // The keyword that gives the option from Python ("" for none).
  std::string_view keyword = "";
  // Its words in the run record, for a run with `o` (none when it is not
  // recorded, or not given). `record_rank` orders them there.
  void (*record)(const RunOptions& o, std::vector<std::string>& words) = nullptr;
  int record_rank = 0;
  bool model = false;  // it changes the model's results, not only what is written
  // An option that asks for something else than a run: the rest of the
  // command line is not read.
  enum class Stops { No, Help, Version } stops = Stops::No;
};

// In the order of --help.
const std::vector<OptionSpec>& option_table();
// The option named `name` ("--jobs"), or nullptr.
const OptionSpec* option_named(std::string_view name);
// The option given by the Python keyword `keyword`, or nullptr.
const OptionSpec* option_of_keyword(std::string_view keyword);

// The one of `candidates` that `name` is likely a typing error of (two
// edits at most), or "".
std::string_view likely_meant(std::string_view name, const std::vector<std::string_view>& candidates);

// The text of --help.
std::string usage_text();

// The options of a run as they are written on the command line, e.g.
// {"--placement=legacy", "--csv"}, as the run record names them: the
// model's always, the extras' when they are written.
std::vector<std::string> option_words(const RunOptions& options);
// Those of the options that change the model's results (OptionSpec::model):
// the placement and the scenario's ("--placement=legacy",
// "--storm-tide-offset=1.5").
std::vector<std::string> model_option_words(const RunOptions& options);

}  // namespace dune
