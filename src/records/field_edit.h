// Output editing of one field in place: each function writes exactly
// `width` bytes at `field` (nothing when the width is not positive). Inline,
// so that a layout whose widths and decimals are constants gets the editing
// of each field compiled for them; format.h appends the same fields to a
// string.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

namespace dune {

inline void fill_field(char* field, int width, char c) {
  std::memset(field, c, static_cast<std::size_t>(width));
}

// `text` at the right of the field, blanks before it; w asterisks when it
// is longer than the field.
inline void right_justified_at(char* field, std::string_view text, int width) {
  const int n = static_cast<int>(text.size());
  if (n > width) {
    fill_field(field, width, '*');
    return;
  }
  fill_field(field, width - n, ' ');
  std::memcpy(field + (width - n), text.data(), text.size());
}

// Iw: right-justified, '-' before a negative value; w asterisks when too wide.
inline void edit_integer_at(char* field, long long value, int width) {
  if (width <= 0) return;
  char digits[24];
  int n = 0;
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  do {
    digits[sizeof digits - 1 - n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[sizeof digits - 1 - n++] = '-';
  right_justified_at(field, std::string_view(digits + sizeof digits - n, static_cast<std::size_t>(n)),
                     width);
}

// Aw: right-justified when shorter than w, its leftmost w bytes when longer.
inline void edit_text_at(char* field, std::string_view value, int width) {
  if (width <= 0) return;
  if (value.size() >= static_cast<std::size_t>(width)) {
    std::memcpy(field, value.data(), static_cast<std::size_t>(width));
  } else {
    right_justified_at(field, value, width);
  }
}

// Fw.d of what the common case below does not cover: NaN, the infinities,
// and the values that need their 16-digit expansion (format.cc).
void edit_real_expanded_at(char* field, double value, int width, int decimals);

// The common case without the decimal expansion: when a * 10^d is exact in
// double precision (a single-precision value times 10^4 always is) and its
// fraction is not close to one half, rounding the 16-digit expansion at d
// decimals and rounding the value itself agree. Sets `r` to a * 10^d rounded
// to a whole number and returns true then; false leaves the value to the
// expansion.
inline bool round_scaled(double a, int decimals, std::uint64_t& r) {
  // floor(log2(5^d)) + 1: the bits of the odd part of 10^d.
  static constexpr int kFiveBits[] = {0, 3, 5, 7, 10, 12, 14, 17, 19, 21, 24, 26, 28, 31, 33, 35};
  static constexpr double kTen[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (decimals < 0 || decimals >= static_cast<int>(std::size(kTen))) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
  const std::uint64_t exponent = (bits >> 52) & 0x7ff;
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0) {
    if (mantissa != 0) return false;  // subnormal
    r = 0;
    return true;
  }
  mantissa |= std::uint64_t{1} << 52;
  const int significant = 53 - std::countr_zero(mantissa);
  if (significant + kFiveBits[decimals] > 53) return false;
  const double scaled = a * kTen[decimals];  // exact
  if (!(scaled < 4503599627370496.0)) return false;  // 2^52
  // Not negative and below 2^52: the conversion's truncation is the floor,
  // and the whole part converts back exactly.
  const std::int64_t whole = static_cast<std::int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);
  if (std::fabs(fraction - 0.5) <= 2e-15 * scaled) return false;
  r = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  return true;
}

// Lays out an Fw.d field with `int_digits` digits before the point,
// right-justified: writes the blanks, the sign and the zero before the point
// where there is room, and returns where the integer digits start; the
// digits, the point and the decimals are left to fill. nullptr, and w
// asterisks, when the number does not fit.
inline char* lay_out_real_at(char* field, bool minus, int int_digits, int width, int decimals) {
  int length = (minus ? 1 : 0) + int_digits + 1 + decimals;
  const bool lead_zero = int_digits == 0 && length < width;
  if (lead_zero) ++length;
  if (length > width) {
    fill_field(field, width, '*');
    return nullptr;
  }
  fill_field(field, width - length, ' ');
  char* p = field + (width - length);
  if (minus) *p++ = '-';
  if (lead_zero) *p++ = '0';
  return p;
}

// The digits of 0 to 99 in pairs.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The last `count` digits of r written right to left ending at `end`, two
// at a time; returns where they start, and leaves r without them.
inline char* put_digits(char* end, std::uint64_t& r, int count) {
  for (; count >= 2; count -= 2, r /= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (r % 100), 2);
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + r % 10);
    r /= 10;
  }
  return end;
}

// Every digit of r (one "0" for 0) written right to left ending at `end`,
// two at a time; returns where they start.
inline char* put_whole(char* end, std::uint64_t r) {
  for (; r >= 100; r /= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (r % 100), 2);
  }
  if (r >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * r, 2);
  } else {
    *--end = static_cast<char>('0' + r);
  }
  return end;
}

// Fw.d of a value whose magnitude times 10^d rounds to `r`: the same field
// as the expansion gives, its digits written straight from `r`, last digit
// first.
inline void edit_scaled_at(char* field, bool negative, std::uint64_t r, int width, int decimals) {
  static constexpr std::uint64_t kPowers[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL,
                                              1000000ULL, 10000000ULL, 100000000ULL,
                                              1000000000ULL, 10000000000ULL, 100000000000ULL,
                                              1000000000000ULL, 10000000000000ULL,
                                              100000000000000ULL, 1000000000000000ULL,
                                              10000000000000000ULL};
  int n = 0;  // digits of r (below 2^52, so at most 16)
  while (n < 16 && r >= kPowers[n]) ++n;
  const int int_digits = n > decimals ? n - decimals : 0;
  if (lay_out_real_at(field, negative && r != 0, int_digits, width, decimals) == nullptr) return;
  char* p = put_digits(field + width, r, decimals);
  *--p = '.';
  put_digits(p, r, int_digits);
}

// Fw.d of a single-precision value into a field that holds blanks (a
// record's image): the same bytes as edit_real_at(), with less to decide.
// A float has at most 24 significant bits, so a * 10^d is exact for every
// d up to 12 (the odd part of 10^12 has 28 bits) and round_scaled() takes
// every finite value below 2^52 / 10^d the way it is taken here; and with
// w >= d + 3 a value below 1 always has room for its "0." and its sign,
// so only the integer digits can overflow the field.
template <int W, int D>
inline void edit_float_on_blanks_at(char* field, float value) {
  static_assert(D >= 0 && D <= 12 && W >= D + 3);
  constexpr double kScale = [] {
    double t = 1.0;
    for (int i = 0; i < D; ++i) t *= 10.0;
    return t;
  }();
  const double scaled = std::fabs(static_cast<double>(value)) * kScale;  // exact
  if (!(scaled < 4503599627370496.0)) {  // 2^52; NaN and the infinities too
    edit_real_expanded_at(field, static_cast<double>(value), W, D);
    return;
  }
  const std::int64_t whole = static_cast<std::int64_t>(scaled);  // the floor, as in round_scaled()
  const double fraction = scaled - static_cast<double>(whole);
  if (std::fabs(fraction - 0.5) <= 2e-15 * scaled) {
    edit_real_expanded_at(field, static_cast<double>(value), W, D);
    return;
  }
  std::uint64_t r = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  const bool minus = std::signbit(value) && r != 0;
  // Beyond the digits that fit around the point (the sign's column taken
  // off), the field is asterisks.
  static constexpr std::uint64_t kRoom[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL,
                                     1000000ULL, 10000000ULL, 100000000ULL, 1000000000ULL,
                                     10000000000ULL, 100000000000ULL, 1000000000000ULL,
                                     10000000000000ULL, 100000000000000ULL,
                                     1000000000000000ULL, 10000000000000000ULL};
  const int room = W - 1 - (minus ? 1 : 0);
  if (room < static_cast<int>(std::size(kRoom)) && r >= kRoom[room]) {
    fill_field(field, W, '*');
    return;
  }
  char* p = put_digits(field + W, r, D);
  *--p = '.';
  p = put_whole(p, r);  // at least one digit: the "0" of a value below 1
  if (minus) *--p = '-';
}

// Fw.d: the value expanded to 16 significant digits, then rounded to d
// decimals, half to even when the dropped digits are exactly 5 followed by
// zeros; a leading "0" when the integer part is zero and there is room; a
// '-' only when a written digit is not zero; w asterisks when too wide.
// NaN is "NaN", infinities "Infinity"/"Inf" and "-Infinity"/"-Inf" as the
// width allows, right-justified; w asterisks when even those do not fit.
inline void edit_real_at(char* field, double value, int width, int decimals) {
  if (width <= 0) return;
  std::uint64_t scaled;
  if (std::isfinite(value) && round_scaled(std::fabs(value), decimals, scaled)) {
    edit_scaled_at(field, std::signbit(value), scaled, width, decimals);
  } else {
    edit_real_expanded_at(field, value, width, decimals);
  }
}

}  // namespace dune
