#include "records/survey.h"

#include <gtest/gtest.h>

#include "tests/reader_of.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace dune {
namespace {

using testing::reader_of;

// A profile record of `n` points, each distinct from the other profiles'.
std::string profile_text(const char* name, int n, int seed) {
  char line[64];
  std::snprintf(line, sizeof line, "%-8s%-8s%2d%12.3f%12.3f%7.2f\n", name, "TEXT", 1, 1.0, 2.0, 3.0);
  std::string s = line;
  std::snprintf(line, sizeof line, "%-8s%-8s%-8s%3d%3d%3d%3d\n", "A", "B", "C", n, 0, 0, 0);
  s += line;
  s += "\n";
  if (n <= 0) s += "\n";  // a count of zero still takes a coordinate line
  for (int I = 1; I <= n; ++I) {
    std::snprintf(line, sizeof line, "%7.1f %7.2f", 10.0 * I + seed, 0.01 * (I + 100 * seed));
    s += line;
    if (I % 5 == 0 || I == n) s += "\n";
  }
  return s;
}

// A profile read into a slot of its own (whose points hold whatever an
// older profile left there) and then taken leaves the profile it is taken
// into as reading into that profile itself does: points beyond 200 that a
// shorter profile does not read keep the longer one's.
TEST(SurveyTest, AProfileTakenFromElsewhereIsTheProfileReadInPlace) {
  const std::string text = "ABC\n" + profile_text("R-1", 300, 1) + profile_text("R-2", 250, 2) +
                           profile_text("R-3", 5, 3) + profile_text("R-4", 999, 4) +
                           profile_text("R-5", 0, 5);
  RecordReader in_place_file = reader_of(text), elsewhere_file = reader_of(text);
  SurveyReader in_place(in_place_file), elsewhere(elsewhere_file);
  in_place.read_county_code();
  elsewhere.read_county_code();
  SurveyedProfile kept, taken;
  std::array<SurveyedProfile, 2> slots;  // used in turn, as a ring's slots are
  for (SurveyedProfile& s : slots) {
    s.XIN.fill(-7.0f);
    s.HIN.fill(-7.0f);
  }
  std::string why_not;
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    SurveyedProfile& slot = slots[static_cast<std::size_t>(k) % slots.size()];
    ASSERT_TRUE(in_place.read_first_header(kept, why_not));
    in_place.read_rest(kept);
    ASSERT_TRUE(elsewhere.read_first_header(slot, why_not));
    elsewhere.read_rest(slot);
    take_profile_read(slot, taken);
    EXPECT_EQ(taken.header.RNG, kept.header.RNG);
    EXPECT_EQ(taken.header.NPA, kept.header.NPA);
    EXPECT_EQ(taken.first_line, kept.first_line);
    for (int I = 1; I <= SurveyedProfile::kPoints; ++I) {
      ASSERT_EQ(taken.XIN(I), kept.XIN(I)) << I;
      ASSERT_EQ(taken.HIN(I), kept.HIN(I)) << I;
    }
  }
}

}  // namespace
}  // namespace dune
