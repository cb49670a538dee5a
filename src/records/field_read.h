// Input conversion of the common real field in place: inline, so that a
// layout whose widths and decimals are constants gets it compiled for each
// field; format.h's read_real() takes it first too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dune {

inline constexpr float kFloatTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                      1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The field of nearly every survey value: blanks, a sign, digits, and a
// point with its `decimals` digits at the end of the field ("  -50.0" in
// F7.1). Its value is read as read_real() reads it: the digits as one whole
// number below 2^24, over an exact power of ten, rounded once. False for
// any other field.
//
// `as_edited` tells, for a field of at most seven columns, whether it is
// the field the Fw.d edit writes for the value read: its at most six digits
// are a decimal that single precision holds to within a part in 16
// million, far less than half a unit of its last decimal, so the edit
// gives its digits back; the field is its text again when it has no '+',
// a digit before the point and no zero before another digit there, and no
// '-' on a zero (the edit writes "0.5" for ".5", "12.0" for "012.0", "0.0"
// for "-0.0").
inline bool read_point_in_its_column(std::string_view field, int decimals, float& value, bool& as_edited) {
  const std::size_t n = field.size();
  if (decimals < 1 || decimals > 9 || n < static_cast<std::size_t>(decimals) + 2) return false;
  const std::size_t point = n - 1 - static_cast<std::size_t>(decimals);
  if (field[point] != '.') return false;
  // Blanks, a sign, then only digits up to the point and after it: their
  // value as one whole number, the point taken out.
  std::size_t i = 0;
  while (i < point && field[i] == ' ') ++i;
  bool negative = false, plus = false;
  if (i < point && (field[i] == '-' || field[i] == '+')) {
    negative = field[i] == '-';
    plus = !negative;
    ++i;
  }
  const std::size_t digits = n - 1 - i;  // the point is not one
  if (digits > 9) return false;
  as_edited = !plus && i < point && (field[i] != '0' || i + 1 == point);
  std::uint32_t all = 0;
  for (; i < point; ++i) {
    const std::uint32_t d = static_cast<std::uint32_t>(field[i]) - '0';
    if (d > 9) return false;
    all = all * 10 + d;
  }
  for (i = point + 1; i < n; ++i) {
    const std::uint32_t d = static_cast<std::uint32_t>(field[i]) - '0';
    if (d > 9) return false;
    all = all * 10 + d;
  }
  if (all >= (std::uint32_t{1} << 24)) return false;
  if (negative && all == 0) as_edited = false;
  const float result = static_cast<float>(all) / kFloatTen[decimals];
  value = negative ? -result : result;
  return true;
}

inline bool read_point_in_its_column(std::string_view field, int decimals, float& value) {
  bool as_edited = false;
  return read_point_in_its_column(field, decimals, value, as_edited);
}

}  // namespace dune
