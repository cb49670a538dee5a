#include "records/erosion_factors.h"

#include <algorithm>
#include <string>

namespace dune {
namespace {

const Format kCount("(I4)");
const Format kRow("(F10.0,F10.2)");

}  // namespace

float ErosionFactorTable::factor(float E) const {
  float EF = 1.0f;
  for (int J = 1; J <= NEFACT; ++J) {
    if (EFKEY(J) == E) EF = EFVAL(J);
  }
  return EF;
}

void read_erosion_factors(RecordReader& in, ErosionFactorTable& t) {
  in.read(kCount, "the row count of the erosion-factor table", t.NEFACT);
  if (t.NEFACT > ErosionFactorTable::kRows) {
    throw Error(at_line(in.name(), in.line_number(),
                        "columns 1-4: the row count must be at most " +
                            std::to_string(ErosionFactorTable::kRows) + ", found " +
                            std::to_string(t.NEFACT)));
  }
  // One pair a line; a count of zero or less still consumes a line.
  ReadStatement s = in.begin(kRow, "the rows of the erosion-factor table");
  for (int J = 1; J <= std::max(t.NEFACT, 0); ++J) {
    s.get(t.EFKEY(J));
    s.get(t.EFVAL(J));
  }
  s.finish();
}

std::int32_t rangec(std::string_view NAME) {
  std::int32_t IRNG = 0;
  for (std::size_t P = 3; P <= 5 && P <= NAME.size(); ++P) {
    const char C = NAME[P - 1];
    if (C < '0' || C > '9') break;
    IRNG = 10 * IRNG + (C - '0');
  }
  return IRNG;
}

}  // namespace dune
