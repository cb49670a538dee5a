// dune-erosion: simulated erosion of a sandy beach and dune by a 100-year
// storm tide, profile by profile.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/batch.h"

namespace {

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
    "  --jobs N   run up to N counties side by side (default: the number of cores)\n"
    "  --summary  print one line per folder: its profile count, total volume and\n"
    "             how many profiles carry each flag (overtopped, cut through, ...)\n"
    "  --check    check the inputs of each folder as a run would read them and\n"
    "             write nothing: every problem and every suspicious survey line\n"
    "             is reported as FILE:LINE; exit status 1 when any would stop a run\n"
    "  --placement=legacy|conserving\n"
    "             how the equilibrium profile is placed at each storm step.\n"
    "             legacy (the default) is the established model, file for file;\n"
    "             conserving keeps the sand of every step and erodes as the\n"
    "             closed-form recession does at slow response (see\n"
    "             doc/validation.md); its files name it in their headings\n"
    "  --csv      also write profiles.csv and contours.csv into each folder\n"
    "  --plot     also write plots/ into each folder: an SVG of every profile\n"
    "             before and after the storm, and index.html summarising the county\n"
    "  --exaggeration Z[,W]\n"
    "             the plots' vertical exaggeration: Z for the zone of change (default\n"
    "             10), W for the whole profile (default 5), the same on every plot\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "A failed county prints one line naming its file and line, and makes the\n"
    "exit status 1; the other counties still run.\n";

// What went to standard output must have reached it: `--summary > /dev/full`
// is a failure, not a quiet success.
int with_output_checked(int status) {
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "dune-erosion: standard output: cannot write\n";
    return 1;
  }
  return status;
}

// The value of "NAME VALUE" or "NAME=VALUE" at argv[i] (i moves past a
// separate value): false when argv[i] is another argument; `missing` when
// NAME ends the line.
bool value_of(const std::string& name, int& i, int argc, char** argv, std::string& value,
              bool& missing) {
  const std::string arg = argv[i];
  missing = false;
  if (arg == name) {
    missing = i + 1 >= argc;
    if (!missing) value = argv[++i];
    return true;
  }
  if (arg.rfind(name + "=", 0) != 0) return false;
  value = arg.substr(name.size() + 1);
  return true;
}

// "Z" or "Z,W": the upper and lower panels' exaggerations, each a number
// above 0; the lower panel keeps its default when W is not given.
bool read_exaggeration(const std::string& value, dune::Exaggeration& e) {
  const auto number = [](const std::string& text, double& v) {
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(v) && v > 0;
  };
  const std::size_t comma = value.find(',');
  if (!number(value.substr(0, comma), e.zone)) return false;
  return comma == std::string::npos || number(value.substr(comma + 1), e.whole);
}

int usage_error(const std::string& what) {
  std::cerr << "dune-erosion: " << what << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> dirs;
  dune::BatchOptions options;
  options.jobs = static_cast<int>(std::thread::hardware_concurrency());
  bool missing = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return with_output_checked(0);
    }
    if (arg == "--version") {
      std::cout << "dune-erosion " << DUNE_EROSION_VERSION << "\n";
      return with_output_checked(0);
    }
    if (arg == "--summary") {
      options.summary = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--placement" || arg.rfind("--placement=", 0) == 0) {
      std::string value;
      if (arg == "--placement") {
        if (i + 1 >= argc) return usage_error("--placement needs legacy or conserving");
        value = argv[++i];
      } else {
        value = arg.substr(12);
      }
      const std::optional<dune::PlacementRule> rule = dune::placement_named(value);
      if (!rule) return usage_error("--placement is legacy or conserving, found '" + value + "'");
      options.run.placement = *rule;
    } else if (std::string value; value_of("--exaggeration", i, argc, argv, value, missing)) {
      if (missing || !read_exaggeration(value, options.run.exaggeration)) {
        return usage_error("--exaggeration needs one or two numbers above 0 (Z or Z,W), found '" +
                           value + "'");
      }
    } else if (arg == "--csv") {
      options.run.csv = true;
    } else if (arg == "--plot") {
      options.run.plot = true;
    } else if (arg == "--jobs" || arg.rfind("--jobs=", 0) == 0) {
      std::string value;
      if (arg == "--jobs") {
        if (i + 1 >= argc) return usage_error("--jobs needs a number");
        value = argv[++i];
      } else {
        value = arg.substr(7);
      }
      std::size_t used = 0;
      int jobs = 0;
      try {
        jobs = std::stoi(value, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != value.size() || jobs < 1) {
        return usage_error("--jobs needs a whole number of 1 or more, found '" + value + "'");
      }
      options.jobs = jobs;
    } else if (arg == "--") {
      for (++i; i < argc; ++i) dirs.emplace_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error("unknown option '" + arg + "'");
    } else {
      dirs.push_back(arg);
    }
  }
  if (dirs.empty()) dirs.emplace_back(".");
  return with_output_checked(dune::run_counties(dirs, options, std::cout, std::cerr));
}
