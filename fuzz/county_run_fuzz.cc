// A whole run on arbitrary input: the bytes, cut at the separator "\n@@@\n",
// are COUNTY.IN, COUNTY.100 and efact5.dat of a scratch county (a file
// whose part is missing is absent), and then the words of the run's
// options: "csv" and "plot" add those outputs, "check" checks the inputs
// too. The run must end with status 0 or 1, a failed run with its message,
// and every output file and partial file with a whole line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "driver/check.h"
#include "driver/county_run.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparator = "\n@@@\n";
const char* const kInputs[] = {"COUNTY.IN", "COUNTY.100", "efact5.dat"};
const char* const kOutputs[] = {"COUNTY.dn1", "SURVEY.DAT", "INITIAL.DAT", "ERODED.DAT",
                                "AVALUE.OUT", "VOLUME.OUT", "t.out",       "fort.2",
                                "profiles.csv", "contours.csv", "run-record.json"};

// A scratch county for one input, removed when the input is done; a folder
// left behind belongs to an input that failed.
class ScratchCounty {
 public:
  ScratchCounty() {
    const std::string base =
        fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    std::string pattern = base + "/dune-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
  }
  ScratchCounty(const ScratchCounty&) = delete;
  ScratchCounty& operator=(const ScratchCounty&) = delete;
  ~ScratchCounty() { fs::remove_all(dir_); }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

bool ends_in_whole_line(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.empty() || text.back() == '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ScratchCounty county;
  const fs::path& dir = county.dir();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  bool present = true;  // whether the input still has a part for the next file
  for (const char* name : kInputs) {
    if (!present) break;
    const fs::path path = dir / name;
    const std::size_t cut = rest.find(kSeparator);
    const std::string_view part = rest.substr(0, cut);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(part.data(), static_cast<std::streamsize>(part.size()));
    present = cut != std::string_view::npos;
    rest = present ? rest.substr(cut + kSeparator.size()) : std::string_view();
  }

  const auto expect_well_ended = [](const dune::CountyOutcome& outcome) {
    if (outcome.status != 0 && outcome.status != 1) __builtin_trap();
    if (outcome.status == 1 && outcome.messages.rfind("dune-erosion: ") == std::string::npos) {
      __builtin_trap();
    }
    if (!outcome.messages.empty() && outcome.messages.back() != '\n') __builtin_trap();
  };
  dune::RunOptions options;
  // Both placements: the conserving one for inputs of odd length.
  options.placement = size % 2 == 1 ? dune::PlacementRule::Conserving : dune::PlacementRule::Legacy;
  if (rest.find("check") != std::string_view::npos) {
    expect_well_ended(dune::check_county(dir.string(), options));
  }
  options.csv = rest.find("csv") != std::string_view::npos;
  options.plot = rest.find("plot") != std::string_view::npos;
  expect_well_ended(dune::run_county(dir.string(), options));
  for (const std::string name : kOutputs) {
    for (const fs::path& file : {dir / name, dir / (name + ".partial")}) {
      if (fs::exists(file) && !ends_in_whole_line(file)) __builtin_trap();
    }
  }
  return 0;
}
