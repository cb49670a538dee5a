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
  std::uint32_t mantissa = 0;
  int digits = 0;
  for (std::size_t i = point + 1; i < n; ++i) {
    const char c = field[i];
    if (c < '0' || c > '9' || ++digits > 9) return false;
    mantissa = mantissa * 10 + static_cast<std::uint32_t>(c - '0');
  }
  std::size_t i = point;
  std::uint32_t whole = 0, scale = 1;
  for (; i > 0 && field[i - 1] >= '0' && field[i - 1] <= '9'; --i) {
    if (++digits > 9) return false;
    whole += static_cast<std::uint32_t>(field[i - 1] - '0') * scale;
    scale *= 10;
  }
  bool negative = false;
  if (i > 0 && (field[i - 1] == '-' || field[i - 1] == '+')) {
    negative = field[i - 1] == '-';
    --i;
  }
  for (; i > 0; --i) {
    if (field[i - 1] != ' ') return false;
  }
  std::uint64_t all = static_cast<std::uint64_t>(whole);
  for (int j = 0; j < decimals; ++j) all *= 10;
  all += mantissa;
  if (all >= (std::uint64_t{1} << 24)) return false;
  const float result = static_cast<float>(all) / kFloatTen[decimals];
  value = negative ? -result : result;
  return true;
}

}  // namespace dune
