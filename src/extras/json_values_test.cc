#include "extras/json_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace dune {
namespace {

// Text of the records as the JSON files hold it: valid UTF-8 whatever bytes
// the inputs held, with no control character a terminal could act on.
TEST(JsonValuesTest, TextIsValidUtf8WithoutControls) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"COUNTY.IN:12: warning: \"R-4\"", "\"COUNTY.IN:12: warning: \\\"R-4\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"\n\t\r", "\"\\n\\t\\r\""},
      // Every other control (C0, DEL, C1 in UTF-8 or of Latin-1) is U+FFFD.
      {std::string("\x01\x1b\x7f\0", 4), "\"" + kReplacement + kReplacement + kReplacement + kReplacement + "\""},
      {"\xC2\x85\xC2\x9B" "1m\xC2\xA0", "\"" + kReplacement + kReplacement + "1m\xC2\xA0\""},
      {"\x80", "\"" + kReplacement + "\""},
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x8A \xE2\x88\x92", "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x8A \xE2\x88\x92\""},
      // A byte of another code page, an overlong form, a surrogate and a
      // sequence cut short: each byte read as Latin-1.
      {"R-7\xE9", "\"R-7\xC3\xA9\""},
      {"\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},
      {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0" + kReplacement + "\""},
      {"\xE2\x82", "\"\xC3\xA2" + kReplacement + "\""},
      // U+FFFF is no character, but valid UTF-8: it stands as it is.
      {"\xEF\xBF\xBF", "\"\xEF\xBF\xBF\""},
  };
  for (const Case& k : cases) EXPECT_EQ(json_dump(json_text(k.bytes)), k.json) << k.json;
}

// A number as the map writes it: the decimals the tables write, never the
// binary value's tail; a whole value without ".0"; null for no number.
TEST(JsonValuesTest, NumbersKeepTheirDecimals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Json value;
    const char* text;
  };
  const Case cases[] = {
      {json_single(123.45f), "123.45"},
      {json_single(static_cast<float>(33.745598)), "33.745598"},
      {json_single(-116.47806f), "-116.47806"},
      {json_single(0.1f), "0.1"},
      {json_single(8.0f), "8"},
      {json_single(-0.0), "0"},
      {json_single(100000.0f), "100000"},
      {json_single(0.0001f), "0.0001"},
      {json_single(3.5e-5f), "3.5e-05"},
      {json_single(1e30f), "1e+30"},
      {json_single(1e39), "null"},  // beyond single precision
      {json_single(nan), "null"},
      {json_exact(704512.375), "704512.375"},
      {json_exact(717980.0), "717980"},
      {json_exact(static_cast<float>(98.3)), "98.30000305175781"},  // the float as given
      {json_exact(1e30), "1e+30"},
      {json_exact(inf), "null"},
      {json_degrees(-80.36843901), "-80.368439"},
      {json_degrees(27.58838614), "27.5883861"},
      {json_degrees(27.58838617), "27.5883862"},
      {json_degrees(-80.0), "-80.0"},
      {json_degrees(-1e-9), "0.0"},
      {json_degrees(5e-5), "5e-05"},
  };
  for (const Case& k : cases) EXPECT_EQ(json_dump(k.value), k.text) << k.text;
}

// Bytes no caller made valid are written as U+FFFD, never thrown.
TEST(JsonValuesTest, InvalidUtf8IsNeverThrown) {
  EXPECT_EQ(json_dump(Json("R-7\xE9")), "\"R-7\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace dune
