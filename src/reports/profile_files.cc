/*
 * Writes the title lines and then one record per profile to each of the three profile files. The
 * survey and the eroded profile are cut at 20 ft below the datum before writing, while the initial
 * one goes out with its NINIT points. A record takes a point count and, unless the survey goes out
 * as read, a function giving point I, counted from 1, as position and elevation.
 */
#include "reports/profile_files.h"

#include <utility>

namespace dune {
namespace {

constexpr Layout<"('INITIAL SURVEY DATA')"> kSurveyTitle;
constexpr Layout<"('INITIAL SMOOTHED DATA')"> kInitialTitle;
constexpr Layout<"('ERODED-SMOOTHED DATA')"> kErodedTitle;

constexpr float kCutElevation = -20.0f;
constexpr float kCutDepth = 20.0f;

}  // namespace

void write_profile_file_titles(RecordWriter& survey, RecordWriter& initial, RecordWriter& eroded) {
  survey.write(kSurveyTitle);
  initial.write(kInitialTitle);
  eroded.write(kErodedTitle);
}

int survey_record_points(const SurveyedProfile& p) {
  for (int I = 1; I <= p.header.NPA; ++I) {
    // The first low point ends the record even if later ones rise again: 5, -19, -21, -18 gives 2.
    // A point at exactly -20 is kept.
    if (p.HIN(I) < kCutElevation) return I - 1;
  }
  return p.header.NPA < 0 ? 0 : p.header.NPA;
}

int eroded_record_last(const WorkingGrid& g, int ITOP) {
  for (int I = ITOP; I <= g.NELM; ++I) {
    // HA is a depth, positive downward. When contour ITOP is itself too deep the result is ITOP -
    // 1, which makes NEROD 0 in write_eroded_record.
    if (g.HA(I) > kCutDepth) return I - 1;
  }
  return g.NELM;
}

void write_survey_record(RecordWriter& survey, const SurveyedProfile& p) {
  const int NSURV = survey_record_points(p);
  // The fields as read are the bytes their values' edit gives.
  if (p.as_written) {
    write_profile_record_as_written(survey, p, NSURV);
    return;
  }
  write_profile_record(survey, p.header, NSURV,
                       [&](int I) { return std::pair(p.XIN(I), p.HIN(I)); });
}

void write_initial_record(RecordWriter& initial, const ProfileHeader& h, const WorkingGrid& g) {
  write_profile_record(initial, h, g.NINIT,
                       [&](int I) { return std::pair(g.XINIT(I), g.HINIT(I)); });
}

void write_eroded_record(RecordWriter& eroded, const ProfileHeader& h, const WorkingGrid& g,
                         int ITOP) {
  const int IEROD = eroded_record_last(g, ITOP);
  const int NEROD = IEROD - ITOP + 1;
  write_profile_record(eroded, h, NEROD, [&](int K) {
    const int I = ITOP + K - 1;
    return std::pair(g.XA(I), -g.HA(I));
  });
}

}  // namespace dune
