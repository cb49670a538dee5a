// The flags of a profile's result, one row each: the table from which every
// list of flags is made (the columns of profiles.csv and map.geojson, the
// page's badges, filter, counts and chart rows, the plots' flag line,
// --summary's counts and Python's). A new flag is its rule (flags_of in
// profile_figures.cc), its field in ProfileFlags and its row here.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "results/profile_figures.h"

namespace dune {

// How much a flag says about the result, and so where its text stands
// among a profile's flags: what makes the result no result comes first.
enum class Severity {
  Unusable,    // the result cannot be used
  Unmodelled,  // no storm was modelled
  Warned,      // the run warns about it: the survey, not the storm, may limit the result
  Noted,       // shown with the result
};

struct FlagKind {
  std::string_view column;   // profiles.csv's column, map.geojson's property, Python's key
  std::string_view meaning;  // what the column holds, in a line
  bool on_map;               // among the properties of each monument of map.geojson
  std::string_view badge;    // the page's and the plots' key ("" for a flag shown within another's text)
  std::string_view counted;  // what --summary counts ("" for none)
  std::string_view listed;   // the page's filter and counts
  std::string_view brief;    // beside the page chart's row
  std::string_view colour;   // of its badge and marks
  Severity severity;
  bool (*carried)(const ProfileFlags&);
  std::string (*text)(const ProfileFigures&, double WTL);  // as a reader is told it
  // What it says of the profile in a figure, beside its mark in the page's
  // chart ("+9" for cut through down to +9 ft); "" where the mark says it all.
  std::string (*figure)(const ProfileFigures&, double WTL);
};

// In the order the tables, the page and --summary list them.
extern const std::array<FlagKind, 7> kFlagKinds;
constexpr std::size_t kFlagCount = std::tuple_size_v<decltype(kFlagKinds)>;

// How many profiles carry each flag, by its place in kFlagKinds.
struct FlagCounts {
  std::array<long, kFlagCount> of{};
  void add(const ProfileFlags& f);
  // The count of the flag whose column is `column`.
  long operator[](std::string_view column) const;
};

// Each flag the profile carries that has a badge, as a reader is told it on
// the plots and the page: its key ("overtopped", "cut-through",
// "survey-end", "shallow-survey", "no-storm", "invalid") and its text
// ("overtopped by 4.6 ft", "cut through down to +9 ft", ...), what makes
// the result unusable first.
struct FlagText {
  std::string_view key;
  std::string text;
  bool operator==(const FlagText&) const = default;
};
std::vector<FlagText> flag_texts(const ProfileFigures& f, double WTL);

}  // namespace dune
