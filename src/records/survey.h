// The survey file COUNTY.IN and the profile record, the layout shared by
// the survey and the three profile files (SURVEY.DAT, INITIAL.DAT,
// ERODED.DAT).
//
//   county-code line   (A3)
//   per profile:
//     header line 1    (A8,A8,I2,2F12.3,F7.2)  range name, text, integer, three reals
//     header line 2    (A8,A8,A8,4I3,/)        three texts, NPA, three spare integers
//     spare line       skipped by the "/" of header line 2
//     coordinates      (5(F7.1,1X,F7.2))       NPA (distance, elevation) pairs, five a line
#pragma once

#include <cstdint>
#include <string>

#include "records/format.h"
#include "records/layout.h"
#include "records/one_based.h"
#include "records/record_file.h"

namespace dune {

struct ProfileHeader {
  // Header line 1. Only the range name is used; the rest passes through.
  std::string RNG = std::string(8, ' ');
  std::string text2 = std::string(8, ' ');
  std::int32_t number = 0;
  float real1 = 0.0f, real2 = 0.0f, real3 = 0.0f;
  // Header line 2.
  std::string text3 = std::string(8, ' ');
  std::string text4 = std::string(8, ' ');
  std::string text5 = std::string(8, ' ');
  std::int32_t NPA = 0;
  std::int32_t spare1 = 0, spare2 = 0, spare3 = 0;
};

// The surveyed profile as read. Points beyond the first 200 that this
// profile does not fill keep the values of earlier profiles.
struct SurveyedProfile {
  static constexpr int kPoints = 999;
  ProfileHeader header;
  OneBased<float, kPoints> XIN;  // distance from the monument, ft, seaward positive
  OneBased<float, kPoints> HIN;  // elevation, ft above the datum
  long first_line = 0;           // line of header line 1 in the survey file
  // The columns of every coordinate field as read, one field after the
  // other, when each line was plain and each field the edit of its value
  // (RecordReader::read_reals): the coordinates are then written back as
  // these columns. as_written is false for a profile not read from a file.
  bool as_written = false;
  std::string fields_as_written;
};

// The points one reading of a profile sets: the first 200 (cleared first)
// and the first NPA.
int points_read(const ProfileHeader& h);

// Gives `to` the profile just read into `from`: its header, its line, the
// points its reading set and its fields as written (exchanged, not copied:
// `from` is left to be read into again). The other points of `to` keep
// what they held, so a profile read elsewhere and taken this way leaves
// `to` as a reading into `to` itself would have left it.
void take_profile_read(SurveyedProfile& from, SurveyedProfile& to);

// Reads COUNTY.IN one profile at a time.
class SurveyReader {
 public:
  explicit SurveyReader(RecordReader& in) : in_(in) {}

  // The county-code line; its code is not used.
  void read_county_code();

  // Header line 1 of the next profile. False when the survey is over: at the
  // end of the file, or at a line that cannot be read as a header line; in
  // that case `why_not` is the reason ("" at the end of the file).
  bool read_first_header(SurveyedProfile& p, std::string& why_not);

  // Header line 2, the spare line and the coordinate lines. Throws Error
  // when a line is missing or a field cannot be read.
  void read_rest(SurveyedProfile& p);

 private:
  RecordReader& in_;
  std::string what_;  // names the record being read, for end-of-file messages
};

// Writes one profile record: the header lines as read, with the counts
// N, 0, N, 0 on header line 2, the empty spare line, and N points given by
// point(I) -> {distance, elevation} for I = 1 to N.
void write_profile_header(RecordWriter& out, const ProfileHeader& h, int N);

using CoordinateLayout = Layout<"(5(F7.1,1X,F7.2))">;

// The most columns a profile's coordinate fields take.
inline constexpr std::size_t kMostCoordinateColumns =
    CoordinateLayout::written_columns(2 * SurveyedProfile::kPoints);


// The profile record of the first N points of `p`, from the columns of its
// fields as read.
void write_profile_record_as_written(RecordWriter& out, const SurveyedProfile& p, int N);

template <class Point>
void write_profile_record(RecordWriter& out, const ProfileHeader& h, int N, Point point) {
  write_profile_header(out, h, N);
  // Value j is the distance (j even) or the elevation (j odd) of point j / 2 + 1.
  const std::size_t values = N < 0 ? 0 : 2 * static_cast<std::size_t>(N);
  out.write_reals(CoordinateLayout{}, values, [&](std::size_t j) {
    const auto [x, z] = point(static_cast<int>(j / 2) + 1);
    return j % 2 == 0 ? x : z;
  });
}

}  // namespace dune
