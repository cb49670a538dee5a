#include "driver/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>

#include "extras/map_projection.h"
#include "records/warning_names.h"

namespace dune {

const char kUsage[] =
    "usage: dune-erosion [options] [DIR...]\n"
    "\n"
    "Simulates the erosion of every surveyed beach profile of a county by its\n"
    "100-year storm tide. Reads COUNTY.IN, COUNTY.100 and efact5.dat from DIR\n"
    "(default: the current folder) and writes COUNTY.dn1, SURVEY.DAT,\n"
    "INITIAL.DAT, ERODED.DAT, AVALUE.OUT, VOLUME.OUT, t.out and fort.2 there.\n"
    "Several folders are several independent counties, each writing its own files.\n"
    "\n"
    "options:\n"
    "  --jobs N   run up to N counties side by side (default: the number of cores);\n"
    "             with a core to spare for each, a county reads ahead and writes\n"
    "             behind its model on threads of their own; one county with four\n"
    "             cores or more models its profiles in chunks on all of them. The\n"
    "             files and messages are those of --jobs 1, the run on one thread\n"
    "  --chunk N  for testing: each county's profiles modelled in chunks of N\n"
    "             on two threads or more, whatever the cores\n"
    "  --summary  print one line per folder: its profile count, total volume,\n"
    "             warnings and how many profiles carry each flag (overtopped, ...)\n"
    "  --check    check the inputs of each folder as a run would read them and\n"
    "             write nothing: every problem and every warning is reported as\n"
    "             FILE:LINE; exit status 1 when any would stop a run\n"
    "  --strict   a warning fails the folder (exit status 1); the files are still\n"
    "             written, and a last line says how many warnings there were\n"
    "  --strict=NAME,...\n"
    "             only warnings of the kinds named fail the folder\n"
    "  --allow NAME\n"
    "             warnings of kind NAME (shown as [NAME] after a warning) do not\n"
    "             fail the folder under --strict; may be repeated. The kinds are\n"
    "             listed in doc/warnings.md\n"
    "  --placement=legacy|conserving\n"
    "             how the equilibrium profile is placed at each storm step.\n"
    "             legacy (the default) is the established model, file for file;\n"
    "             conserving keeps the sand of every step and stays close to\n"
    "             the closed-form recession at slow response too (see\n"
    "             doc/validation.md); its files name it in their headings\n"
    "  --csv      also write profiles.csv and contours.csv into each folder\n"
    "  --plot     also write plots/ into each folder: an SVG of every profile\n"
    "             before and after the storm, and index.html summarising the county\n"
    "             (with either, run-record.json says what they were made from)\n"
    "  --out DIR  write the files to DIR instead of the county's folder, which is\n"
    "             then only read; with several folders, to DIR/NAME for each\n"
    "  --storm-tide-offset FT\n"
    "             raise the water level of every storm step, and the peak storm\n"
    "             tide reported, by FT feet for every range (a sea-level rise;\n"
    "             the survey and its datum stay as surveyed)\n"
    "  --set NAME=VALUE\n"
    "             use VALUE for one of A, K, XMD, EFACT, IAFIT, HBW, DT in place of\n"
    "             COUNTY.100's, checked as the file's value is; may be repeated.\n"
    "             The report's heading names every offset and setting\n"
    "  --exaggeration Z[,W]\n"
    "             the plots' vertical exaggeration: Z for the zone of change (default\n"
    "             10), W for the whole profile (default 5), the same on every plot\n"
    "  --map      also write map.geojson where the other files go: each profile's\n"
    "             monument with its results and flags, its erosion limit, and along\n"
    "             the county the erosion-limit line, the zone from it to the shoreline\n"
    "             and the +8 ft and datum contours before and after the storm (WGS 84);\n"
    "             with --plot, a plan view on the page. The monuments come from\n"
    "             monuments.csv beside the inputs (range,easting,northing,azimuth;\n"
    "             see doc/map.md)\n"
    "  --crs CRS  the coordinate system of the monuments: an EPSG code (26758,\n"
    "             EPSG:26758) or a PROJ string; needed by --map\n"
    "  --monuments-from-header\n"
    "             read each monument from the three real fields of the profile's\n"
    "             first header line (easting, northing, azimuth) instead\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Warnings (dune-erosion: FILE:LINE: warning: ...) say where a result may not be\n"
    "what the input meant; they leave the exit status 0 unless --strict is given.\n"
    "A failed county prints its error naming the file and line, and makes the\n"
    "exit status 1; the other counties still run. Its earlier files are kept:\n"
    "a run's files replace them only when it completes, and a failed run's\n"
    "records are left as FILE.partial. One run per folder at a time: a second\n"
    "stops at once (dune-erosion.lock). Ctrl-C, SIGTERM and SIGHUP stop a run at\n"
    "the next profile, its earlier files kept, exit status 130, 143 or 129.\n";

namespace {

// "Z" or "Z,W": the upper and lower panels' exaggerations, each a number
// above 0; the lower panel keeps its default when W is not given.
bool read_exaggeration(const std::string& value, Exaggeration& e) {
  const auto number = [](const std::string& text, double& v) {
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(v) && v > 0;
  };
  const std::size_t comma = value.find(',');
  if (!number(value.substr(0, comma), e.zone)) return false;
  return comma == std::string::npos || number(value.substr(comma + 1), e.whole);
}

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
std::size_t distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// One option: its name, whether it takes a value, and what it does with
// the command line; an error text when the value is not one it takes.
struct Option {
  std::string_view name;
  bool takes_value;
  std::function<std::optional<std::string>(const std::string& value, CommandLine& c)> apply;
  // A value only after '=' (`--strict=units`); without one the option stands alone.
  bool value_after_equals_only = false;
};

// A kind of warning as --allow and --strict= take it; an error text when
// it names none.
std::optional<std::string> warning_name_problem(const std::string& option, const std::string& name) {
  if (!known_warning_name(name).empty()) return std::nullopt;
  std::string text = option + ": '" + name + "' is no kind of warning";
  std::string_view best;
  std::size_t best_distance = 3;
  for (const WarningName& w : warning_names()) {
    const std::size_t d = distance(name, w.name);
    if (d < best_distance) {
      best_distance = d;
      best = w.name;
    }
  }
  if (!best.empty()) text += "; did you mean " + std::string(best) + "?";
  return text + " (the kinds: doc/warnings.md)";
}

const std::vector<Option>& options() {
  using Result = std::optional<std::string>;
  static const std::vector<Option> table = {
      {"--help", false, [](const std::string&, CommandLine& c) -> Result { c.action = CommandLine::Action::Help; return {}; }},
      {"--version", false, [](const std::string&, CommandLine& c) -> Result { c.action = CommandLine::Action::Version; return {}; }},
      {"--summary", false, [](const std::string&, CommandLine& c) -> Result { c.options.summary = true; return {}; }},
      {"--check", false, [](const std::string&, CommandLine& c) -> Result { c.options.check = true; return {}; }},
      {"--strict", false,
       [](const std::string& v, CommandLine& c) -> Result {
         c.options.strict.on = true;
         for (std::size_t at = 0; !v.empty() && at <= v.size();) {
           const std::size_t comma = std::min(v.find(',', at), v.size());
           const std::string name = v.substr(at, comma - at);
           if (const Result problem = warning_name_problem("--strict", name)) return problem;
           c.options.strict.only.push_back(name);
           at = comma + 1;
         }
         return {};
       },
       true},
      {"--allow", true,
       [](const std::string& v, CommandLine& c) -> Result {
         if (const Result problem = warning_name_problem("--allow", v)) return problem;
         c.options.strict.allowed.push_back(v);
         return {};
       }},
      {"--csv", false, [](const std::string&, CommandLine& c) -> Result { c.options.run.csv = true; return {}; }},
      {"--plot", false, [](const std::string&, CommandLine& c) -> Result { c.options.run.plot = true; return {}; }},
      {"--map", false, [](const std::string&, CommandLine& c) -> Result { c.options.run.map.on = true; return {}; }},
      {"--monuments-from-header", false,
       [](const std::string&, CommandLine& c) -> Result { c.options.run.map.from_header = true; return {}; }},
      {"--crs", true,
       [](const std::string& v, CommandLine& c) -> Result {
         std::string problem = crs_problem(v);
         if (!problem.empty()) return problem;
         c.options.run.map.crs = v;
         return {};
       }},
      {"--jobs", true,
       [](const std::string& v, CommandLine& c) -> Result {
         if (read_jobs(v, c.options.jobs)) return {};
         return "--jobs needs a whole number of 1 or more, found '" + v + "'";
       }},
      {"--chunk", true,
       [](const std::string& v, CommandLine& c) -> Result {
         if (read_jobs(v, c.options.run.chunk)) return {};
         return "--chunk needs a whole number of 1 or more, found '" + v + "'";
       }},
      {"--placement", true,
       [](const std::string& v, CommandLine& c) -> Result {
         const std::optional<PlacementRule> rule = placement_named(v);
         if (!rule) return "--placement is legacy or conserving, found '" + v + "'";
         c.options.run.placement = *rule;
         return {};
       }},
      {"--out", true,
       [](const std::string& v, CommandLine& c) -> Result {
         if (v.empty()) return std::string("--out needs a folder");
         c.options.out = v;
         return {};
       }},
      {"--storm-tide-offset", true,
       [](const std::string& v, CommandLine& c) -> Result {
         const std::optional<float> ft = scenario_number(v);
         if (!ft) return "--storm-tide-offset needs a number of feet, found '" + v + "'";
         c.options.run.scenario.storm_tide_offset = *ft;
         return {};
       }},
      {"--set", true,
       [](const std::string& v, CommandLine& c) -> Result {
         const std::size_t eq = v.find('=');
         if (eq == std::string::npos) return "--set needs NAME=VALUE (K=0.5), found '" + v + "'";
         const std::optional<std::string> error =
             add_setting(c.options.run.scenario, v.substr(0, eq), v.substr(eq + 1), "--set " + v);
         if (error) return "--set: " + *error;
         return {};
       }},
      {"--exaggeration", true,
       [](const std::string& v, CommandLine& c) -> Result {
         if (read_exaggeration(v, c.options.run.exaggeration)) return {};
         return "--exaggeration needs one or two numbers above 0 (Z or Z,W), found '" + v + "'";
       }},
  };
  return table;
}

// The map's options go together: --map needs the coordinate system, and
// the others are only for the map.
std::optional<std::string> map_options_problem(const MapOptions& m) {
  if (m.on && m.crs.empty()) {
    return std::string("--map needs --crs: the coordinate system of the monuments' eastings and "
                       "northings (an EPSG code or a PROJ string)");
  }
  if (!m.on && !m.crs.empty()) return std::string("--crs is for the map: give --map with it");
  if (!m.on && m.from_header) return std::string("--monuments-from-header is for the map: give --map with it");
  return std::nullopt;
}

// "unknown option '--plt'; did you mean --plot?"
std::string unknown(const std::string& arg) {
  const std::string name = arg.substr(0, arg.find('='));
  std::string_view best;
  std::size_t best_distance = 3;  // further than two edits is no likely typo
  for (const Option& o : options()) {
    const std::size_t d = distance(name, o.name);
    if (d < best_distance) {
      best_distance = d;
      best = o.name;
    }
  }
  std::string text = "unknown option '" + arg + "'";
  if (!best.empty()) text += "; did you mean " + std::string(best) + "?";
  return text;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args, int cores) {
  CommandLine c;
  c.options.jobs = cores;
  const auto fail = [&](std::string text) {
    c.action = CommandLine::Action::Error;
    c.error = std::move(text);
    return c;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      c.dirs.insert(c.dirs.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      c.dirs.push_back(arg);
      continue;
    }
    const std::string name = arg == "-h" ? "--help" : arg.substr(0, arg.find('='));
    const auto o = std::find_if(options().begin(), options().end(),
                                [&](const Option& x) { return x.name == name; });
    if (o == options().end()) return fail(unknown(arg));
    std::string value;
    if (o->value_after_equals_only) {
      if (arg.size() > name.size()) value = arg.substr(name.size() + 1);
      if (arg.size() > name.size() && value.empty()) return fail(name + "= needs one or more kinds of warning");
    } else if (o->takes_value) {
      if (arg.size() > name.size()) {
        value = arg.substr(name.size() + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return fail(name + " needs a value");
      }
    } else if (arg.size() > name.size() && arg != "-h") {
      return fail(name + " takes no value, found '" + arg + "'");
    }
    if (const std::optional<std::string> error = o->apply(value, c)) return fail(*error);
    if (c.action != CommandLine::Action::Run) return c;
  }
  if (const std::optional<std::string> error = map_options_problem(c.options.run.map)) {
    return fail(*error);
  }
  if (!c.options.strict.on && !c.options.strict.allowed.empty()) {
    return fail("--allow is for --strict: give --strict with it");
  }
  if (c.dirs.empty()) c.dirs.emplace_back(".");
  return c;
}

}  // namespace dune
