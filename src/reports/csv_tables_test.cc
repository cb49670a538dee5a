// profiles.csv and contours.csv: exact values and quoting on a hand-made
// grid, agreement with the fixed-column files on the example county, and
// runs with the tables and plots leaving the eight files as they are.
#include "reports/csv_tables.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "records/error.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(DUNE_SOURCE_DIR) / "examples" / "county";
// The directory count in the last comparison test relies on this list holding eight names.
const char* const kEightFiles[] = {"COUNTY.dn1", "SURVEY.DAT", "INITIAL.DAT", "ERODED.DAT",
                                   "AVALUE.OUT", "VOLUME.OUT", "t.out",       "fort.2"};

using Table = std::vector<std::vector<std::string>>;

// An RFC 4180 reader: every record must end in CRLF.
Table parse_csv(const std::string& text) {
  // Starting with one row of one empty field keeps rows.back().back() valid from the first byte.
  // Empty text therefore comes back as a single empty field, and the CRLF check at the end reports
  // it.
  Table rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Taken afresh for every byte, because adding a field or a row can move the strings and leave
    // an older reference dangling.
    std::string& field = rows.back().back();
    if (quoted) {
      // Inside quotes a doubled quote stands for one and a single quote ends the quoting, so the
      // next byte has to be looked at first. The bytes "R,""7" give R,"7.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty()) {
      // A quote opens quoting only at the very start of a field; later in an unquoted field it
      // falls to the last branch and is reported.
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\r') {
      // The two-byte substring is cut short at the end of the text, so a lone final carriage
      // return fails here without reading past the end.
      EXPECT_EQ(text.substr(i, 2), "\r\n") << "at byte " << i;
      ++i;
      // The index now stands on the line feed. A new row is started only when more text follows,
      // otherwise the closing CRLF would leave an extra row with one empty field.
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
std::vector<std::map<std::string, std::string>> records(const std::string& text,
                                                        const std::vector<std::string>& header) {
  const Table t = parse_csv(text);
  // The checks in this helper are EXPECT and not ASSERT, because a fatal assertion needs a
  // function returning void and this one returns the rows.
  EXPECT_EQ(t.at(0), header);
  std::vector<std::map<std::string, std::string>> out;
  for (std::size_t r = 1; r < t.size(); ++r) {
    EXPECT_EQ(t[r].size(), header.size()) << "row " << r;
    std::map<std::string, std::string> m;
    // The second bound keeps a short row from being read past its end. Its missing columns stay
    // out of the map, so a later at() on one of them throws.
    for (std::size_t k = 0; k < header.size() && k < t[r].size(); ++k) m[header[k]] = t[r][k];
    out.push_back(m);
  }
  return out;
}

// Names and order both count, since the header row is compared as a whole and each field is then
// keyed by its position here.
const std::vector<std::string> kProfilesHeader = {
    "profile",           "range",           "range_number",       "A",
    "storm_tide_ft",     "dune_elevation_ft", "volume_cy_per_ft", "top_contour",
    "top_elevation_ft",  "msl_pre_storm_ft",  "msl_post_storm_ft", "msl_displacement_ft"};
const std::vector<std::string> kContoursHeader = {
    "profile",      "range",         "contour",         "elevation_ft",
    "pre_storm_ft", "post_storm_ft", "displacement_ft", "cut_through"};

// The value a field holds, read back as a float or a double; the whole
// field must be used.
template <class Real>
Real read_back(const std::string& field) {
  // The type must be the one the value was written from. The text 0.1 read as a float equals 0.1f,
  // but read as a double it does not equal 0.1f widened, which is about 0.1000000015.
  Real v{};
  // from_chars skips no leading blanks and ignores the locale, so padding or a decimal comma fails
  // the check. An empty field fails too and leaves the value at zero.
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  EXPECT_TRUE(ec == std::errc() && end == field.data() + field.size()) << '"' << field << '"';
  return v;
}
// Reads a fixed-width column starting at a 0-based offset. Leading blanks are skipped and an
// all-blank column gives 0, but a line shorter than the offset makes substr throw.
double number(const std::string& line, std::size_t from, std::size_t width) {
  return std::strtod(line.substr(from, width).c_str(), nullptr);
}
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Two profiles on a grid set by hand: values that a short decimal form
// would change, a name that must be quoted, a dune cut through at its top
// contour, and a second profile wholly above the datum.
TEST(CsvTablesTest, EveryValueReadsBackExactlyAndNamesAreQuoted) {
  ScratchCounty dir;
  const std::string profiles_path = dir.name("profiles.csv");
  const std::string contours_path = dir.name("contours.csv");
  auto survey = std::make_unique<SurveyedProfile>();
  auto g = std::make_unique<WorkingGrid>();
  StormSeries series;
  SedimentBalance balance;
  StormParameters par;
  RunTotals totals;
  CsvTables tables(profiles_path, contours_path);

  // Padded with blanks to eight characters; the tables are expected to drop the padding and keep
  // the comma and the quote.
  survey->header.RNG = "R,\"7    ";
  series.IRNG = 7;
  series.WTL = 0.1;  // a double, not a float widened
  g->IDUNE = 1;
  g->NELM = 3;
  // Depths, positive downwards, so these contours lie at +1, 0 and -1 ft. The middle one is the
  // datum contour that the msl columns must pick.
  const float HA[] = {-1.0f, -0.0f, 1.0f};
  const float XPRE[] = {0.1f, 100.3f, 1e-7f};
  const float XA[] = {-12.345678f, 123456.79f, 3.4028235e38f};
  // The first two are about XA minus XPRE, but the third is not, so a table that worked out the
  // displacement itself instead of taking DIST would fail on contour 3.
  const float DIST[] = {-12.445678f, 123356.49f, -0.0f};
  // The grid counts from 1 and the arrays from 0, hence the J - 1.
  for (int J = 1; J <= 3; ++J) {
    g->HA(J) = HA[J - 1];
    g->XPRE(J) = XPRE[J - 1];
    g->XA(J) = XA[J - 1];
    g->DIST(J) = DIST[J - 1];
  }
  // The last three values are A, the volume and the top standing contour. With the top at 2,
  // contour 1 counts as cut through.
  tables.profile(ProfileResult{*survey, *g, series, balance, 0.1f, 1.0 / 3.0, 2});

  // The same survey, grid and series are changed for the second profile, so the first row is right
  // only if profile() has taken its values before it returns.
  survey->header.RNG = "DUNE 8  ";
  series.IRNG = 8;
  g->NELM = 1;  // its only contour at +1 ft
  tables.profile(ProfileResult{*survey, *g, series, balance, 0.2f, 0.0, 1});
  tables.finish(RunResult{par, totals});

  const auto p = records(dir.read("profiles.csv"), kProfilesHeader);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].at("profile"), "1");
  EXPECT_EQ(p[0].at("range"), "R,\"7");
  EXPECT_EQ(p[0].at("range_number"), "7");
  EXPECT_EQ(read_back<float>(p[0].at("A")), 0.1f);
  EXPECT_EQ(read_back<double>(p[0].at("storm_tide_ft")), 0.1);
  EXPECT_EQ(p[0].at("dune_elevation_ft"), "1");
  EXPECT_EQ(read_back<double>(p[0].at("volume_cy_per_ft")), 1.0 / 3.0);
  EXPECT_EQ(p[0].at("top_contour"), "2");
  // Compared as text because 0 and -0 are equal as numbers, and a stray minus sign would go
  // unseen.
  EXPECT_EQ(p[0].at("top_elevation_ft"), "0");
  EXPECT_EQ(read_back<float>(p[0].at("msl_pre_storm_ft")), 100.3f);
  EXPECT_EQ(read_back<float>(p[0].at("msl_post_storm_ft")), 123456.79f);
  EXPECT_EQ(read_back<float>(p[0].at("msl_displacement_ft")), 123356.49f);
  EXPECT_EQ(p[1].at("range"), "DUNE 8");
  EXPECT_EQ(p[1].at("top_elevation_ft"), "1");
  // With no contour at the datum the three fields must be empty, since a 0 would read as a real
  // position.
  for (const char* none : {"msl_pre_storm_ft", "msl_post_storm_ft", "msl_displacement_ft"}) {
    EXPECT_EQ(p[1].at(none), "") << none;
  }
  // The parser has already undone the quoting, so the raw bytes are searched to see that the quote
  // was doubled and the field enclosed.
  EXPECT_NE(dir.read("profiles.csv").find("\"R,\"\"7\""), std::string::npos);

  const auto c = records(dir.read("contours.csv"), kContoursHeader);
  // Three contours from the first profile and one from the second, in the order the profiles were
  // given.
  ASSERT_EQ(c.size(), 4u);
  for (int J = 1; J <= 3; ++J) {
    SCOPED_TRACE(J);
    const auto& row = c[static_cast<std::size_t>(J - 1)];
    EXPECT_EQ(row.at("range"), "R,\"7");
    EXPECT_EQ(row.at("contour"), std::to_string(J));
    EXPECT_EQ(read_back<float>(row.at("elevation_ft")), -HA[J - 1]);
    EXPECT_EQ(read_back<float>(row.at("pre_storm_ft")), XPRE[J - 1]);
    EXPECT_EQ(read_back<float>(row.at("post_storm_ft")), XA[J - 1]);
    EXPECT_EQ(read_back<float>(row.at("displacement_ft")), DIST[J - 1]);
    EXPECT_EQ(row.at("cut_through"), J < 2 ? "1" : "0");
  }
  EXPECT_EQ(c[1].at("elevation_ft"), "0");  // the datum contour, not "-0"
  EXPECT_EQ(c[3].at("profile"), "2");
  EXPECT_EQ(c[3].at("cut_through"), "0");
}

// The example county: the tables agree with VOLUME.OUT, AVALUE.OUT, the
// report's contour lines and ERODED.DAT to the decimals those print.
TEST(CsvTablesTest, ExampleCountyAgreesWithTheFixedColumnFiles) {
  ScratchCounty county;
  county.write_inputs(slurp(kExample / "COUNTY.IN"), slurp(kExample / "COUNTY.100"),
                      slurp(kExample / "efact5.dat"));
  const CountyOutcome outcome = run_county(county.dir(), RunOptions{.csv = true, .plot = false});
  ASSERT_EQ(outcome.status, 0) << outcome.messages;

  const auto p = records(county.read("profiles.csv"), kProfilesHeader);
  const std::vector<std::string> volume = lines_of(county.read("VOLUME.OUT"));
  const std::vector<std::string> avalue = lines_of(county.read("AVALUE.OUT"));
  // Both files hold one line per profile and no heading, so line i belongs to row i. The sizes
  // must match before the loop indexes them.
  ASSERT_EQ(p.size(), volume.size());
  ASSERT_EQ(p.size(), avalue.size());
  std::map<std::string, std::string> top;  // range -> top_contour
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& row = p[i];
    SCOPED_TRACE(row.at("range"));
    EXPECT_EQ(row.at("profile"), std::to_string(i + 1));
    EXPECT_EQ(row.at("range"), trimmed(volume[i].substr(0, 8)));
    // A value printed to two decimals may be off by half a unit, 0.005; the rest leaves room for
    // float rounding. A has four decimals, which gives 0.000051 below, and the one-decimal columns
    // further down use 0.051.
    EXPECT_NEAR(read_back<float>(row.at("msl_displacement_ft")), number(volume[i], 18, 10), 0.0051);
    EXPECT_NEAR(read_back<float>(row.at("msl_post_storm_ft")), number(volume[i], 28, 10), 0.0051);
    EXPECT_NEAR(read_back<double>(row.at("volume_cy_per_ft")), number(volume[i], 38, 10), 0.0051);
    EXPECT_NEAR(read_back<float>(row.at("A")), number(avalue[i], 13, 10), 0.000051);
    top[row.at("range")] = row.at("top_contour");
  }

  // Contours by range and elevation.
  struct Contour {
    float pre, post, displacement;
    bool cut;
    int number;
  };
  std::map<std::string, std::map<int, Contour>> contours;
  for (const auto& row : records(county.read("contours.csv"), kContoursHeader)) {
    // Whole feet serve as the key, so lookups need no float comparison. This relies on contours
    // lying at whole feet: the cast drops any fraction, and two contours in one foot would
    // overwrite each other.
    const int z = static_cast<int>(read_back<float>(row.at("elevation_ft")));
    contours[row.at("range")][z] =
        Contour{read_back<float>(row.at("pre_storm_ft")), read_back<float>(row.at("post_storm_ft")),
                read_back<float>(row.at("displacement_ft")), row.at("cut_through") == "1",
                std::stoi(row.at("contour"))};
  }
  // Fails if a range has no contour rows, or if two profiles share a name and so fall under one
  // key.
  ASSERT_EQ(contours.size(), p.size());

  // Every moved contour the report lists, from the top standing one down.
  int listed = 0;
  // The contours of the range whose block is being read. It is null before the first block and
  // again from the totals on, because the totals' contour lines carry the same words at the same
  // column but hold averages.
  const std::map<std::string, std::map<int, Contour>>::mapped_type* block = nullptr;
  for (const std::string& l : lines_of(county.read("COUNTY.dn1"))) {
    if (l.find("WTL=") != std::string::npos) {
      block = &contours.at(trimmed(l.substr(1, 8)));
    } else if (block && l.find(" FT. CONTOUR:  ") == 21) {
      // The report prints depth, negative above the datum, so a line showing -8.0 is looked up as
      // +8. Rounding gives a whole key whatever the last bit of the parsed number.
      const int z = static_cast<int>(std::lround(-number(l, 16, 5)));
      const Contour& c = block->at(z);
      EXPECT_FALSE(c.cut) << l;
      EXPECT_NEAR(c.post, number(l, 46, 9), 0.051) << l;
      EXPECT_NEAR(c.displacement, number(l, 72, 9), 0.051) << l;
      ++listed;
    } else if (l.find("TOTALS FOR ALL PROFILES") != std::string::npos) {
      block = nullptr;
    }
  }
  // Without this the test would pass even if no report line matched the pattern and nothing was
  // compared.
  EXPECT_GT(listed, 100);

  // ERODED.DAT: the contours from the top standing one down to -20 ft, and
  // exactly those stand.
  const std::vector<std::string> eroded = lines_of(county.read("ERODED.DAT"));
  // Starts after the title line. Each record is three heading lines, the second holding the point
  // count, and then the point lines, so the index is moved by hand.
  for (std::size_t i = 1; i < eroded.size();) {
    const std::string name = trimmed(eroded[i].substr(0, 8));
    SCOPED_TRACE(name);
    const int n = static_cast<int>(number(eroded[i + 1], 24, 3));
    const auto& by_z = contours.at(name);
    i += 3;
    ASSERT_GT(n, 0);
    for (int k = 0; k < n; ++k) {
      // Five points to a line, each 15 characters wide, with the position at offset 0 and the
      // elevation at 8. Point k = 7 is thus on the second line, starting at column 30.
      const std::string& l = eroded[i + static_cast<std::size_t>(k / 5)];
      const int z = static_cast<int>(std::lround(number(l, 15 * (k % 5) + 8, 7)));
      const Contour& c = by_z.at(z);
      EXPECT_NEAR(c.post, number(l, 15 * (k % 5), 7), 0.051) << z;
      EXPECT_FALSE(c.cut) << z;
      if (k == 0) {
        EXPECT_EQ(std::to_string(c.number), top.at(name));
      }
    }
    // The index still stands on the first point line, so this is the elevation of the top standing
    // contour. Contours deeper than the file's -20 ft limit are covered too and must not be marked
    // as cut.
    const int first = static_cast<int>(std::lround(number(eroded[i], 8, 7)));
    for (const auto& [z, c] : by_z) EXPECT_EQ(c.cut, z > first) << z;
    // Rounds up to whole lines: 7 points take 2 lines and 5 points take 1.
    i += static_cast<std::size_t>((n + 4) / 5);
  }
}

// The tables and the plots are additions: the eight files of a run with
// both are byte for byte those of a plain run, and a plain run writes
// nothing else.
TEST(CsvTablesTest, TablesAndPlotsLeaveTheEightFilesAsTheyAre) {
  ScratchCounty root;
  const fs::path plain = fs::path(root.dir()) / "plain", both = fs::path(root.dir()) / "both";
  for (const fs::path& d : {plain, both}) {
    fs::create_directories(d);
    // The inputs are copied so that the runs write into the scratch folders and never into the
    // example itself.
    for (const char* f : {"COUNTY.IN", "COUNTY.100", "efact5.dat"}) fs::copy_file(kExample / f, d / f);
  }
  ASSERT_EQ(run_county(plain.string()).status, 0);
  ASSERT_EQ(run_county(both.string(), RunOptions{.csv = true, .plot = true}).status, 0);
  for (const char* f : kEightFiles) EXPECT_EQ(slurp(plain / f), slurp(both / f)) << f;
  int entries = 0;
  // The iterator does not go into subfolders, so a plots folder would count as one extra entry and
  // still be noticed.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(plain)) ++entries;
  EXPECT_EQ(entries, 3 + 8);
  for (const char* f : {"profiles.csv", "contours.csv", "plots/index.html"}) {
    EXPECT_TRUE(fs::exists(both / f)) << f;
  }
}

// Failures to write are errors naming the file, never silent.
TEST(CsvTablesTest, WriteFailuresNameTheFile) {
  {
    // On Linux every write to this device fails for lack of space. The second argument is the name
    // the message is expected to show, not the path opened.
    OutputFile full("/dev/full", "FULL.csv");
    // Outside the try block, so the error is expected from close() alone; an exception from the
    // write would fail the test.
    full.write("a,b\r\n");
    try {
      full.close();
      ADD_FAILURE() << "no error from a full device";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "FULL.csv: No space left on device");
    }
  }
  ScratchCounty county;
  county.write_inputs(slurp(kExample / "COUNTY.IN"), slurp(kExample / "COUNTY.100"),
                      slurp(kExample / "efact5.dat"));
  // A folder under the table's name makes opening it for writing fail even for the superuser,
  // which removing write permission would not.
  fs::create_directories(fs::path(county.dir()) / "contours.csv");
  const CountyOutcome outcome = run_county(county.dir(), RunOptions{.csv = true, .plot = false});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.messages,
            "dune-erosion: " + county.name("contours.csv") + ": cannot create: Is a directory\n");
}

}  // namespace
}  // namespace dune::testing
