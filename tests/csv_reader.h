// Reading profiles.csv and contours.csv back in tests: a strict RFC 4180
// reader, rows by column name, and fields read back as floats or doubles.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace dune::testing {

using Table = std::vector<std::vector<std::string>>;

// An RFC 4180 reader: every record must end in CRLF.
inline Table parse_csv(const std::string& text) {
  Table rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    std::string& field = rows.back().back();
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\r') {
      EXPECT_EQ(text.substr(i, 2), "\r\n") << "at byte " << i;
      ++i;
      if (i + 1 < text.size()) rows.emplace_back(1);
    } else {
      EXPECT_NE(c, '\n') << "bare line feed at byte " << i;
      EXPECT_NE(c, '"') << "quote inside an unquoted field at byte " << i;
      field += c;
    }
  }
  EXPECT_FALSE(quoted);
  EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
  return rows;
}

// The rows of a table by column name, the header row checked.
inline std::vector<std::map<std::string, std::string>> records(const std::string& text,
                                                        const std::vector<std::string>& header) {
  const Table t = parse_csv(text);
  EXPECT_EQ(t.at(0), header);
  std::vector<std::map<std::string, std::string>> out;
  for (std::size_t r = 1; r < t.size(); ++r) {
    EXPECT_EQ(t[r].size(), header.size()) << "row " << r;
    std::map<std::string, std::string> m;
    for (std::size_t k = 0; k < header.size() && k < t[r].size(); ++k) m[header[k]] = t[r][k];
    out.push_back(m);
  }
  return out;
}

inline const std::vector<std::string> kProfilesHeader = {
    "profile",          "range",           "range_number",
    "survey_date",      "A",               "storm_tide_ft",
    "dune_elevation_ft", "crest_ft",       "volume_cy_per_ft",
    "gross_eroded_cy_per_ft", "eroded_below_datum_cy_per_ft", "deposited_cy_per_ft",
    "balance_residual_cy_per_ft", "erosion_limit_ft",
    "erosion_limit_elevation_ft", "plus8_retreat_landward_ft", "crest_retreat_landward_ft",
    "msl_retreat_landward_ft", "top_contour", "top_elevation_ft",
    "msl_pre_storm_ft", "msl_post_storm_ft", "survey_start_ft",
    "survey_low_ft",    "overtopped",      "cut_through",
    "cut_through_down_to_ft", "erosion_at_survey_end", "shallow_survey",
    "no_storm",         "moved_without_storm", "volume_invalid", "placement"};
inline const std::vector<std::string> kContoursHeader = {
    "profile",      "range",         "contour",             "elevation_ft",
    "pre_storm_ft", "post_storm_ft", "retreat_landward_ft", "report_retreat_landward_ft",
    "cut_through",  "landward_face_ft"};

// The value a field holds, read back as a float or a double; the whole
// field must be used.
template <class Real>
Real read_back(const std::string& field) {
  Real v{};
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  EXPECT_TRUE(ec == std::errc() && end == field.data() + field.size()) << '"' << field << '"';
  return v;
}
}  // namespace dune::testing
