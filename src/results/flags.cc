/*
 * Holds the table that defines each flag, with its names, severity, test and wording, and the
 * functions that walk it. FlagCounts tallies the flags over many profiles by table position, and
 * flag_texts turns one profile's flags into badge and text pairs. The flags themselves arrive
 * already decided in ProfileFlags; the functions in a row only read them and the figures. The
 * position of a row is shared by the table and the counts, so reordering rows reorders both the
 * output and the tallies.
 */
#include "results/flags.h"

#include <algorithm>

#include "results/numbers.h"

namespace dune {
namespace {

// Shared by the no_storm and moved_without_storm rows, so that both tell the same profile the same
// thing.
std::string_view moved_without_storm_text(const ProfileFlags& f) {
  return f.no_storm_step ? kMovedWithoutStorm : kMovedWithoutStormTide;
}

}  // namespace

// Each row: column, meaning, on the map; badge, --summary's words, the
// page's name and brief name, colour; severity, rule, text, figure.
const std::array<FlagKind, 7> kFlagKinds = {{
    {"overtopped", "peak storm tide above the highest surveyed point", true,  //
     "overtopped", "overtopped", "overtopped", "overtopped by (ft)", "#b2182b",  //
     Severity::Noted, [](const ProfileFlags& f) { return f.overtopped; },
     [](const ProfileFigures& f, double WTL) { return "overtopped by " + fixed(WTL - f.crest_ft, 1) + " ft"; },
     [](const ProfileFigures& f, double WTL) { return fixed(WTL - f.crest_ft, 1); }},
    {"cut_through", "dune cut through at one contour or more", true,                     //
     "cut-through", "cut through", "cut through", "cut through down to (ft)", "#b35806",  //
     Severity::Noted, [](const ProfileFlags& f) { return f.cut_through_down_to > 0; },
     [](const ProfileFigures& f, double) {
       // The flag is carried when cut_through_down_to is above 0, but the text shows the separate
       // field in feet, signed because the level may lie on either side of the datum.
       return "cut through down to " + signed_fixed(f.flags.cut_through_down_to_ft, 0) + " ft";
     },
     [](const ProfileFigures& f, double) { return signed_fixed(f.flags.cut_through_down_to_ft, 0); }},
    {"erosion_at_survey_end", "erosion limit within 5 ft of the survey's landward end", true,
     "survey-end", "eroded to the landward end of the survey", "eroded to the landward end of the survey",
     "eroded to survey end (ft)", "#5e3c99",  //
     Severity::Warned, [](const ProfileFlags& f) { return f.erosion_at_survey_end; },
     // Landward of the survey's first point the distance would read negative: said in words.
     [](const ProfileFigures& f, double) {
       // Positions grow seaward, so a negative gap means the limit lies landward of the first
       // surveyed point. A limit at 95 with the survey starting at 100 gives -5 and reads "5.0 ft
       // beyond it"; a limit at 103 gives 3 and reads "3.0 ft from" the end.
       const double gap = f.limit.x_ft - f.survey_start_ft;
       return gap < 0.0 ? "eroded past the landward end of the survey, " + fixed(-gap, 1) + " ft beyond it"
                        : "eroded to " + fixed(gap, 1) + " ft from the landward end of the survey";
     },
     [](const ProfileFigures& f, double) {
       // The same gap as in the text, shortened for the chart: -5 shows as "5.0 past" and 3 as
       // "3.0".
       const double gap = f.limit.x_ft - f.survey_start_ft;
       return gap < 0.0 ? fixed(-gap, 1) + " past" : fixed(gap, 1);
     }},
    {"shallow_survey", "survey stops above -20 ft", true,  //
     "shallow-survey", "surveyed above -20 ft only", "surveyed above \u221220 ft only", "surveyed only to (ft)",
     "#1b7837",  //
     Severity::Noted, [](const ProfileFlags& f) { return f.shallow_survey; },
     [](const ProfileFigures& f, double) { return "surveyed to " + signed_fixed(f.survey_low_ft, 1) + " ft only"; },
     [](const ProfileFigures& f, double) { return fixed(f.survey_low_ft, 1, "\u2212"); }},
    {"no_storm", "range without a storm step or storm tide", true,    //
     "no-storm", "without a storm", "no storm", "no storm", "#4d4d4d",  //
     Severity::Unmodelled, [](const ProfileFlags& f) { return f.no_storm; },
     [](const ProfileFigures& f, double) {
       // The moved_without_storm row has no badge, so flag_texts skips it; its message reaches the
       // reader only through this one.
       return f.flags.moved_without_storm ? std::string(moved_without_storm_text(f.flags))
                                          : std::string("no storm");
     },
     [](const ProfileFigures& f, double) { return std::string(f.flags.moved_without_storm ? "yet moved" : ""); }},
    // Told within the no-storm flag's text: no badge of its own, not in
    // --summary; counted on the page when a profile carries it.
    {"moved_without_storm", "range without a storm, yet contours moved", false,  //
     "", "", "no storm, yet contours moved", "", "#4d4d4d",  //
     Severity::Unmodelled, [](const ProfileFlags& f) { return f.moved_without_storm; },
     [](const ProfileFigures& f, double) { return std::string(moved_without_storm_text(f.flags)); },
     [](const ProfileFigures&, double) { return std::string(); }},
    {"volume_invalid", "eroded volume NaN or negative", true,  //
     "invalid", "with a NaN or negative volume", "volume NaN or negative", "volume NaN or < 0", "#000000",  //
     Severity::Unusable, [](const ProfileFlags& f) { return f.volume_invalid; },
     [](const ProfileFigures&, double) { return std::string("volume NaN or negative"); },
     [](const ProfileFigures&, double) { return std::string(); }},
}};

void FlagCounts::add(const ProfileFlags& f) {
  // The test yields a bool, which adds 0 or 1. One profile can raise several counts, so they need
  // not add up to the number of profiles.
  for (std::size_t i = 0; i < kFlagCount; ++i) of[i] += kFlagKinds[i].carried(f);
}

long FlagCounts::operator[](std::string_view column) const {
  for (std::size_t i = 0; i < kFlagCount; ++i) {
    if (kFlagKinds[i].column == column) return of[i];
  }
  // An unknown column also gives 0, so a misspelt name looks the same as a flag no profile
  // carries.
  return 0;
}

std::vector<FlagText> flag_texts(const ProfileFigures& f, double WTL) {
  std::vector<FlagText> texts;
  // One pass over the table for each rank puts the gravest flags first and keeps table order
  // within a pass.
  for (const Severity first : {Severity::Unusable, Severity::Unmodelled, Severity::Warned}) {
    for (const FlagKind& k : kFlagKinds) {
      // The last pass takes Warned and Noted together, relying on Noted following Warned in the
      // enum. They therefore stay in table order: a profile that is overtopped, eroded to the
      // survey's end and without a storm lists no-storm, overtopped, survey-end. A severity added
      // after Noted would join this pass as well.
      const bool in_turn = first == Severity::Warned ? k.severity >= Severity::Warned : k.severity == first;
      if (in_turn && !k.badge.empty() && k.carried(f.flags)) texts.push_back({k.badge, k.text(f, WTL)});
    }
  }
  return texts;
}

}  // namespace dune
