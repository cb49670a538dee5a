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
inline bool read_point_in_its_column(std::string_view field, int decimals, float& value) {
  const std::size_t n = field.size();
  if (decimals < 1 || decimals > 9 || n < static_cast<std::size_t>(decimals) + 2) return false;
  const std::size_t point = n - 1 - static_cast<std::size_t>(decimals);
  if (field[point] != '.') return false;
  // Blanks, a sign, then only digits up to the point and after it: their
  // value as one whole number, the point taken out.
  std::size_t i = 0;
  while (i < point && field[i] == ' ') ++i;
  bool negative = false;
  if (i < point && (field[i] == '-' || field[i] == '+')) {
    negative = field[i] == '-';
    ++i;
  }
  const std::size_t digits = n - 1 - i;  // the point is not one
  if (digits > 9) return false;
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
  const float result = static_cast<float>(all) / kFloatTen[decimals];
  value = negative ? -result : result;
  return true;
}

}  // namespace dune
