/*
 * Describes the command line's options as one table and answers from it: what a value does to
 * BatchOptions, which row a name or keyword means, what the help says, and which words record a
 * run's options. A row's apply function checks a value and stores it, returning an error text or
 * nothing; its record function turns the stored setting back into words. The order of the rows is
 * the order of the help, while record_rank orders the recorded words. The table is built at its
 * first use and then shared by the lookups, the usage text and the recording.
 */
#include "driver/option_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "extras/map_projection.h"
#include "records/program.h"
#include "records/warning_names.h"
#include "storm/placement.h"

namespace dune {
namespace {

using Result = std::optional<std::string>;
using Value = OptionSpec::Value;
using Stops = OptionSpec::Stops;
using Words = std::vector<std::string>;

// The shortest text that reads back to `v`.
std::string shortest(double v) {
  // The shortest form of a double takes at most 24 characters (sign, 17 digits, point and
  // exponent), so 32 cannot run out and the error code needs no look. 10.0 gives "10" and 2.5
  // gives "2.5".
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, end);
}

// "Z" or "Z,W": the upper and lower panels' exaggerations, each a number
// above 0; the lower panel keeps its default when W is not given.
bool read_exaggeration(const std::string& value, Exaggeration& e) {
  // The text must be a number to its last character. An empty text is tested for by itself,
  // because strtod then leaves `end` at the start, which is also the end; isfinite refuses "inf",
  // "nan" and overflow such as "1e999". `v` is written even when the number is refused.
  const auto number = [](const std::string& text, double& v) {
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(v) && v > 0;
  };
  // "20" sets the zone alone and leaves e.whole as it was; "20,8" sets both. "20," fails on its
  // empty second number, and "20,8,3" because "8,3" is not one number. When W is refused, Z has
  // been stored already, so a caller must not go on with `e` after false.
  const std::size_t comma = value.find(',');
  if (!number(value.substr(0, comma), e.zone)) return false;
  return comma == std::string::npos || number(value.substr(comma + 1), e.whole);
}

// stoi throws for a text with no number and for one beyond the range of int, which leaves `jobs`
// as it was. It stops quietly at the first character it cannot use, so `used` is what refuses
// "4x". A number below 1 is refused after it has been stored.
bool read_jobs(const std::string& value, int& jobs) {
  std::size_t used = 0;
  try {
    jobs = std::stoi(value, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used == value.size() && jobs >= 1;
}

// Edits (insertions, deletions, changes) from a to b.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // One row of the usual table is enough: after round i, row[j] is the distance from the first i
  // characters of `a` to the first j of `b`. It starts as the distances from an empty text, j
  // insertions each.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // The value up and to the left would be overwritten before it is needed, so it is carried
    // along in `diagonal`, and `above` saves row[j] for the next column.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // The cheapest of dropping a[i-1], inserting b[j-1], and keeping or changing the character.
      // Two swapped letters cost two edits: "--cvs" to "--csv" is 2, still near enough for
      // likely_meant.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A kind of warning as --allow and --strict= take it; an error text when
// it names none.
Result warning_name_problem(std::string_view option, const std::string& name) {
  if (!known_warning_name(name).empty()) return std::nullopt;
  std::string text = std::string(option) + ": '" + name + "' is no kind of warning";
  // The candidates are views of the names in the warning table, so the suggestion in the message
  // follows that table when a kind is added to it.
  std::vector<std::string_view> names;
  for (const WarningName& w : warning_names()) names.push_back(w.name);
  const std::string_view best = likely_meant(name, names);
  if (!best.empty()) text += "; did you mean " + std::string(best) + "?";
  return text + " (the kinds: doc/warnings.md)";
}

// An option that stands alone and sets one flag of the options, reached
// from them through `members` (&BatchOptions::run, &RunOptions::csv).
template <auto... members>
Result set_flag(std::string_view, const std::string&, BatchOptions& o) {
  (o .* ... .* members) = true;
  return {};
}

// An option whose value is a whole number of 1 or more (--jobs 4).
template <auto... members>
Result set_count(std::string_view named, const std::string& v, BatchOptions& o) {
  // The fold applies the members from left to right: &BatchOptions::run, &RunOptions::chunk
  // reaches o.run.chunk. The number is read straight into that field, so after an error the field
  // may hold the refused number.
  if (read_jobs(v, (o .* ... .* members))) return {};
  return std::string(named) + " needs a whole number of 1 or more, found '" + v + "'";
}

// Each row names what it gives, in the order of OptionSpec; a row leaves
// out what its option does not have (a keyword, a record, ...).
std::vector<OptionSpec> make_table() {
  return {
      {.name = "--jobs",
       .value = Value::Required,
       .help = {{"--jobs N",
                 "run up to N counties side by side (default: the number of cores);\n"
                 "with a core to spare for each, a county reads ahead and writes\n"
                 "behind its model on threads of their own; one county with four\n"
                 "cores or more models its profiles in chunks on all of them. The\n"
                 "files and messages are those of --jobs 1, the run on one thread"}},
       .apply = set_count<&BatchOptions::jobs>},
      {.name = "--chunk",
       .value = Value::Required,
       .help = {{"--chunk N",
                 "for testing: each county's profiles modelled in chunks of N\n"
                 "on two threads or more, whatever the cores"}},
       .apply = set_count<&BatchOptions::run, &RunOptions::chunk>},
      {.name = "--summary",
       .help = {{"--summary",
                 "print one line per folder: its profile count, the sum of its volumes,\n"
                 "warnings and how many profiles carry each flag (overtopped, ...)"}},
       .apply = set_flag<&BatchOptions::summary>},
      {.name = "--check",
       .help = {{"--check",
                 "check the inputs of each folder as a run would read them and\n"
                 "write nothing: every problem and every warning is reported as\n"
                 "FILE:LINE; exit status 1 when any would stop a run. Ends with\n"
                 "every value of COUNTY.100 as read, with its unit"}},
       .apply = set_flag<&BatchOptions::check>},
      {.name = "--strict",
       .value = Value::AfterEquals,
       .help = {{"--strict",
                 "a warning fails the folder (exit status 1); the files are still\n"
                 "written, and a last line says how many warnings there were;\n"
                 "--check's advice on the placement (slow-response) does not fail it"},
                {"--strict=NAME,...", "only warnings of the kinds named fail the folder"}},
       .apply = [](std::string_view named, const std::string& v, BatchOptions& o) -> Result {
         // Plain --strict arrives with an empty value: the loop is skipped and no name is added.
         // Names from several --strict= options add up in `only`.
         o.strict.on = true;
         // `at` may equal the size, so that a trailing comma yields an empty last name to be
         // checked and not a silent end. For "a,b" the names start at 0 and 2; the last one ends
         // at the size, 3, which puts `at` at 4 and ends the loop. Names ahead of a refused one
         // have been added by then.
         for (std::size_t at = 0; !v.empty() && at <= v.size();) {
           const std::size_t comma = std::min(v.find(',', at), v.size());
           const std::string name = v.substr(at, comma - at);
           if (const Result problem = warning_name_problem(named, name)) return problem;
           o.strict.only.push_back(name);
           at = comma + 1;
         }
         return {};
       }},
      {.name = "--allow",
       .value = Value::Required,
       .help = {{"--allow NAME",
                 "warnings of kind NAME (shown as [NAME] after a warning) do not\n"
                 "fail the folder under --strict; may be repeated. The kinds are\n"
                 "listed in doc/warnings.md"}},
       .apply = [](std::string_view named, const std::string& v, BatchOptions& o) -> Result {
         // The whole value is one name: commas are not split here as they are for --strict=, hence
         // the option is repeated for more kinds.
         if (const Result problem = warning_name_problem(named, v)) return problem;
         o.strict.allowed.push_back(v);
         return {};
       }},
      {.name = "--diagnostics",
       .value = Value::Required,
       .help = {{"--diagnostics=plain|caret",
                 "caret: after a message about columns of a line, the line and a\n"
                 "caret line under the columns, as compilers show them; plain: the\n"
                 "message alone. Default: caret where standard error is a terminal"}},
       .apply = [](std::string_view named, const std::string& v, BatchOptions& o) -> Result {
         // main looks at whether standard error is a terminal just for MessageForm::Terminal, so a
         // form set here holds wherever the messages go.
         if (v == "plain") {
           o.messages = MessageForm::Plain;
         } else if (v == "caret") {
           o.messages = MessageForm::Caret;
         } else {
           return std::string(named) + " is plain or caret, found '" + v + "'";
         }
         return {};
       }},
      {.name = "--placement",
       .value = Value::Required,
       .help = {{"--placement=legacy|conserving",
                 "how the equilibrium profile is placed at each storm step.\n"
                 "legacy (the default) is the established model, file for file;\n"
                 "conserving keeps the sand of every step and stays close to\n"
                 "the closed-form recession at slow response too (see\n"
                 "doc/validation.md); its files name it in their headings"}},
       .apply = [](std::string_view named, const std::string& v, BatchOptions& o) -> Result {
         // The rule is recorded whatever it is, unlike the flags further down, which are recorded
         // when set. The recorded words therefore name the placement even when the option was not
         // given.
         const std::optional<PlacementRule> rule = placement_named(v);
         if (!rule) return std::string(named) + " is legacy or conserving, found '" + v + "'";
         o.run.placement = *rule;
         return {};
       },
       .keyword = "placement",
       .record = [](const RunOptions& o,
                    Words& w) { w.push_back("--placement=" + std::string(placement_name(o.placement))); },
       .record_rank = 1,
       .model = true},
      {.name = "--csv",
       .help = {{"--csv", "also write profiles.csv and contours.csv into each folder"}},
       .apply = set_flag<&BatchOptions::run, &RunOptions::csv>,
       .record = [](const RunOptions& o, Words& w) { if (o.csv) w.emplace_back("--csv"); },
       .record_rank = 4},
      {.name = "--plot",
       .help = {{"--plot",
                 "also write plots/ into each folder: an SVG of every profile\n"
                 "before and after the storm, and index.html summarising the county\n"
                 "(with either, run-record.json says what they were made from)"}},
       .apply = set_flag<&BatchOptions::run, &RunOptions::plot>,
       .record = [](const RunOptions& o, Words& w) { if (o.plot) w.emplace_back("--plot"); },
       .record_rank = 5},
      {.name = "--out",
       .value = Value::Required,
       .help = {{"--out DIR",
                 "write the files to DIR instead of the county's folder, which is\n"
                 "then only read; with several folders, to DIR/NAME for each"}},
       .apply = [](std::string_view named, const std::string& v, BatchOptions& o) -> Result {
         if (v.empty()) return std::string(named) + " needs a folder";
         o.out = v;
         return {};
       }},
      {.name = "--storm-tide-offset",
       .value = Value::Required,
       .help = {{"--storm-tide-offset FT",
                 "raise the water level of every storm step, and the peak storm\n"
                 "tide reported, by FT feet for every range (a sea-level rise;\n"
                 "the survey and its datum stay as surveyed)"}},
       .apply = [](std::string_view named, const std::string& v, BatchOptions& o) -> Result {
         // A later offset replaces an earlier one; offsets do not add up.
         const std::optional<float> ft = scenario_number(v);
         if (!ft) return std::string(named) + " needs a number of feet, found '" + v + "'";
         o.run.scenario.storm_tide_offset = *ft;
         return {};
       },
       .keyword = "storm_tide_offset",
       .record =
           [](const RunOptions& o, Words& w) {
             // The scenario's words carry the offset and the settings in one list. This row picks
             // the offset, a single word with its value after "=", and leaves the settings to the
             // row of --set; rfind from place 0 tests how the word starts.
             for (std::string& word : o.scenario.words()) {
               if (word.rfind("--storm-tide-offset=", 0) == 0) w.push_back(std::move(word));
             }
           },
       .record_rank = 2,
       .model = true},
      {.name = "--set",
       .value = Value::Required,
       .help = {{"--set NAME=VALUE",
                 "use VALUE for one of A, K, XMD, EFACT, IAFIT, HBW, DT in place of\n"
                 "COUNTY.100's, checked as the file's value is; may be repeated.\n"
                 "The report's heading names every offset and setting"}},
       .apply = [](std::string_view named, const std::string& v, BatchOptions& o) -> Result {
         // `named` "": a setting given as a keyword from Python (K=0.5), named by itself.
         const std::size_t eq = v.find('=');
         // The first "=" parts name from value, and any later one stays in the value. "K=0.5"
         // gives "K" and "0.5"; an empty name or value is passed on to add_setting, which has the
         // say on both.
         if (eq == std::string::npos) return std::string(named) + " needs NAME=VALUE (K=0.5), found '" + v + "'";
         // The setting as the user gave it: "--set K=0.5" from the command line, "K=0.5" from a
         // keyword.
         const std::string shown = named.empty() ? v : std::string(named) + " " + v;
         const Result error = add_setting(o.run.scenario, v.substr(0, eq), v.substr(eq + 1), shown);
         if (error) return named.empty() ? *error : std::string(named) + ": " + *error;
         return {};
       },
       .record =
           [](const RunOptions& o, Words& w) {
             const Words words = o.scenario.words();
             // A setting is two words, "--set" and then NAME=VALUE, and both must be taken
             // together and in that order. Writing the bound as i + 1 < size keeps words[i + 1]
             // inside the list and also holds for an empty one, where size - 1 would wrap around.
             for (std::size_t i = 0; i + 1 < words.size(); ++i) {
               if (words[i] == "--set") {
                 w.push_back(words[i]);
                 w.push_back(words[i + 1]);
               }
             }
           },
       .record_rank = 3,
       .model = true},
      {.name = "--exaggeration",
       .value = Value::Required,
       .help = {{"--exaggeration Z[,W]",
                 "the plots' vertical exaggeration: Z for the zone of change (default\n"
                 "10), W for the whole profile (default 5), the same on every plot"}},
       .apply = [](std::string_view named, const std::string& v, BatchOptions& o) -> Result {
         if (read_exaggeration(v, o.run.exaggeration)) return {};
         return std::string(named) + " needs one or two numbers above 0 (Z or Z,W), found '" + v + "'";
       },
       .record =
           [](const RunOptions& o, Words& w) {
             // The exaggeration shapes the plots alone, so it is recorded just when they are made.
             // Both numbers are written even when W was not given: with the defaults the word is
             // --exaggeration=10,5.
             if (o.plot) {
               w.push_back("--exaggeration=" + shortest(o.exaggeration.zone) + "," + shortest(o.exaggeration.whole));
             }
           },
       .record_rank = 6},
      {.name = "--map",
       .help = {{"--map",
                 "also write map.geojson where the other files go: each profile's\n"
                 "monument with its results and flags, its erosion limit, and along\n"
                 "the county the erosion-limit line, the zone from it to the shoreline\n"
                 "and the +8 ft and datum contours before and after the storm (WGS 84);\n"
                 "with --plot, a plan view on the page. The monuments come from\n"
                 "monuments.csv beside the inputs (range,easting,northing,azimuth;\n"
                 "see doc/map.md)"}},
       .apply = set_flag<&BatchOptions::run, &RunOptions::map, &MapOptions::on>,
       .record = [](const RunOptions& o, Words& w) { if (o.map.on) w.emplace_back("--map"); },
       .record_rank = 7},
      {.name = "--crs",
       .value = Value::Required,
       .help = {{"--crs CRS",
                 "the coordinate system of the monuments: an EPSG code (26758,\n"
                 "EPSG:26758) or a PROJ string; needed by --map"}},
       .apply = [](std::string_view, const std::string& v, BatchOptions& o) -> Result {
         // crs_problem's text is returned as the whole message, without the option's name in
         // front. The text of the CRS is kept as typed; it is stored with or without --map but
         // recorded only with it, so the two options may come in either order.
         std::string problem = crs_problem(v);
         if (!problem.empty()) return problem;
         o.run.map.crs = v;
         return {};
       },
       .record = [](const RunOptions& o, Words& w) { if (o.map.on) w.push_back("--crs=" + o.map.crs); },
       .record_rank = 8},
      {.name = "--monuments-from-header",
       .help = {{"--monuments-from-header",
                 "read each monument from the three real fields of the profile's\n"
                 "first header line (easting, northing, azimuth) instead"}},
       .apply = set_flag<&BatchOptions::run, &RunOptions::map, &MapOptions::from_header>,
       .record = [](const RunOptions& o,
                    Words& w) { if (o.map.on && o.map.from_header) w.emplace_back("--monuments-from-header"); },
       .record_rank = 9},
      {.name = "--help", .help = {{"--help", "show this help and exit"}}, .apply = nullptr, .stops = Stops::Help},
      {.name = "--version", .help = {{"--version", "show the version and exit"}}, .apply = nullptr,
       .stops = Stops::Version},
  };
}

// Each line of `text` from the column of the options' texts.
void append_help(std::string& out, const OptionSpec::Help& h) {
  // A usage shares its line with the text when at least two spaces stay between them. "
  // --summary" is 11 characters and just fits the column at 13; "  --allow NAME" is 14 and gets a
  // line of its own, with the text starting below it.
  constexpr std::size_t kTextColumn = 13;
  std::string first = "  " + std::string(h.usage);
  if (first.size() + 2 <= kTextColumn) {
    first.resize(kTextColumn, ' ');
  } else {
    out += first + "\n";
    first = std::string(kTextColumn, ' ');
  }
  std::size_t at = 0;
  // The first line carries the usage or its blanks, the later ones blanks alone. The last piece
  // ends at the size, which moves `at` one past it and ends the loop; an empty text still prints
  // one line, so its usage is not lost.
  for (std::string line = first; at <= h.text.size(); line = std::string(kTextColumn, ' ')) {
    const std::size_t end = std::min(h.text.find('\n', at), h.text.size());
    out += line + std::string(h.text.substr(at, end - at)) + "\n";
    at = end + 1;
  }
}

}  // namespace

// The comparison is strict, so of equally near candidates the first in the list wins. The result
// is a view of the candidate's own characters, which must outlive it, and is empty when nothing is
// near enough.
std::string_view likely_meant(std::string_view name, const std::vector<std::string_view>& candidates) {
  std::string_view best;
  std::size_t best_distance = 3;  // further than two edits is no likely typo
  for (const std::string_view c : candidates) {
    const std::size_t d = edit_distance(name, c);
    if (d < best_distance) {
      best_distance = d;
      best = c;
    }
  }
  return best;
}

const std::vector<OptionSpec>& option_table() {
  // A local static is built once, even when threads call at the same time, and lasts to the
  // program's end. The pointers that the lookups below and recorded_words take into the table rely
  // on its staying unchanged.
  static const std::vector<OptionSpec> table = make_table();
  return table;
}

const OptionSpec* option_named(std::string_view name) {
  // The name is matched whole and with its dashes, so a value joined to it by "=" must be cut off
  // first. The result is null for an unknown name.
  for (const OptionSpec& o : option_table()) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

const OptionSpec* option_of_keyword(std::string_view keyword) {
  for (const OptionSpec& o : option_table()) {
    // Most rows have no keyword. Without the test for an empty one, an empty `keyword` would match
    // the first row, --jobs.
    if (!o.keyword.empty() && o.keyword == keyword) return &o;
  }
  return nullptr;
}

namespace {

// The eight files' names as a sentence says them: "A, B, ... G and H".
std::string eight_files_named() {
  std::string s;
  const std::size_t n = std::size(kEightFiles);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) s += i + 1 == n ? " and " : ", ";
    s += kEightFiles[i];
  }
  return s;
}

// `text`'s words filled into lines of at most `width` characters.
std::string filled(const std::string& text, std::size_t width) {
  std::string s;
  std::size_t line = 0;  // characters on the current line
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::size_t word = end - at;
    // A word goes on the current line if it fits with its space: at width 10, "aaaa bbbbb" is
    // exactly 10 and stays whole, and a following "cc" starts a new line. The test of `line > 0`
    // keeps a word longer than the width from leaving an empty line before it; such a word stands
    // alone, unbroken.
    if (line > 0 && line + 1 + word > width) {
      s += '\n';
      line = 0;
    } else if (line > 0) {
      s += ' ';
      ++line;
    }
    s.append(text, at, word);
    line += word;
    at = end + 1;
  }
  return s + '\n';
}

}  // namespace

std::string usage_text() {
  // Just the sentence with the file names is filled to this width, since its length follows
  // kEightFiles; the other lines are broken by hand, and a change to them must keep their width by
  // hand too.
  constexpr std::size_t kHelpWidth = 75;
  const std::string name(kProgramName);
  std::string s =
      "usage: " + name + " [options] [DIR...]\n"
      "\n"
      "Simulates the erosion of every surveyed beach profile of a county by its\n"
      "100-year storm tide. Reads COUNTY.IN, COUNTY.100 and efact5.dat from DIR\n" +
      filled("(default: the current folder) and writes " + eight_files_named() + " there.", kHelpWidth) +
      "Several folders are several independent counties, each writing its own files.\n"
      "\n"
      "options:\n";
  for (const OptionSpec& o : option_table()) {
    // An option may have several usages, as --strict does, each printed as an entry of its own.
    for (const OptionSpec::Help& h : o.help) append_help(s, h);
  }
  return s +
         "\n"
         "Warnings (" + name + ": FILE:LINE: warning: ...) say where a result may not be\n"
         "what the input meant; they leave the exit status 0 unless --strict is given.\n"
         "A failed county prints its error naming the file and line, and makes the\n"
         "exit status 1; the other counties still run. Its earlier files are kept:\n"
         "a run's files replace them only when it completes, and a failed run's\n"
         "records are left as FILE.partial. One run per folder at a time: a second\n"
         "stops at once (" + kLockFile + "). Ctrl-C, SIGTERM and SIGHUP stop a run at\n"
         "the next profile, its earlier files kept, exit status 130, 143 or 129.\n";
}

namespace {

// The words of the recorded options `o` takes, in the record's order.
std::vector<std::string> recorded_words(const RunOptions& options, bool (*taken)(const OptionSpec&)) {
  // Rows without a record function (--jobs, --summary, --out and others) leave no word behind.
  // `taken` is a plain function pointer, so the lambdas passed for it cannot capture anything.
  std::vector<const OptionSpec*> recorded;
  for (const OptionSpec& o : option_table()) {
    if (o.record != nullptr && taken(o)) recorded.push_back(&o);
  }
  // The table follows the help, where --csv and --plot come before --storm-tide-offset and --set;
  // by rank the latter two (2 and 3) go ahead of the former (4 and 5). Rows of equal rank would
  // keep the order of the table.
  std::stable_sort(recorded.begin(), recorded.end(),
                   [](const OptionSpec* a, const OptionSpec* b) { return a->record_rank < b->record_rank; });
  std::vector<std::string> words;
  // Each record function decides for itself whether to add no word, one or several, so the words
  // cannot be matched to rows by their count.
  for (const OptionSpec* o : recorded) o->record(options, words);
  return words;
}

}  // namespace

std::vector<std::string> option_words(const RunOptions& options) {
  return recorded_words(options, [](const OptionSpec&) { return true; });
}

std::vector<std::string> model_option_words(const RunOptions& options) {
  // Three rows carry the mark: --placement, --storm-tide-offset and --set. Two runs that differ
  // just in --csv, --plot or the map's options give the same words here but not from option_words.
  // A new option that changes the computed results needs `.model = true` and a record function, or
  // it is left out of this list.
  return recorded_words(options, [](const OptionSpec& o) { return o.model; });
}

}  // namespace dune
