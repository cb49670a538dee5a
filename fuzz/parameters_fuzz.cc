// The storm-tide parameter file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/memory_file.h"
#include "records/parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dune::fuzzing::MemoryBytes bytes(data, size);
  std::FILE* file = bytes.open();
  if (file == nullptr) return 0;
  dune::RecordReader in("COUNTY.100", file);
  dune::StormParameters par;
  try {
    dune::read_titles(in, par);
    dune::read_coefficients(in, par);
    dune::read_tables(in, par);
  } catch (const dune::Error&) {
    return 0;
  }
  // A file that reads is within the capacities of its tables.
  if (par.NSURGE > dune::StormParameters::kRanges || par.NHYD > dune::StormParameters::kGroups ||
      par.XMD == 0.0f) {
    __builtin_trap();
  }
  for (int J = 1; J <= par.NHYD; ++J) {
    if (par.NH(J) > dune::StormParameters::kOrdinates) __builtin_trap();
  }
  return 0;
}
