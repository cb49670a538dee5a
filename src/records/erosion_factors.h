// The erosion-factor table efact5.dat and the range number of a profile.
//
//   line 1              (I4)           NEFACT, the number of rows
//   lines 2..NEFACT+1   (F10.0,F10.2)  EFKEY(J) contour elevation, ft; EFVAL(J) factor
#pragma once

#include <cstdint>
#include <string_view>

#include "records/one_based.h"
#include "records/record_file.h"

namespace dune {

struct ErosionFactorTable {
  static constexpr int kRows = 999;
  std::int32_t NEFACT = 0;
  OneBased<float, kRows> EFKEY;
  OneBased<float, kRows> EFVAL;

  // The factor of a contour elevation: the last row whose key equals it
  // exactly, 1.0 when none does.
  float factor(float E) const;
};

// Throws Error when the count line or a row is missing or unreadable, or
// the count exceeds the table's capacity.
void read_erosion_factors(RecordReader& in, ErosionFactorTable& t);

// range_number_of (once named rangec): the range number of a range name,
// the run of decimal digits that starts at its third character, at most
// three digits; 0 when the third character is not a digit.
std::int32_t range_number_of(std::string_view NAME);

}  // namespace dune
