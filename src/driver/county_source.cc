#include "driver/county_source.h"

#include <cstdio>
#include <string_view>

#include "records/text.h"

namespace dune {
namespace {

constexpr float kHighestStormTide = 30.0f;  // ft: above any storm tide on record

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

std::string one_decimal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

// The digits of a range name that its range number is not made of: "R17"
// gives range 7, "R-1234" range 123.
bool digits_beside_range_number(std::string_view name) {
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
      warn_profile(p, line_of_point(p, I), kDecreasing,
                   "the distance decreases from " + one_decimal(p.XIN(I - 1)) + " to " +
                       one_decimal(p.XIN(I)) + " ft at point " + std::to_string(I));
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

  const std::int32_t IRNG = rangec(p.header.RNG);
  if (digits_beside_range_number(name)) {
    warn_profile(p, p.first_line, kRangeName,
                 "the range name gives range number " + std::to_string(IRNG) +
                     ": the number is read from the third character on, at most three digits "
                     "(\"R-17\" is range 17)");
  }
  // A profile without a name has been warned about as a blank line.
  if (tables_ != nullptr && !name.empty()) look_over_storm(p, IRNG);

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
                 "Latin-1 (\"" + utf8_from_latin1(name) + "\") in the tables, plots, map and run "
                 "record; the eight files keep the bytes as they are");
  }
}

void CountySource::look_over_storm(const SurveyedProfile& p, std::int32_t IRNG) {
  const StormParameters& par = *tables_;
  bool grouped = false;
  for (int J = 1; J <= par.NHYD && !grouped; ++J) {
    grouped = par.ITAB(J) <= IRNG && IRNG < par.ITAB(J + 1);
  }
  if (!grouped) {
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
  if (S > 0.0f && S <= kHighestStormTide) return;
  std::string text = "the peak storm tide of range number " + std::to_string(IRNG) + " is " +
                     shortest_decimal(S) + " ft (" + surge_place(IRNG) + ")";
  if (!(S > 0.0f)) {
    text += ": the profile gets no storm above the datum";
  } else {
    text += ", higher than the " + one_decimal(kHighestStormTide) + " ft of any storm tide on record";
    if (S >= 99.95f) text += ", and the report prints it as ****";
  }
  warn_profile(p, p.first_line, kStormTide, text);
}

}  // namespace dune
