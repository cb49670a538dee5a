#include "records/format.h"

#include "records/field_edit.h"
#include "records/field_read.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace dune {

Format::Format(std::string_view text) : text_(text) {
  parse_format(text_, items_, reversion_);
  for (const Descriptor& d : items_) {
    if (d.is_data()) has_data_ = true;
  }
}

// ---------------------------------------------------------------------------
// Output editing

namespace {

// A non-negative finite value as a decimal digit string: the value is
// 0.d[0]d[1]...d[n-1] times 10^point; digits past n are zeros.
struct Decimal {
  char d[24];
  int n = 0;
  int point = 0;

  // The digit of place 10^j.
  char at_place(int j) const {
    int i = point - 1 - j;
    return (i >= 0 && i < n) ? d[i] : '0';
  }
  bool is_zero() const {
    for (int i = 0; i < n; ++i) {
      if (d[i] != '0') return false;
    }
    return true;
  }
};

// The value expanded to 16 significant digits, correctly rounded.
void expand16(double a, Decimal& x) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 15);
  // buf holds "d.ddddddddddddddde[+-]xx".
  x.d[0] = buf[0];
  std::memcpy(x.d + 1, buf + 2, 15);
  x.n = 16;
  const char* e = buf + 17;  // 'e'
  int sign = e[1] == '-' ? -1 : 1;
  int exponent = 0;
  for (const char* p = e + 2; p < r.ptr; ++p) exponent = exponent * 10 + (*p - '0');
  x.point = sign * exponent + 1;
}

// Keeps the first `keep` digits, rounding to nearest; a dropped part of
// exactly 5 followed by zeros rounds to an even last digit.
void round_digits(Decimal& x, int keep) {
  if (keep >= x.n) return;
  if (keep < 0) {
    x.n = 0;
    return;
  }
  bool up;
  char first = x.d[keep];
  if (first != '5') {
    up = first > '5';
  } else {
    bool rest_zero = true;
    for (int i = keep + 1; i < x.n; ++i) {
      if (x.d[i] != '0') {
        rest_zero = false;
        break;
      }
    }
    int last = keep > 0 ? x.d[keep - 1] - '0' : 0;
    up = !rest_zero || (last % 2 == 1);
  }
  x.n = keep;
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && x.d[i] == '9') {
    x.d[i] = '0';
    --i;
  }
  if (i >= 0) {
    ++x.d[i];
  } else {
    std::memmove(x.d + 1, x.d, static_cast<std::size_t>(keep));
    x.d[0] = '1';
    x.n = keep + 1;
    x.point += 1;
  }
}

// Appends `width` blanks and returns where they start; nullptr when the
// width is not positive.
char* append_field(std::string& out, int width) {
  if (width <= 0) return nullptr;
  const std::size_t start = out.size();
  out.append(static_cast<std::size_t>(width), ' ');
  return out.data() + start;
}

}  // namespace

void edit_integer(std::string& out, long long value, int width) {
  if (char* field = append_field(out, width)) edit_integer_at(field, value, width);
}

void edit_real(std::string& out, double value, int width, int decimals) {
  if (char* field = append_field(out, width)) edit_real_at(field, value, width, decimals);
}

void edit_text(std::string& out, std::string_view value, int width) {
  if (char* field = append_field(out, width)) edit_text_at(field, value, width);
}

void edit_real_expanded_at(char* field, double value, int width, int decimals) {
  if (std::isnan(value)) {
    right_justified_at(field, "NaN", width);
    return;
  }
  if (std::isinf(value)) {
    if (value > 0) {
      right_justified_at(field, width >= 8 ? "Infinity" : "Inf", width);
    } else {
      right_justified_at(field, width >= 9 ? "-Infinity" : "-Inf", width);
    }
    return;
  }
  Decimal x;
  expand16(std::fabs(value), x);
  round_digits(x, x.point + decimals);
  const bool zero = x.is_zero();
  const int int_digits = (zero || x.point <= 0) ? 0 : x.point;
  char* p = lay_out_real_at(field, std::signbit(value) && !zero, int_digits, width, decimals);
  if (p == nullptr) return;
  for (int j = int_digits - 1; j >= 0; --j) *p++ = x.at_place(j);
  *p++ = '.';
  for (int j = -1; j >= -decimals; --j) *p++ = x.at_place(j);
}

namespace {

const char* kind_letter(Descriptor::Kind kind) {
  switch (kind) {
    case Descriptor::Kind::Integer: return "I";
    case Descriptor::Kind::Real: return "F";
    case Descriptor::Kind::Text: return "A";
    default: return "?";
  }
}

}  // namespace

std::string descriptor_name(const Descriptor& d) {
  std::string name = kind_letter(d.kind);
  name += std::to_string(d.width);
  if (d.kind == Descriptor::Kind::Real) {
    name += '.';
    name += std::to_string(d.decimals);
  }
  return name;
}

std::string shown_field(std::string_view field) {
  std::size_t b = field.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  std::size_t e = field.find_last_not_of(' ');
  field = field.substr(b, e - b + 1);
  static const char hex[] = "0123456789ABCDEF";
  std::string s;
  for (char c : field) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) {
      s += "\\x";
      s += hex[u >> 4];
      s += hex[u & 15];
    } else {
      s += c;
    }
  }
  return s;
}

std::string shortest_decimal(float v) {
  char buf[64];
  // Fixed notation where a reader of fixed columns expects it: 0.0001, not 1e-04.
  const float a = std::fabs(v);
  const bool fixed = a == 0.0f || (a >= 1e-5f && a < 1e9f);
  const auto r = fixed ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                       : std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  if (s.find_first_of(".e") == std::string::npos && s != "inf" && s != "-inf") s += ".0";
  return s;
}

std::string_view without_trailing_blanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string list_directed(double value) {
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return value > 0 ? " Infinity" : " -Infinity";
  if (value == 0) return " 0.000000";
  constexpr int kDigits = 7;
  Decimal x;
  expand16(std::fabs(value), x);
  round_digits(x, kDigits);
  x.n = kDigits;  // a carry leaves a trailing zero past the seventh digit
  int exponent = x.point - 1;
  std::string s = " ";
  if (value < 0) s.push_back('-');
  if (exponent >= -1 && exponent < kDigits) {
    if (x.point <= 0) s.push_back('0');
    for (int j = x.point - 1; j >= 0; --j) s.push_back(x.at_place(j));
    s.push_back('.');
    for (int j = -1; j >= x.point - kDigits; --j) s.push_back(x.at_place(j));
  } else {
    s.push_back(x.d[0]);
    s.push_back('.');
    s.append(x.d + 1, kDigits - 1);
    s.push_back('E');
    s.push_back(exponent < 0 ? '-' : '+');
    int e = exponent < 0 ? -exponent : exponent;
    if (e < 10) s.push_back('0');
    s.append(std::to_string(e));
  }
  return s;
}

// ---------------------------------------------------------------------------
// Input conversion

FieldStatus read_integer(std::string_view field, std::int32_t& value) {
  std::size_t i = 0, n = field.size();
  auto skip = [&] {
    while (i < n && field[i] == ' ') ++i;
  };
  skip();
  bool negative = false;
  if (i < n && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  long long magnitude = 0;
  bool too_large = false;
  for (;;) {
    skip();
    if (i == n) break;
    char c = field[i++];
    if (c < '0' || c > '9') return FieldStatus::NotANumber;
    if (!too_large) {
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > 2147483648LL) too_large = true;
    }
  }
  if (too_large || magnitude > (negative ? 2147483648LL : 2147483647LL)) {
    return FieldStatus::OutOfRange;
  }
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return FieldStatus::Ok;
}

FieldStatus read_real(std::string_view field, int decimals, float& value) {
  if (read_point_in_its_column(field, decimals, value)) return FieldStatus::Ok;
  // The number is rebuilt as "[-]digits e exponent" with the blanks and the
  // point taken out, then converted once, straight to single precision.
  constexpr std::size_t kStack = 160;
  char stack[kStack];
  std::string heap;
  char* buf = stack;
  if (field.size() + 24 > kStack) {
    heap.resize(field.size() + 24);
    buf = heap.data();
  }
  std::size_t out = 0;
  std::size_t i = 0, n = field.size();
  auto skip = [&] {
    while (i < n && field[i] == ' ') ++i;
  };
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };

  skip();
  bool negative = false;
  if (i < n && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  skip();
  if (i == n) {  // blanks, or a sign alone
    value = 0.0f;
    return FieldStatus::Ok;
  }
  if (negative) buf[out++] = '-';
  int digits = 0, fraction = 0;
  bool point = false, nonzero = false;
  int significant = 0;          // digits after the leading zeros
  std::uint32_t mantissa = 0;   // their value, while there are at most 9
  for (; i < n; ++i) {
    char c = field[i];
    if (c == ' ') continue;
    if (is_digit(c)) {
      ++digits;
      if (point) ++fraction;
      if (c != '0') nonzero = true;
      if (nonzero) {  // leading zeros dropped
        buf[out++] = c;
        if (++significant <= 9) mantissa = mantissa * 10 + static_cast<std::uint32_t>(c - '0');
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return FieldStatus::NotANumber;
  long exponent = 0;
  if (i < n) {
    char c = field[i];
    bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (!letter && c != '+' && c != '-') return FieldStatus::NotANumber;
    if (letter) {
      ++i;
      skip();
    }
    bool exponent_negative = false;
    if (i < n && (field[i] == '+' || field[i] == '-')) {
      exponent_negative = field[i] == '-';
      ++i;
    }
    int exponent_digits = 0;
    for (; i < n; ++i) {
      char e = field[i];
      if (e == ' ') continue;
      if (!is_digit(e)) return FieldStatus::NotANumber;
      ++exponent_digits;
      if (exponent < 1000000) exponent = exponent * 10 + (e - '0');
    }
    if (exponent_digits == 0) return FieldStatus::NotANumber;
    if (exponent_negative) exponent = -exponent;
  }
  if (!nonzero) {
    value = negative ? -0.0f : 0.0f;
    return FieldStatus::Ok;
  }
  exponent -= point ? fraction : decimals;
  // Most fields: a mantissa below 2^24 and a power of ten up to 10^10 are
  // both exact in single precision, so one multiplication or division
  // rounds the decimal value once, to the same float as the conversion
  // below.
  constexpr std::uint32_t kExactMantissa = std::uint32_t{1} << 24;
  if (significant <= 9 && mantissa < kExactMantissa && exponent >= -10 && exponent <= 10) {
    const float m = static_cast<float>(mantissa);
    const float result = exponent < 0 ? m / kFloatTen[-exponent] : m * kFloatTen[exponent];
    value = negative ? -result : result;
    return FieldStatus::Ok;
  }
  buf[out++] = 'e';
  auto r = std::to_chars(buf + out, buf + out + 16, exponent);
  out = static_cast<std::size_t>(r.ptr - buf);
  float result = 0.0f;
  auto parsed = std::from_chars(buf, buf + out, result);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Below single precision's range the decimal value rounds to zero, as
    // the C library's conversion gives it; beyond it, to an infinity,
    // which no record can hold nor any result come from: the field is out
    // of range, like an integer beyond 32 bits.
    buf[out] = '\0';
    result = std::strtof(buf, nullptr);
    if (std::isinf(result)) return FieldStatus::OutOfRange;
  } else if (parsed.ec != std::errc() || parsed.ptr != buf + out) {
    return FieldStatus::NotANumber;  // not reached: the text is built above
  }
  value = result;
  return FieldStatus::Ok;
}

}  // namespace dune
