/*
 * Reads survey profiles one at a time and writes them back in the same record layout. The
 * county-code line is read first, then read_first_header and read_rest alternate for each profile,
 * because both continue from where the shared reader stands. Coordinates are held as numbers and
 * as the columns read, and take_profile_read hands both to another profile.
 */
#include "records/survey.h"

#include <algorithm>

namespace dune {
namespace {

const Format kCountyCode("(A3)");
constexpr Layout<"(A8,A8,I2,2F12.3,F7.2)"> kHeader1;
constexpr Layout<"(A8,A8,A8,4I3,/)"> kHeader2;

constexpr int kPointsCleared = 200;

void name_record(std::string& what, const char* record, const ProfileHeader& h) {
  what.assign(record);
  what.append(" of profile \"");
  what.append(without_trailing_blanks(h.RNG));
  what.append("\"");
}

}  // namespace

void SurveyReader::read_county_code() {
  std::string CCODE(3, ' ');
  in_.read(kCountyCode, "the county-code line", CCODE);
}

bool SurveyReader::read_first_header(SurveyedProfile& p, std::string& why_not) {
  why_not.clear();
  ProfileHeader& h = p.header;
  try {
    in_.read(kHeader1, "header line 1", h.RNG, h.text2, h.number, h.real1, h.real2, h.real3);
  } catch (const EndOfFile&) {
    return false;
  } catch (const BadField& e) {
    why_not = e.what();
    return false;
  }
  // Taken before read_rest moves the reader past this line.
  p.first_line = in_.line_number();
  return true;
}

void SurveyReader::read_rest(SurveyedProfile& p) {
  ProfileHeader& h = p.header;
  name_record(what_, "header line 2", h);
  in_.read(kHeader2, what_, h.text3, h.text4, h.text5, h.NPA, h.spare1, h.spare2, h.spare3);

  // With NPA = 5, points 6 to 200 end up zero, not left over from an earlier profile.
  for (int I = 1; I <= kPointsCleared; ++I) {
    p.XIN(I) = 0.0f;
    p.HIN(I) = 0.0f;
  }
  // A count of zero or less reads no point but still consumes a line.
  name_record(what_, "coordinate lines", h);
  const std::size_t values = 2 * static_cast<std::size_t>(std::max(h.NPA, 0));
  // Cleared first, so a read that throws cannot leave the previous profile's true behind.
  p.as_written = false;
  if (p.fields_as_written.capacity() < kMostCoordinateColumns) p.fields_as_written.reserve(kMostCoordinateColumns);
  // Value j is the distance (j even) or the elevation (j odd) of point j / 2 + 1.
  p.as_written = in_.read_reals(
      CoordinateLayout{}, what_, values,
      [&](std::size_t j, float v) {
        const int I = static_cast<int>(j / 2) + 1;
        (j % 2 == 0 ? p.XIN(I) : p.HIN(I)) = v;
      },
      &p.fields_as_written);
}

int points_read(const ProfileHeader& h) {
  // NPA = 5 gives 200, 300 gives 300 and 1200 gives 999.
  return std::clamp(h.NPA, kPointsCleared, SurveyedProfile::kPoints);
}

// Does not test p.as_written; the caller must do so before relying on the stored columns.
void write_profile_record_as_written(RecordWriter& out, const SurveyedProfile& p, int N) {
  write_profile_header(out, p.header, N);
  // A negative N would wrap to a huge unsigned count.
  const std::size_t values = N < 0 ? 0 : 2 * static_cast<std::size_t>(N);
  out.write_as_written(CoordinateLayout{}, values, p.fields_as_written);
}

void take_profile_read(SurveyedProfile& from, SurveyedProfile& to) {
  to.header = from.header;
  to.first_line = from.first_line;
  to.as_written = from.as_written;
  to.fields_as_written.swap(from.fields_as_written);
  const int n = points_read(from.header);
  for (int I = 1; I <= n; ++I) {
    to.XIN(I) = from.XIN(I);
    to.HIN(I) = from.HIN(I);
  }
}

void write_profile_header(RecordWriter& out, const ProfileHeader& h, int N) {
  out.write(kHeader1, h.RNG, h.text2, h.number, h.real1, h.real2, h.real3);
  // N replaces the stored NPA, and the spare integers read are not written back.
  out.write(kHeader2, h.text3, h.text4, h.text5, N, 0, N, 0);
}

}  // namespace dune
