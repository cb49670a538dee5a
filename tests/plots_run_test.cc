// Whole runs with plots/: every SVG well-formed, holding the three profiles
// point for point; index.html a self-contained page with one row per
// profile linking to its plot; odd range names and a profile without a
// storm; a folder that cannot be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "extras/plots.h"
#include "results/profile_figures.h"
#include "tests/csv_reader.h"
#include "tests/scratch_county.h"
#include "tests/xml_checker.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;


// (range name, point count) of each record of a file in the survey layout;
// `first` is the line of the first record (0-based).
std::vector<std::pair<std::string, int>> record_counts(const std::string& text, std::size_t first) {
  std::vector<std::pair<std::string, int>> counts;
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t i = first; i + 1 < lines.size();) {
    std::string name = lines[i].substr(0, 8);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const int n = static_cast<int>(number_at(lines[i + 1], 24, 3));
    counts.emplace_back(name, n);
    i += 3 + static_cast<std::size_t>(n == 0 ? 1 : (n + 4) / 5);
  }
  return counts;
}

int points_in(const std::vector<Element>& elements, const std::string& id) {
  for (const Element& e : elements) {
    if (e.name != "polyline" || !e.attributes.count("id") || e.attributes.at("id") != id) continue;
    const std::string& p = e.attributes.at("points");
    if (p.empty()) return 0;
    int n = 1;
    for (char c : p) n += c == ' ';
    return n;
  }
  return -1;
}

// Every plot of a run: well-formed, with the surveyed, initial and eroded
// profiles of SURVEY's, INITIAL.DAT's and ERODED.DAT's counts in both
// panels; index.html with one row per profile in order, each linking to its
// plot, and nothing fetched from elsewhere.
void check_plots(const ScratchCounty& c, const std::vector<std::string>& plot_names) {
  const auto surveyed = record_counts(c.read("COUNTY.IN"), 1);
  const auto initial = record_counts(c.read("INITIAL.DAT"), 1);
  const auto eroded = record_counts(c.read("ERODED.DAT"), 1);
  ASSERT_EQ(surveyed.size(), plot_names.size());
  ASSERT_EQ(initial.size(), plot_names.size());
  ASSERT_EQ(eroded.size(), plot_names.size());
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(fs::path(c.dir()) / "plots")) {
    files.insert(entry.path().filename().string());
  }
  std::set<std::string> expected(plot_names.begin(), plot_names.end());
  expected.insert("index.html");
  EXPECT_EQ(files, expected);

  for (std::size_t k = 0; k < plot_names.size(); ++k) {
    SCOPED_TRACE(plot_names[k]);
    const std::string svg = c.read("plots/" + plot_names[k]);
    std::vector<Element> elements;
    ASSERT_EQ(xml_problem(svg, elements), "");
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0].name, "svg");
    EXPECT_EQ(elements[0].attributes["xmlns"], "http://www.w3.org/2000/svg");
    for (const char* panel : {"", "-whole"}) {
      EXPECT_EQ(points_in(elements, std::string("surveyed") + panel), surveyed[k].second);
      EXPECT_EQ(points_in(elements, std::string("initial") + panel), initial[k].second);
      EXPECT_EQ(points_in(elements, std::string("eroded") + panel), eroded[k].second);
    }
    EXPECT_NE(svg.find("vertical exaggeration"), std::string::npos);
  }

  const std::string page = c.read("plots/index.html");
  const std::size_t body = page.find("<tbody>", page.find("<table id=\"profiles\">"));
  const std::size_t end = page.find("</tbody>", body);
  ASSERT_TRUE(body != std::string::npos && end != std::string::npos);
  std::size_t at = body;
  for (const std::string& name : plot_names) {
    at = page.find("<tr ", at);
    ASSERT_LT(at, end);
    const std::size_t link = page.find("<a href=\"" + name + "\">", at);
    EXPECT_LT(link, page.find("</tr>", at)) << name;
    ++at;
  }
  EXPECT_GT(page.find("<tr", at), end);  // no other row
  for (const char* outside : {"http:", "https:", "<link", "@import", "url("}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  // The page loads the plots beside it, each once, for printing, and
  // nothing else.
  std::vector<std::string> loaded;
  for (std::size_t i = page.find("src=\""); i != std::string::npos; i = page.find("src=\"", i + 1)) {
    loaded.push_back(page.substr(i + 5, page.find('"', i + 5) - i - 5));
  }
  EXPECT_EQ(loaded, plot_names);
}

// The row of the profile whose plot is `plot`, from <tr to </tr>.
std::string row_of(const std::string& page, const std::string& plot) {
  const std::size_t link = page.find("<td><a href=\"" + plot + "\">");
  if (link == std::string::npos) return "";
  const std::size_t from = page.rfind("<tr ", link);
  return page.substr(from, page.find("</tr>", link) - from);
}

TEST(PlotsRunTest, ExampleCounty) {
  ScratchCounty c;
  c.write_example_inputs();
  const CountyOutcome outcome = run_county(c.dir(), RunOptions{.csv = false, .plot = true});
  ASSERT_EQ(outcome.status, 0) << outcome.messages;
  check_plots(c, {"001-R-1.svg", "002-R-4.svg", "003-R-9.svg", "004-R-17.svg", "005-R-26.svg",
                  "006-R-38.svg", "007-R-51.svg", "008-R-66.svg", "009-R-84.svg",
                  "010-R-101.svg"});
  // R-1's +8 ft contour retreated 125.5 ft; R-9's crest is below +8 ft.
  const std::string page = c.read("plots/index.html");
  EXPECT_NE(row_of(page, "001-R-1.svg").find("<td class=\"num\" data-v=\"125.51013\">125.5</td>"),
            std::string::npos);
  EXPECT_NE(row_of(page, "003-R-9.svg").find("<td class=\"num\" data-v=\"\">\u2014</td>"),
            std::string::npos);

  // Every flag of the county, on the page and on the plots: every dune cut
  // through, R-9 and R-101 overtopped, R-38 surveyed to -12.4 ft only.
  const std::map<std::string, std::vector<std::string>> flags = {
      {"001-R-1.svg", {"cut-through"}},
      {"002-R-4.svg", {"cut-through"}},
      {"003-R-9.svg", {"overtopped", "cut-through"}},
      {"004-R-17.svg", {"cut-through"}},
      {"005-R-26.svg", {"cut-through"}},
      {"006-R-38.svg", {"cut-through", "shallow-survey"}},
      {"007-R-51.svg", {"cut-through"}},
      {"008-R-66.svg", {"cut-through"}},
      {"009-R-84.svg", {"cut-through"}},
      {"010-R-101.svg", {"overtopped", "cut-through"}},
  };
  for (const auto& [plot, keys] : flags) {
    SCOPED_TRACE(plot);
    const std::string row = row_of(page, plot);
    std::string joined;
    for (const std::string& k : keys) joined += (joined.empty() ? "" : " ") + k;
    EXPECT_EQ(row.rfind("<tr data-flags=\"" + joined + "\">", 0), 0u) << row.substr(0, 60);
    for (const std::string& k : keys) {
      EXPECT_NE(row.find("class=\"badge badge-" + k + "\""), std::string::npos) << k;
    }
  }
  EXPECT_NE(row_of(page, "003-R-9.svg").find("overtopped by 4.6 ft"), std::string::npos);
  EXPECT_NE(c.read("plots/003-R-9.svg").find("overtopped by 4.6 ft"), std::string::npos);
  EXPECT_NE(c.read("plots/006-R-38.svg").find("surveyed to \u221212.4 ft only"), std::string::npos);

  // The chart, and the parameters as the run used them.
  for (const char* part : {"<svg id=\"alongshore\"", "id=\"chart-volume\"", "id=\"chart-limit\"",
                           "id=\"chart-plus8\"", "class=\"flag-mark flag-overtopped\"",
                           "<table id=\"erosion-factors\">", "it scales nothing",
                           "<select id=\"flag-filter\">"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // The provenance beside the totals: the run record's options, inputs and warnings.
  const std::size_t made_from = page.find("<section id=\"run-record\"");
  ASSERT_NE(made_from, std::string::npos);
  EXPECT_LT(page.find("<table id=\"totals\">"), made_from);
  EXPECT_LT(made_from, page.find("<h2>Along the shore</h2>"));
  const std::string footer = page.substr(made_from, page.find("</section>", made_from) - made_from);
  const std::string record = c.read("run-record.json");
  for (const char* input : {"COUNTY.IN", "COUNTY.100", "efact5.dat"}) {
    const std::size_t at = record.find("\"sha256\": \"", record.find(std::string("\"") + input + "\""));
    ASSERT_NE(at, std::string::npos) << input;
    EXPECT_NE(footer.find(std::string(input) + " <code>" + record.substr(at + 11, 64) + "</code>"),
              std::string::npos)
        << input;
    // Every plot's footer names its inputs by the first digits of the same digests.
    for (const char* plot : {"plots/001-R-1.svg", "plots/010-R-101.svg"}) {
      EXPECT_NE(c.read(plot).find(std::string(input) + " " + record.substr(at + 11, 12) + "  \u00b7"),
                std::string::npos)
          << plot << " " << input;
    }
  }
  // and the profile's own lines of COUNTY.IN and the options that change the results.
  const std::string first = c.read("plots/001-R-1.svg");
  EXPECT_NE(first.find(">COUNTY.IN lines 2\u2013"), std::string::npos);
  EXPECT_NE(first.find("\u00b7  --placement=legacy</text>"), std::string::npos);
  EXPECT_NE(footer.find("<code>--plot</code>"), std::string::npos);
  // The example county gives no warning.
  EXPECT_NE(footer.find("<p>Warnings: 0</p>"), std::string::npos);

  // efact5.dat's 21 rows: an elevation and a factor each.
  const std::size_t factors = page.find("<table id=\"erosion-factors\">");
  int cells = 0;
  for (std::size_t i = page.find("<td>", factors); i < page.find("</table>", factors);
       i = page.find("<td>", i + 1)) {
    ++cells;
  }
  EXPECT_EQ(cells, 2 * 21);
}

// A range name with markup characters and a byte that is not UTF-8, and a
// range outside every group of the parameter file (no storm, nothing moves).
TEST(PlotsRunTest, OddNamesAndAProfileWithoutAStorm) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-7<&\xE9\"'", plain_beach()) +
                 profile_record("R-250", plain_beach(16)));
  const CountyOutcome outcome = run_county(c.dir(), RunOptions{.csv = false, .plot = true});
  ASSERT_EQ(outcome.status, 0) << outcome.messages;
  check_plots(c, {"001-R-7_____.svg", "002-R-250.svg"});
  EXPECT_NE(c.read("plots/001-R-7_____.svg").find("R-7&lt;&amp;\u00e9&quot;&#39;"), std::string::npos);
  EXPECT_NE(c.read("plots/index.html").find(">R-7&lt;&amp;\u00e9&quot;&#39;</a>"), std::string::npos);
  const std::string no_storm = c.read("plots/002-R-250.svg");
  EXPECT_NE(no_storm.find("peak storm tide 0.0 ft"), std::string::npos);
  EXPECT_NE(no_storm.find("No contour moved"), std::string::npos);
  EXPECT_NE(no_storm.find("no storm"), std::string::npos);
  EXPECT_NE(row_of(c.read("plots/index.html"), "002-R-250.svg").find("badge-no-storm"),
            std::string::npos);
}

// The example county with its second range group's hydrograph lost: R-51
// and the ranges after it have no storm, yet the slope relaxation moves
// their submerged slopes (R-51: 0.39 yd³/ft in VOLUME.OUT). The numbers
// stay; the plot, the page and profiles.csv say why there are any.
TEST(PlotsRunTest, AProfileWithoutAStormThatStillMoves) {
  ScratchCounty c;
  c.write_example_inputs();
  const std::vector<std::string> lines = lines_of(c.read("COUNTY.100"));
  std::string first_group;
  for (std::size_t i = 0; i < 65; ++i) first_group += lines[i] + "\n";
  c.write("COUNTY.100", first_group + "  0\n");  // hydrograph 2: no ordinates
  const CountyOutcome outcome = run_county(c.dir(), RunOptions{.csv = true, .plot = true});
  ASSERT_EQ(outcome.status, 0) << outcome.messages;
  EXPECT_NE(c.read("VOLUME.OUT").find("R-51          0.00      0.00    254.13      0.39"),
            std::string::npos);
  const auto p = records(c.read("profiles.csv"), kProfilesHeader);
  ASSERT_EQ(p.size(), 10u);
  // Group 1 keeps its storm and carries neither flag; group 2
  // carries both, in the table, on its plot and on the page.
  const std::string text(kMovedWithoutStorm);
  const std::string page = c.read("plots/index.html");
  for (std::size_t i = 0; i < p.size(); ++i) {
    SCOPED_TRACE(p[i].at("range"));
    const bool lost = i >= 6;
    EXPECT_EQ(p[i].at("no_storm") + p[i].at("moved_without_storm"), lost ? "11" : "00");
    const std::string plot = plot_file_name(static_cast<long>(i) + 1, p[i].at("range"));
    EXPECT_EQ(c.read("plots/" + plot).find(text) != std::string::npos, lost);
    EXPECT_EQ(c.read("plots/" + plot).find("no storm") != std::string::npos, lost);
    EXPECT_EQ(row_of(page, plot).find(text) != std::string::npos, lost);
  }
}

// The chart along the shore by range number: its axis titled, its lines
// broken where the ranges jump (R-4 to R-40, against a usual spacing of 1)
// and nowhere else, and the cut-through row giving the depth of the cut.
TEST(PlotsRunTest, TheChartBreaksWhereTheRangesJump) {
  ScratchCounty c;
  std::string survey = "ABC\n";
  for (const char* r : {"R-1", "R-2", "R-3", "R-4", "R-40"}) survey += profile_record(r, plain_beach(16));
  c.write_inputs(survey);
  const CountyOutcome outcome = run_county(c.dir(), RunOptions{.csv = true, .plot = true});
  ASSERT_EQ(outcome.status, 0) << outcome.messages;
  const std::string page = c.read("plots/index.html");
  EXPECT_NE(page.find("The lines break between R-4 and R-40:"), std::string::npos);
  const std::size_t path = page.find("<path id=\"chart-volume\" d=\"");
  ASSERT_NE(path, std::string::npos);
  const std::string d = page.substr(path, page.find("\"", path + 30) - path);
  EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 2) << d;
  EXPECT_EQ(std::count(d.begin(), d.end(), 'L'), 3) << d;
  EXPECT_NE(page.find(">range number</text>"), std::string::npos);
  const auto p = records(c.read("profiles.csv"), kProfilesHeader);
  ASSERT_EQ(p.at(0).at("cut_through"), "1");  // a 16 ft dune under a 10 ft storm tide
  const std::string depth = p.at(0).at("cut_through_down_to_ft");
  EXPECT_NE(page.find("class=\"flag-value\" font-size=\"12\" fill=\"#b35806\">+" + depth + "<"),
            std::string::npos);
}

// The golden offshore county's long flags (no storm tide with a cut dune,
// erosion past the survey's end): every flag line fits the plot's width,
// split in two where one would not; no flag reads "inf".
TEST(PlotsRunTest, FlagLinesStayOnThePlot) {
  const std::filesystem::path from = std::filesystem::path(DUNE_SOURCE_DIR) / "tests" / "golden" / "offshore";
  ScratchCounty c;
  c.write_inputs(slurp(from / "COUNTY.IN"), slurp(from / "COUNTY.100"), slurp(from / "efact5.dat"));
  ASSERT_EQ(run_county(c.dir(), RunOptions{.csv = false, .plot = true}).status, 0);
  int split = 0;
  for (const auto& e : std::filesystem::directory_iterator(c.name("plots"))) {
    if (e.path().extension() != ".svg") continue;
    const std::string svg = slurp(e.path());
    SCOPED_TRACE(e.path().filename().string());
    for (const char* id : {"id=\"flags\"", "id=\"flags-2\""}) {
      const std::size_t at = svg.find(id);
      if (at == std::string::npos) continue;
      const std::size_t from_text = svg.find('>', at) + 1;
      const std::string line = svg.substr(from_text, svg.find('<', from_text) - from_text);
      std::size_t characters = 0;
      for (char ch : line) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
      // 98 characters of the bold 15-unit type fill the 910 units beside the margin.
      EXPECT_LE(characters, 98u) << line;
      EXPECT_EQ(line.find("inf"), std::string::npos) << line;
      split += std::string(id) == "id=\"flags-2\"";
    }
    // R-4 has no surveyed point: its heading says so instead of "-inf ft".
    EXPECT_EQ(svg.find("inf ft"), std::string::npos);
  }
  EXPECT_NE(slurp(c.name("plots/008-R-4.svg")).find("no surveyed point"), std::string::npos);
  EXPECT_GE(split, 2);  // R-95 and NO-RANGE at least
}

// A survey without a profile: a page with an empty table and an empty
// chart, every coordinate a number.
// A survey without profiles fails, and draws no page.
TEST(PlotsRunTest, ASurveyWithoutProfiles) {
  ScratchCounty c;
  c.write_inputs("ABC\n");
  const CountyOutcome outcome = run_county(c.dir(), RunOptions{.csv = false, .plot = true});
  ASSERT_EQ(outcome.status, 1) << outcome.messages;
  EXPECT_FALSE(c.exists("plots/index.html"));
}

TEST(PlotsRunTest, AFolderThatCannotBeMadeEndsTheRun) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-7", plain_beach()));
  c.write("plots", "a file in the way\n");
  const CountyOutcome outcome = run_county(c.dir(), RunOptions{.csv = false, .plot = true});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.messages, "dune-erosion: " + c.name("plots") + ": cannot create: File exists" +
                                  c.partial_note() + "\n");
}

}  // namespace
}  // namespace dune::testing
