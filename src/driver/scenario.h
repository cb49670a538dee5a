// A scenario: the county's inputs with a raised storm tide and scalar
// coefficients given in place of the file's, for sea-level-rise runs and
// parameter sweeps without editing COUNTY.100. The offset raises the water
// level of every storm step of every range (and so the peak storm tide
// reported); the survey and its datum stay as surveyed. A setting replaces
// one of A, K, XMD, EFACT, IAFIT, HBW, DT after the file's value has been
// read, and is checked as the file's value is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/county_source.h"
#include "records/diagnostics.h"
#include "records/parameters.h"

namespace dune {

struct Setting {
  std::string_view name;  // one of kCoefficientNames
  float value = 0.0f;     // IAFIT a whole number
  std::string shown;      // how messages name it: "--set K=-1" on the command line
};

struct Scenario {
  float storm_tide_offset = 0.0f;  // ft, added to every storm step's water level
  std::vector<Setting> settings;   // at most one per coefficient, in kCoefficientNames' order

  bool empty() const { return storm_tide_offset == 0.0f && settings.empty(); }
  // Every offset and setting as words of a command line, in one order:
  // {"--storm-tide-offset=1.5", "--set", "K=0.5"}; none for the base run.
  std::vector<std::string> words() const;
  // The words in one line, as the report's heading names them.
  std::string description() const;
};

// A number of an option's value: a decimal, an optional exponent, no blank.
// Nothing for anything else.
std::optional<float> scenario_number(std::string_view text);

// Gives `scenario` the setting "NAME=VALUE" (a value of a setting given
// again replaces it); `shown` names it in messages. An error text when NAME
// is not a coefficient that can be set or VALUE is not a number it takes.
std::optional<std::string> add_setting(Scenario& scenario, std::string_view name, std::string_view value,
                                       std::string shown);

// The settings of the coefficients read so far: after the coefficients up
// to HBW (`tables` false), then DT (`tables` true). Each setting is checked
// as the file's value is: an error ends a run (Error) or, with
// OnError::ReadOn, is listed; a warning is listed.
void apply_settings(const Scenario& scenario, bool tables, StormParameters& p, Diagnostics& diagnostics,
                    OnError on_error);

}  // namespace dune
