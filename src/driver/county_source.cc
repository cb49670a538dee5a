#include "driver/county_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "records/text.h"
#include "records/plausible.h"

namespace dune {
namespace {

// Each kind of warning about a profile is shown for a few profiles, then counted.
const RepeatedKind kDecreasing{"distance-order", "profiles whose distances decrease"};
const RepeatedKind kNoPoints{"no-points", "profiles without points"};
const RepeatedKind kDatum{"no-datum-contour", "profiles wholly above or below the datum"};
const RepeatedKind kRangeName{"range-name", "range names whose range number is not the number they show"};
const RepeatedKind kNoGroup{"no-group", "profiles outside every range group"};
const RepeatedKind kNoSurge{"no-surge", "profiles whose range number has no SURGE value"};
const RepeatedKind kStormTide{"storm-tide", "profiles whose peak storm tide lies outside the plausible band"};
const RepeatedKind kDuplicate{"duplicate-range", "range names used twice"};
const RepeatedKind kFormula{"formula-name", "range names a spreadsheet would take for a formula"};
// Said once a file: the names of an old file are Latin-1 throughout.
const RepeatedKind kLatin1{"latin-1", "profiles whose range name or date is not UTF-8", 1};
const RepeatedKind kControl{"control-character", "profiles whose range name or date holds a control character", 1};
const RepeatedKind kElevation{"elevation", "profiles with a point far above any dune or a spike"};
const RepeatedKind kUnits{"units", "profiles whose header or depths look like another unit or datum"};
const RepeatedKind kShifted{"shifted-profile", "profiles lying wholly above or below their neighbours"};
const RepeatedKind kRangeOrder{"range-order", "range names out of the order of their neighbours"};

// The range number with two neighbouring digits swapped that lies strictly
// between `from` and `to`, or 0: "R-71" typed for R-17 between.
std::int32_t swapped_between(std::int32_t number, std::int32_t from, std::int32_t to) {
  const std::string digits = std::to_string(number);
  for (std::size_t i = 0; i + 1 < digits.size(); ++i) {
    std::string swapped = digits;
    std::swap(swapped[i], swapped[i + 1]);
    const std::int32_t n = std::stoi(swapped);
    if (n > from && n < to) return n;
  }
  return 0;
}

std::string two_decimals(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

// Header words that name a unit or a datum other than the program's feet
// above mean sea level.
bool names_metres(std::string_view w) {
  return w == "M" || w == "METERS" || w == "METRES" || w == "METER" || w == "METRE" || w == "MTRS";
}
bool names_other_datum(std::string_view w) {
  return w.starts_with("NAVD") || w.starts_with("NGVD") || w.starts_with("MLLW") || w.starts_with("MLW");
}

// The elevation of the profile at distance x, by the straight line between
// the points around it; false where the survey does not reach x.
bool elevation_at(const SurveyedProfile& p, float x, float& z) {
  for (int I = 2; I <= p.header.NPA; ++I) {
    const float x0 = p.XIN(I - 1), x1 = p.XIN(I);
    if (x0 <= x && x <= x1 && x1 > x0) {
      z = p.HIN(I - 1) + (p.HIN(I) - p.HIN(I - 1)) * ((x - x0) / (x1 - x0));
      return true;
    }
  }
  return false;
}

std::string one_decimal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

// The digits of a range name that its range number is not made of: "R17"
// gives range 7, "R-1234" range 123.
bool digits_beside_range_number(std::string_view name) {
  // The range number can use only indexes 2 to 4, and stops at the first non-digit. "R-17" ends
  // with used_end 4 and no digit left over; in "R17" the 1 at index 1 lies before the part used.
  std::size_t used_end = 2;
  while (used_end < name.size() && used_end < 5 && name[used_end] >= '0' && name[used_end] <= '9') {
    ++used_end;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (digit && (i < 2 || i >= used_end)) return true;
  }
  return false;
}

}  // namespace

void CountySource::warn_profile(const SurveyedProfile& p, long line, const RepeatedKind& kind,
                                const std::string& text) {
  if (notes_.cause.empty()) notes_.cause = text + " (" + place(line) + ")";
  if (diagnostics_->counted(survey_name(), kind)) return;
  const std::string what = "profile \"" + std::string(without_trailing_blanks(p.header.RNG)) + "\": " + text;
  diagnostics_->warning(survey_name(), line, kind, what);
}

void CountySource::look_over_distances(const SurveyedProfile& p, int held) {
  for (int I = 2; I <= held; ++I) {
    if (p.XIN(I) < p.XIN(I - 1)) {
      std::string text = "the distance decreases from " + one_decimal(p.XIN(I - 1)) + " to " +
                         one_decimal(p.XIN(I)) + " ft at point " + std::to_string(I);
      // A digit out of place: point I - 1 ten times too far, or point I ten
      // times too near, where it lies beyond its neighbours by more than
      // they span and the value meant fits between them.
      const auto fits = [&](int J, float x) {
        if (J <= 1 || J >= held) return false;
        const float span = p.XIN(J + 1) - p.XIN(J - 1);
        return std::abs(p.XIN(J) - (p.XIN(J - 1) + p.XIN(J + 1)) / 2.0f) > 1.5f * span && x > p.XIN(J - 1) &&
               x < p.XIN(J + 1);
      };
      for (const auto& [J, x] : {std::pair(I - 1, p.XIN(I - 1) / 10.0f), std::pair(I, p.XIN(I) * 10.0f)}) {
        if (fits(J, x)) {
          text += ": a digit out of place at point " + std::to_string(J) + "? " + one_decimal(x) +
                  " fits between its neighbours";
          break;
        }
      }
      warn_profile(p, line_of_point(p, I), kDecreasing, text);
      break;
    }
  }
}

void CountySource::look_over_rest(const SurveyedProfile& p) {
  const int NPA = p.header.NPA;
  const std::string name(without_trailing_blanks(p.header.RNG));
  if (NPA <= 0) {
    warn_profile(p, line_of_count(p), kNoPoints,
                 "the count of points is " + std::to_string(NPA) + ": the profile has no survey");
  } else {
    bool above = true, below = true;
    for (int I = 1; I <= NPA; ++I) {
      above = above && p.HIN(I) > 0.0f;
      below = below && p.HIN(I) < 0.0f;
    }
    if (above || below) {
      warn_profile(p, p.first_line, kDatum,
                   std::string("every surveyed point lies ") + (above ? "above" : "below") +
                       " the datum: the profile has no mean-sea-level contour to measure its "
                       "erosion from");
    }
  }

  const std::int32_t IRNG = range_number_of(p.header.RNG);
  if (digits_beside_range_number(name)) {
    warn_profile(p, p.first_line, kRangeName,
                 "the range name gives range number " + std::to_string(IRNG) +
                     ": the number is read from the third character on, at most three digits "
                     "(\"R-17\" is range 17)");
  }
  // A profile without a name has been warned about as a blank line.
  if (tables_ != nullptr && !name.empty()) look_over_storm(p, IRNG);
  look_over_header_words(p);
  if (NPA > 0) {
    look_over_elevations(p);
    look_over_depths(p);
  }
  compare_with_neighbours(p);

  if (const long first = range_names_.first_use(p.header.RNG, p.first_line); first != 0) {
    warn_profile(p, p.first_line, kDuplicate, "the range name also names the profile at " + place(first));
  }
  look_over_texts(p, name);
}

// The names as the text files beside the records show them.
void CountySource::look_over_texts(const SurveyedProfile& p, const std::string& name) {
  if (starts_like_a_formula(name)) {
    warn_profile(p, p.first_line, kFormula,
                 "the range name starts as a spreadsheet formula does: profiles.csv and "
                 "contours.csv write it behind a quote mark ('" + name + "), as text");
  }
  if (!is_utf8(p.header.RNG) || !is_utf8(p.header.text2)) {
    warn_profile(p, p.first_line, kLatin1,
                 "the range name or the date holds bytes that are not UTF-8: they are read as "
                 "Latin-1 (\"" + utf8_from_latin1(name) + "\") in the tables, plots and map; the "
                 "eight files keep the bytes as they are");
  }
  if (holds_control_character(p.header.RNG) || holds_control_character(p.header.text2)) {
    warn_profile(p, p.first_line, kControl,
                 "the range name or the date holds a control character, which a terminal showing a "
                 "file could take for a command: the tables, plots and map show it as U+FFFD (\"" +
                     text_for_files(name) + "\"); the eight files keep the bytes as they are");
  }
}

void CountySource::look_over_storm(const SurveyedProfile& p, std::int32_t IRNG) {
  const StormParameters& par = *tables_;
  if (range_group(par, IRNG) == 0) {
    warn_profile(p, p.first_line, kNoGroup,
                 "range number " + std::to_string(IRNG) +
                     " lies outside every range group: the profile gets no storm");
  }
  if (IRNG < 1 || IRNG > par.NSURGE) {
    warn_profile(p, p.first_line, kNoSurge,
                 "range number " + std::to_string(IRNG) +
                     " has no SURGE value: its peak storm tide is 0");
    return;
  }
  const float S = par.SURGE(IRNG);
  if (S > 0.0f && S <= plausible::kHighestStormTide) return;
  std::string text = "the peak storm tide of range number " + std::to_string(IRNG) + " is " +
                     shortest_decimal(S) + " ft (" + surge_place(IRNG) + ")";
  if (!(S > 0.0f)) {
    text += ": the profile gets no storm above the datum";
  } else {
    text += ", higher than the " + one_decimal(plausible::kHighestStormTide) + " ft of any storm tide on record";
    if (S >= 99.95f) text += ", and the report prints it as ****";
    // A digit out of place, or centimetres, where either gives a storm tide.
    const auto storm_tide = [](float v) { return v >= plausible::kLowestStormTide && v <= plausible::kHighestStormTide; };
    std::string causes;
    if (storm_tide(S / 10.0f)) causes = "a digit out of place (" + one_decimal(S / 10.0f) + " ft)";
    if (storm_tide(S / 30.48f)) {
      causes += (causes.empty() ? "" : ", or ") + std::string("typed in centimetres (") + shortest_decimal(S) +
                " cm is " + two_decimals(S / 30.48f) + " ft)";
    }
    text += ": " + (causes.empty() ? std::string() : causes + "? ") + "SURGE is in feet above mean sea level";
  }
  warn_profile(p, p.first_line, kStormTide, text);
}

// A point far above any dune, or one that stands out from both of its
// neighbours as no surveyed beach does: a digit out of place.
void CountySource::look_over_elevations(const SurveyedProfile& p) {
  const int NPA = p.header.NPA;
  // A profile wholly above the datum (a bluff, a platform) is warned about as such.
  bool reaches_datum = false;
  for (int I = 1; I <= NPA; ++I) reaches_datum = reaches_datum || p.HIN(I) <= 0.0f;
  for (int I = 1; I <= NPA; ++I) {
    const float z = p.HIN(I);
    const bool high = reaches_datum && z > plausible::kHighestPoint;
    const bool spike = I > 1 && I < NPA &&
                       std::min(std::abs(z - p.HIN(I - 1)), std::abs(z - p.HIN(I + 1))) > plausible::kSpike &&
                       (z - p.HIN(I - 1)) * (z - p.HIN(I + 1)) > 0.0f;
    if (!high && !spike) continue;
    std::string where = "point " + std::to_string(I);
    if (const std::string columns = elevation_columns(I); !columns.empty()) where += " (" + columns + ")";
    std::string text = where + " is " + two_decimals(z) + " ft";
    if (I > 1 && I < NPA) {
      text += " between " + two_decimals(p.HIN(I - 1)) + " and " + two_decimals(p.HIN(I + 1)) + " ft";
    }
    text += high ? ", far above any dune a storm reaches (60 ft)"
                 : ": no beach jumps " + one_decimal(std::min(std::abs(z - p.HIN(I - 1)), std::abs(z - p.HIN(I + 1)))) +
                       " ft between neighbouring points";
    // The value with its point one place to the left, or with its sign
    // turned, where that fits its neighbours.
    if (I > 1 && I < NPA) {
      const float tenth = z / 10.0f;
      const float lo = std::min(p.HIN(I - 1), p.HIN(I + 1)) - plausible::kSpike / 4.0f;
      const float hi = std::max(p.HIN(I - 1), p.HIN(I + 1)) + plausible::kSpike / 4.0f;
      if (tenth >= lo && tenth <= hi) {
        text += ": a digit out of place? " + two_decimals(tenth) + " fits its neighbours";
      } else if (-z >= lo && -z <= hi) {
        text += ": its sign lost? " + two_decimals(-z) + " fits its neighbours";
      }
    }
    warn_profile(p, line_of_point(p, I), kElevation, text);
    return;  // one a profile: the first shows where to look
  }
}

// Header line 2 names the survey's units and datum: METERS, or a datum
// other than the mean sea level the storm tides stand on.
void CountySource::look_over_header_words(const SurveyedProfile& p) {
  const std::string* texts[] = {&p.header.text3, &p.header.text4, &p.header.text5};
  for (int k = 0; k < 3; ++k) {
    std::string word(without_trailing_blanks(*texts[k]));
    word.erase(0, word.find_first_not_of(' '));
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
    const bool metres = names_metres(word);
    if (!metres && !names_other_datum(word)) continue;
    std::string where = "header line 2";
    if (const std::string columns = header_text_columns(k); !columns.empty()) where += ", " + columns;
    if (metres) {
      warn_profile(p, line_of_count(p), kUnits,
                   where + ": \"" + word + "\" names metres, but distances and elevations are read in "
                   "feet: convert the survey to feet (1 m = 3.2808 ft)");
      return;
    }
    warn_profile(p, line_of_count(p), kUnits,
                 where + ": \"" + word + "\" names a datum, but elevations are read as feet above "
                 "mean sea level, the datum of the storm tides: shift the survey to mean sea level, "
                 "or give the storm tides on " + word);
    return;
  }
}

// Depths far too small for their distance from the shoreline, as elevations
// in metres against distances in feet give: a profile flatter than silt.
void CountySource::look_over_depths(const SurveyedProfile& p) {
  const int NPA = p.header.NPA;
  int deepest = 1;
  for (int I = 2; I <= NPA; ++I) {
    if (p.HIN(I) < p.HIN(deepest)) deepest = I;
  }
  // The shoreline: the last point at or above the datum before the deepest.
  int shore = 0;
  for (int I = 1; I < deepest; ++I) {
    if (p.HIN(I) >= 0.0f) shore = I;
  }
  float lowest = p.HIN(deepest);
  float highest = lowest;
  for (int I = 1; I <= NPA; ++I) highest = std::max(highest, p.HIN(I));
  widest_extent_ = std::max(widest_extent_, p.XIN(NPA) - p.XIN(1));
  highest_ = std::max(highest_, highest);
  lowest_ = std::min(lowest_, lowest);
  if (first_profile_line_ == 0) first_profile_line_ = p.first_line;
  if (shore == 0 || lowest > -3.0f) return;
  const float run = p.XIN(deepest) - p.XIN(shore);
  if (run < 500.0f) return;
  const float A = -lowest / std::cbrt(run * run);
  if (A >= plausible::kFlattestProfileA) return;
  warn_profile(p, p.first_line, kUnits,
               "the profile reaches " + two_decimals(lowest) + " ft only " + one_decimal(run) +
                   " ft from its shoreline, flatter than any sandy beach (as Dean's A, " +
                   std::to_string(A).substr(0, 5) + " ft^(1/3), below 0.05): elevations in metres "
                   "against distances in feet? both are read in feet");
}

// A profile lying wholly above or below its two neighbours, which agree
// with each other, where all three are surveyed: its datum shifted.
void CountySource::compare_with_neighbours(const SurveyedProfile& p) {
  Neighbour here;
  here.name = std::string(without_trailing_blanks(p.header.RNG));
  here.first_line = p.first_line;
  here.compared = p.header.NPA > 1 && elevation_at(p, plausible::kShiftCompared, here.z);
  here.IRNG = range_number_of(p.header.RNG);
  const Neighbour& a = before_last_;
  const Neighbour& b = last_;
  // The profiles run along the shore in the order of their range numbers: one
  // out of that order, whose digits swapped fit it, is likely a typing slip.
  if (a.IRNG > 0 && a.IRNG < here.IRNG && (b.IRNG < a.IRNG || b.IRNG > here.IRNG)) {
    if (const std::int32_t meant = swapped_between(b.IRNG, a.IRNG, here.IRNG); meant != 0) {
      diagnostics_->warning(
          survey_name(), b.first_line, kRangeOrder,
          "profile \"" + b.name + "\": range number " + std::to_string(b.IRNG) + " lies out of the order of its neighbours \"" +
              a.name + "\" and \"" + here.name + "\": its digits swapped? range " + std::to_string(meant) +
              " lies between them; the range number chooses the profile's storm tide and range group");
    }
  }
  if (a.compared && b.compared && here.compared &&
      std::abs(a.z - here.z) <= plausible::kNeighboursAgree &&
      std::min(std::abs(b.z - a.z), std::abs(b.z - here.z)) > plausible::kShift &&
      (b.z - a.z) * (b.z - here.z) > 0.0f && !diagnostics_->counted(survey_name(), kShifted)) {
    const float by = b.z - (a.z + here.z) / 2.0f;
    diagnostics_->warning(
        survey_name(), b.first_line, kShifted,
        "profile \"" + b.name + "\" lies " + one_decimal(std::abs(by)) + " ft " + (by > 0 ? "above" : "below") +
            " its neighbours \"" + a.name + "\" and \"" + here.name + "\" " + std::to_string(static_cast<int>(plausible::kShiftCompared)) +
            " ft seaward of the monument (" + two_decimals(b.z) + " against " + two_decimals(a.z) + " and " +
            two_decimals(here.z) + " ft): its elevations on another datum? shift them to the datum of the others");
  }
  before_last_ = std::move(last_);
  last_ = std::move(here);
}

void CountySource::look_over_survey_end() {
  if (survey_over_) return;
  survey_over_ = true;
  // Every profile short and low, as a survey in metres read as feet is.
  if (first_profile_line_ == 0 || widest_extent_ >= plausible::kMetricExtent ||
      highest_ >= plausible::kMetricRelief || lowest_ <= -plausible::kMetricRelief) {
    return;
  }
  diagnostics_->warning(survey_name(), first_profile_line_, kUnits,
                       "every profile spans at most " + one_decimal(widest_extent_) + " ft and lies between " +
                           two_decimals(lowest_) + " and " + two_decimals(highest_) +
                           " ft, as a survey in metres read as feet does: the survey is read in feet; "
                           "convert it (1 m = 3.2808 ft)");
}

}  // namespace dune
