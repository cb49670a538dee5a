// The survey reader on arbitrary bytes: the county-code line, then profile
// after profile until the survey ends or a record cannot be read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/memory_file.h"
#include "records/survey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dune::fuzzing::MemoryBytes bytes(data, size);
  std::FILE* file = bytes.open();
  if (file == nullptr) return 0;
  dune::RecordReader in("COUNTY.IN", file);
  dune::SurveyReader survey(in);
  static dune::SurveyedProfile profile;  // run-wide, as in a run
  try {
    survey.read_county_code();
    std::string why_not;
    while (survey.read_first_header(profile, why_not)) {
      survey.read_rest(profile);
      // Every point read is one the profile record can write back.
      if (profile.header.NPA > dune::SurveyedProfile::kPoints) __builtin_trap();
    }
  } catch (const dune::Error&) {
    // Bad input ends the survey with a message: the expected outcome.
  }
  return 0;
}
