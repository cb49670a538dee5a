// dune-erosion: simulated erosion of a sandy beach and dune by a 100-year
// storm tide, profile by profile.
#include <cstring>
#include <iostream>
#include <string>

#include "driver/county_run.h"

namespace {

const char kUsage[] =
    "usage: dune-erosion [DIR]\n"
    "\n"
    "Simulates the erosion of every surveyed beach profile of a county by its\n"
    "100-year storm tide. Reads COUNTY.IN, COUNTY.100 and efact5.dat from DIR\n"
    "(default: the current folder) and writes COUNTY.dn1, SURVEY.DAT,\n"
    "INITIAL.DAT, ERODED.DAT, AVALUE.OUT, VOLUME.OUT, t.out and fort.2 there.\n"
    "\n"
    "options:\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".";
  int folders = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "dune-erosion " << DUNE_EROSION_VERSION << "\n";
      return 0;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      std::cerr << "dune-erosion: unknown option '" << arg << "'\n" << kUsage;
      return 2;
    }
    dir = arg;
    ++folders;
  }
  if (folders > 1) {
    std::cerr << "dune-erosion: expected at most one folder, found " << folders << "\n" << kUsage;
    return 2;
  }
  return dune::run_county(dir, std::cerr);
}
