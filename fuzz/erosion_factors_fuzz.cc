// The erosion-factor table reader on arbitrary bytes, then a look-up of
// every key it read and the range number of the first bytes as a name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/memory_file.h"
#include "records/erosion_factors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size < 8 ? size : 8);
  if (dune::range_number_of(name) > 999) __builtin_trap();

  dune::fuzzing::MemoryBytes bytes(data, size);
  std::FILE* file = bytes.open();
  if (file == nullptr) return 0;
  dune::RecordReader in("efact5.dat", file);
  dune::ErosionFactorTable table;
  try {
    dune::read_erosion_factors(in, table);
  } catch (const dune::Error&) {
    return 0;
  }
  if (table.NEFACT > dune::ErosionFactorTable::kRows) __builtin_trap();
  for (int J = 1; J <= table.NEFACT; ++J) (void)table.factor(table.EFKEY(J));
  return 0;
}
