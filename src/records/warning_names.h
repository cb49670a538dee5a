// The names of the kinds of warning, as a message shows them after its text
// ("... [survey-limit]") and as --allow and --strict=NAME,... take them: one
// table, from which the help, the checks of the command line and the run
// record's list are made.
#pragma once

#include <span>
#include <string_view>

namespace dune {

struct WarningName {
  std::string_view name;  // "survey-limit"
  std::string_view what;  // what a warning of the kind says, for the help
  // Advice on the model rather than a mistake in the input: plain --strict
  // lets it pass, --strict=NAME fails on it.
  bool advice = false;
};

// Every kind, in the order doc/warnings.md describes them.
std::span<const WarningName> warning_names();

// The table's own view of `name`, or an empty view when it names no kind.
std::string_view known_warning_name(std::string_view name);

// Whether the kind `name` is advice on the model (WarningName::advice).
bool advice_kind(std::string_view name);

}  // namespace dune
