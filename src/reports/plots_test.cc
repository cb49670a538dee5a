// plots/: every SVG well-formed, holding the three profiles point for point;
// index.html a self-contained page with one row per profile linking to its
// plot; odd range names and a profile without a storm; a folder that cannot
// be made.
#include "reports/plots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(DUNE_SOURCE_DIR) / "examples" / "county";

// One start or empty tag as the checker saw it. Attribute values are kept raw, so a reference such
// as &amp; is not decoded.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
};

// Accepts only the ASCII part of XML's name characters. Digits, hyphens and dots may not come
// first, so a name starting with one is read as empty and the callers report it.
bool name_char(char c, bool first) {
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
  return letter || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

// "" when `text` holds only characters and well-formed references.
std::string reference_problem(const std::string& text) {
  for (std::size_t i = text.find('&'); i != std::string::npos; i = text.find('&', i + 1)) {
    // A bare ampersand is caught in one of two ways: "A & B" has no semicolon after it, while in
    // "A & B; C" the text between the two is not a known reference.
    const std::size_t end = text.find(';', i);
    if (end == std::string::npos) return "unterminated reference";
    const std::string ref = text.substr(i + 1, end - i - 1);
    const bool named = ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos";
    // Decimal digits are checked from index 1, as in #39, and hexadecimal ones from index 2, as in
    // #x27. The size test comes first so that ref[1] exists.
    const bool numeric = ref.size() > 1 && ref[0] == '#' &&
                         ref.find_first_not_of(ref[1] == 'x' ? "0123456789abcdefABCDEF" : "0123456789",
                                               ref[1] == 'x' ? 2 : 1) == std::string::npos;
    if (!named && !numeric) return "bad reference &" + ref + ";";
  }
  // Read as unsigned, because a signed char would make every byte of a multi-byte character
  // negative and so look like a control character.
  for (unsigned char c : text) {
    if (c < 0x20 && c != '\n' && c != '\t' && c != '\r') return "control character";
  }
  return "";
}

bool valid_utf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length. Zero marks bytes that cannot lead: continuation bytes, 0xC0
    // and 0xC1, which would only encode ASCII in a longer form, and those above 0xF4, beyond the
    // last code point.
    const std::size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                                          : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      // Each following byte must have the form 10xxxxxx. A lone 0xE9 announces three bytes, so in
      // "\xE9</svg>" the check fails at the '<'.
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// A small XML checker: "" when `doc` is well-formed (one root, tags nested
// and closed, attributes quoted and not repeated, references known, UTF-8),
// otherwise what is wrong. The elements found go to `elements`.
std::string xml_problem(const std::string& doc, std::vector<Element>& elements) {
  if (!valid_utf8(doc)) return "not UTF-8";
  // Names of the tags still open, innermost last. An end tag must match the last one, and an empty
  // list means the position is outside the root.
  std::vector<std::string> open;
  int roots = 0;
  std::size_t i = 0;
  // This and read_name move the shared position i, so the order in which they are called is what
  // parses a tag.
  const auto skip_blanks = [&] {
    while (i < doc.size() && std::string_view(" \t\r\n").find(doc[i]) != std::string_view::npos) ++i;
  };
  const auto read_name = [&] {
    const std::size_t start = i;
    while (i < doc.size() && name_char(doc[i], i == start)) ++i;
    return doc.substr(start, i - start);
  };
  while (i < doc.size()) {
    if (doc[i] != '<') {
      // Without a further '<' find gives npos, and min turns that into the end of the document.
      const std::size_t end = std::min(doc.find('<', i), doc.size());
      const std::string text = doc.substr(i, end - i);
      if (open.empty() && text.find_first_not_of(" \t\r\n") != std::string::npos) {
        return "text outside the root";
      }
      if (const std::string p = reference_problem(text); !p.empty()) return p;
      i = end;
      continue;
    }
    if (doc.compare(i, 4, "<!--") == 0) {
      // The search starts after the opening four characters, so the dashes of "<!-->" cannot close
      // the comment they open.
      const std::size_t end = doc.find("-->", i + 4);
      if (end == std::string::npos) return "unterminated comment";
      i = end + 3;
    } else if (doc.compare(i, 2, "<?") == 0) {
      // An XML declaration is allowed only at the very first byte; even a blank line before it is
      // an error.
      if (i != 0 || doc.compare(0, 6, "<?xml ") != 0) return "processing instruction";
      const std::size_t end = doc.find("?>", i);
      if (end == std::string::npos) return "unterminated declaration";
      i = end + 2;
    } else if (doc.compare(i, 2, "</") == 0) {
      i += 2;
      const std::string name = read_name();
      skip_blanks();
      if (i >= doc.size() || doc[i] != '>') return "bad end tag " + name;
      if (open.empty() || open.back() != name) return "end tag " + name + " does not match";
      open.pop_back();
      ++i;
    } else {
      ++i;
      Element e;
      e.name = read_name();
      // Markup such as a DOCTYPE also ends here, since '!' cannot start a name. The checker
      // refuses it rather than skipping it.
      if (e.name.empty()) return "bad tag at " + std::to_string(i);
      // The count goes up only when no tag is open, because && skips the increment for nested
      // elements.
      if (open.empty() && ++roots > 1) return "second root " + e.name;
      for (;;) {
        const std::size_t before = i;
        skip_blanks();
        if (i >= doc.size()) return "unterminated tag " + e.name;
        if (doc[i] == '>' || doc.compare(i, 2, "/>") == 0) break;
        // The position before the blanks tells whether there were any, so a="1"b="2" is refused.
        if (i == before) return "no blank before an attribute of " + e.name;
        const std::string attribute = read_name();
        if (attribute.empty() || i >= doc.size() || doc[i] != '=') return "bad attribute in " + e.name;
        ++i;
        const char quote = i < doc.size() ? doc[i] : '\0';
        if (quote != '"' && quote != '\'') return "unquoted attribute " + attribute;
        // Only the same kind of quote closes the value, so the other kind may stand inside it.
        const std::size_t end = doc.find(quote, i + 1);
        if (end == std::string::npos) return "unterminated attribute " + attribute;
        const std::string value = doc.substr(i + 1, end - i - 1);
        if (value.find('<') != std::string::npos) return "< in attribute " + attribute;
        if (const std::string p = reference_problem(value); !p.empty()) return p;
        // emplace leaves an existing entry alone and returns false, which is how a repeated name
        // shows.
        if (!e.attributes.emplace(attribute, value).second) return "repeated attribute " + attribute;
        i = end + 1;
      }
      if (doc[i] == '>') {
        open.push_back(e.name);
        ++i;
      } else {
        i += 2;
      }
      // Elements are added in the order their tags start, so the first is the root. After an error
      // the list still holds those read before it.
      elements.push_back(std::move(e));
    }
  }
  if (!open.empty()) return "unclosed " + open.back();
  return roots == 1 ? "" : "no root";
}

TEST(PlotsTest, TheCheckerCatchesWhatABrowserWouldRefuse) {
  std::vector<Element> e;
  EXPECT_EQ(xml_problem("<?xml version=\"1.0\"?>\n<svg a=\"1\"><g/><text>A &amp; B</text></svg>\n", e), "");
  // Each of these trips a different check: nesting, quoting, a bare ampersand, a second root, a
  // repeated attribute, a cut-off UTF-8 sequence and '<' in a value.
  for (const char* bad : {"<svg><g></svg>", "<svg a=1/>", "<svg>A & B</svg>", "<svg/><svg/>",
                          "<svg a=\"1\" a=\"2\"/>", "<svg>\xE9</svg>", "<svg a=\"<\"/>"}) {
    EXPECT_NE(xml_problem(bad, e), "") << bad;
  }
}

double number(const std::string& line, std::size_t from, std::size_t width) {
  return std::strtod(line.substr(from, width).c_str(), nullptr);
}

// (range name, point count) of each record of a file in the survey layout;
// `first` is the line of the first record (0-based).
std::vector<std::pair<std::string, int>> record_counts(const std::string& text, std::size_t first) {
  std::vector<std::pair<std::string, int>> counts;
  const std::vector<std::string> lines = lines_of(text);
  // A record needs at least its name line and its count line, so a single leftover line ends the
  // loop.
  for (std::size_t i = first; i + 1 < lines.size();) {
    std::string name = lines[i].substr(0, 8);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const int n = static_cast<int>(number(lines[i + 1], 24, 3));
    counts.emplace_back(name, n);
    // Three heading lines and then five points to a line, rounded up: 16 points take 4, so the
    // next record is 7 lines on. A record without points still has one point line.
    i += 3 + static_cast<std::size_t>(n == 0 ? 1 : (n + 4) / 5);
  }
  return counts;
}

int points_in(const std::vector<Element>& elements, const std::string& id) {
  for (const Element& e : elements) {
    if (e.name != "polyline" || !e.attributes.count("id") || e.attributes.at("id") != id) continue;
    const std::string& p = e.attributes.at("points");
    if (p.empty()) return 0;
    // Points are separated by single blanks, so there is one more point than blanks. An empty list
    // gives 0 above, and a missing polyline gives -1, which no expected count can equal.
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
  // Counted in the input and not in SURVEY.DAT, which stops at the first point below -20 ft; the
  // plots must show the whole survey.
  const auto surveyed = record_counts(c.read("COUNTY.IN"), 1);
  const auto initial = record_counts(c.read("INITIAL.DAT"), 1);
  const auto eroded = record_counts(c.read("ERODED.DAT"), 1);
  // Fatal checks, because the loop below indexes all three lists by plot number.
  ASSERT_EQ(surveyed.size(), plot_names.size());
  ASSERT_EQ(initial.size(), plot_names.size());
  ASSERT_EQ(eroded.size(), plot_names.size());
  std::set<std::string> files;
  // Comparing whole sets catches a leftover or misnamed file as well as a missing one.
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
    // The suffix tells the two panels' polylines apart; both must hold the full point count, even
    // if one shows only part of the profile.
    for (const char* panel : {"", "-whole"}) {
      EXPECT_EQ(points_in(elements, std::string("surveyed") + panel), surveyed[k].second);
      EXPECT_EQ(points_in(elements, std::string("initial") + panel), initial[k].second);
      EXPECT_EQ(points_in(elements, std::string("eroded") + panel), eroded[k].second);
    }
    EXPECT_NE(svg.find("vertical exaggeration"), std::string::npos);
  }

  const std::string page = c.read("plots/index.html");
  const std::size_t body = page.find("<tbody>"), end = page.find("</tbody>");
  ASSERT_TRUE(body != std::string::npos && end != std::string::npos);
  std::size_t at = body;
  for (const std::string& name : plot_names) {
    at = page.find("<tr>", at);
    ASSERT_LT(at, end);
    // The link must come before the end of this row, so one in a later row does not count. A
    // missing link gives npos, which fails the comparison too.
    const std::size_t link = page.find("<a href=\"" + name + "\">", at);
    EXPECT_LT(link, page.find("</tr>", at)) << name;
    // Steps past the start of this row, or the next search would find the same one again.
    ++at;
  }
  // Holds both when a later table follows and when there is no further row, since npos is larger
  // than any position.
  EXPECT_GT(page.find("<tr>", at), end);  // no other row
  for (const char* outside : {"http:", "https:", "src=", "<link", "@import", "url("}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
}

TEST(PlotsTest, ExampleCounty) {
  ScratchCounty c;
  c.write_inputs(slurp(kExample / "COUNTY.IN"), slurp(kExample / "COUNTY.100"),
                 slurp(kExample / "efact5.dat"));
  const CountyOutcome outcome = run_county(c.dir(), RunOptions{.csv = false, .plot = true});
  ASSERT_EQ(outcome.status, 0) << outcome.messages;
  check_plots(c, {"001-R-1.svg", "002-R-4.svg", "003-R-9.svg", "004-R-17.svg", "005-R-26.svg",
                  "006-R-38.svg", "007-R-51.svg", "008-R-66.svg", "009-R-84.svg",
                  "010-R-101.svg"});
  // R-1's dune is cut through down to +8 ft and R-9's crest is below it.
  const std::string page = c.read("plots/index.html");
  // The attribute keeps the value at full precision while the cell shows one decimal.
  EXPECT_NE(page.find("<td class=\"num\" data-v=\"118.769135\">118.8</td>"), std::string::npos);
  // Searching from R-9's link keeps the empty cell of an earlier row from satisfying the check.
  const std::size_t r9 = page.find("003-R-9.svg");
  EXPECT_NE(page.find("<td class=\"num\" data-v=\"\">\u2014</td>", r9), std::string::npos);
}

// A range name with markup characters and a byte that is not UTF-8, and a
// range outside every group of the parameter file (no storm, nothing moves).
TEST(PlotsTest, OddNamesAndAProfileWithoutAStorm) {
  ScratchCounty c;
  // The name fills the eight-character field exactly: R-7 and five awkward characters, each of
  // which becomes one underscore in the file name.
  c.write_inputs("ABC\n" + profile_record("R-7<&\xE9\"'", plain_beach()) +
                 profile_record("R-250", plain_beach(16)));
  const CountyOutcome outcome = run_county(c.dir(), RunOptions{.csv = false, .plot = true});
  ASSERT_EQ(outcome.status, 0) << outcome.messages;
  check_plots(c, {"001-R-7_____.svg", "002-R-250.svg"});
  // The single byte 0xE9 is shown as the character with that code, encoded as two bytes of UTF-8,
  // so the plot stays valid whatever byte the input holds.
  EXPECT_NE(c.read("plots/001-R-7_____.svg").find("R-7&lt;&amp;\u00e9&quot;&#39;"), std::string::npos);
  EXPECT_NE(c.read("plots/index.html").find(">R-7&lt;&amp;\u00e9&quot;&#39;</a>"), std::string::npos);
  EXPECT_NE(c.read("plots/002-R-250.svg").find("peak storm tide 0.0 ft"), std::string::npos);
}

// The table's recession of a contour: by elevation, cut through above the
// highest standing contour, none where the grid has no such contour.
TEST(PlotsTest, RecessionOfAContour) {
  auto g = std::make_unique<WorkingGrid>();
  g->NELM = 3;  // contours at +9, +8 and +7 ft
  for (int J = 1; J <= 3; ++J) {
    // Depths -9, -8 and -7 ft, that is elevations +9, +8 and +7.
    g->HA(J) = static_cast<float>(J - 10);
    // Negative displacements are expected back as positive recessions: contour 2 has -21 and gives
    // 21. Multiples of 10.5 are exact in a float, so they can be compared for equality.
    g->DIST(J) = -10.5f * static_cast<float>(J);
  }
  using Kind = Recession::Kind;
  const struct {
    int ITOP;
    float elevation;
    Kind kind;
    float feet;
  } cases[] = {
      {1, 8.0f, Kind::Moved, 21.0f},  {2, 8.0f, Kind::Moved, 21.0f}, {3, 8.0f, Kind::CutThrough, 0.0f},
      {1, 0.0f, Kind::None, 0.0f},    {1, 7.0f, Kind::Moved, 31.5f},
  };
  for (const auto& c : cases) {
    // With the top at 2 the +8 ft contour is itself the highest standing one and has moved; with
    // the top at 3 it lies above and is cut through.
    const Recession r = recession_at(*g, c.ITOP, c.elevation);
    EXPECT_EQ(r.kind, c.kind) << c.ITOP << " " << c.elevation;
    EXPECT_EQ(r.feet, c.feet) << c.ITOP << " " << c.elevation;
  }
}

TEST(PlotsTest, AFolderThatCannotBeMadeEndsTheRun) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-7", plain_beach()));
  // A plain file already holds the folder's name, so creating the folder fails whatever the
  // permissions.
  c.write("plots", "a file in the way\n");
  const CountyOutcome outcome = run_county(c.dir(), RunOptions{.csv = false, .plot = true});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.messages, "dune-erosion: " + c.name("plots") + ": cannot create: File exists\n");
}

}  // namespace
}  // namespace dune::testing
