#include "records/format.h"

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

// ---------------------------------------------------------------------------
// Parsing a format string

namespace {

class Parser {
 public:
  Parser(std::string_view text, std::vector<Descriptor>& items, std::size_t& reversion)
      : text_(text), items_(items), reversion_(reversion) {}

  void parse() {
    skip_blanks();
    if (!take('(')) fail("expected '(' at the start");
    group_body(true);
    skip_blanks();
    if (pos_ != text_.size()) fail("text after the final parenthesis");
  }

 private:
  [[noreturn]] void fail(const char* why) const {
    throw std::invalid_argument("bad format \"" + std::string(text_) + "\": " + why +
                                " (at offset " + std::to_string(pos_) + ")");
  }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  void skip_blanks() {
    while (!at_end() && text_[pos_] == ' ') ++pos_;
  }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // An unsigned number, or -1 when none stands here.
  int number() {
    if (!is_digit(peek())) return -1;
    long n = 0;
    while (is_digit(peek())) {
      n = n * 10 + (text_[pos_++] - '0');
      if (n > 1000000) fail("number too large");
    }
    return static_cast<int>(n);
  }
  int required_number(const char* what) {
    int n = number();
    if (n < 0) fail(what);
    return n;
  }
  int width() {
    int w = required_number("a width is missing");
    if (w == 0) fail("a width of zero");
    return w;
  }

  static Descriptor make(Descriptor::Kind kind) {
    Descriptor d;
    d.kind = kind;
    return d;
  }

  void push(const Descriptor& d, int copies) {
    for (int i = 0; i < copies; ++i) items_.push_back(d);
  }

  // The descriptors of a group up to and including its closing parenthesis.
  void group_body(bool outermost) {
    for (;;) {
      skip_blanks();
      if (at_end()) fail("missing ')'");
      char c = peek();
      if (c == ')') {
        ++pos_;
        return;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (c == '/') {
        ++pos_;
        push(make(Descriptor::Kind::NewLine), 1);
        continue;
      }
      if (c == '\'') {
        ++pos_;
        quoted_literal();
        continue;
      }
      int count = number();
      if (count == 0) fail("a repeat count of zero");
      skip_blanks();
      if (at_end()) fail("a descriptor is missing");
      char letter = text_[pos_++];
      if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
      int copies = count < 0 ? 1 : count;
      switch (letter) {
        case '(': {
          std::size_t start = items_.size();
          if (outermost) reversion_ = start;
          group_body(false);
          std::size_t end = items_.size();
          for (int r = 1; r < copies; ++r) {
            for (std::size_t i = start; i < end; ++i) {
              Descriptor d = items_[i];
              items_.push_back(std::move(d));
            }
          }
          break;
        }
        case 'I': {
          Descriptor d = make(Descriptor::Kind::Integer);
          d.width = width();
          push(d, copies);
          break;
        }
        case 'F': {
          Descriptor d = make(Descriptor::Kind::Real);
          d.width = width();
          if (!take('.')) fail("F needs a '.' and a number of decimals");
          d.decimals = required_number("F needs a number of decimals");
          push(d, copies);
          break;
        }
        case 'A': {
          Descriptor d = make(Descriptor::Kind::Text);
          d.width = width();
          push(d, copies);
          break;
        }
        case 'X': {
          Descriptor d = make(Descriptor::Kind::Skip);
          d.width = copies;
          push(d, 1);
          break;
        }
        case 'H': {
          if (count < 0) fail("H needs a count");
          if (text_.size() - pos_ < static_cast<std::size_t>(count)) {
            fail("H runs past the end");
          }
          Descriptor d = make(Descriptor::Kind::Literal);
          d.literal.assign(text_.substr(pos_, static_cast<std::size_t>(count)));
          pos_ += static_cast<std::size_t>(count);
          push(d, 1);
          break;
        }
        case '/':
          push(make(Descriptor::Kind::NewLine), copies);
          break;
        default:
          --pos_;
          fail("unknown descriptor");
      }
    }
  }

  // 'text' after its opening quote; '' stands for one quote.
  void quoted_literal() {
    Descriptor d = make(Descriptor::Kind::Literal);
    for (;;) {
      if (at_end()) fail("unterminated quoted text");
      char c = text_[pos_++];
      if (c == '\'') {
        if (peek() != '\'') break;
        ++pos_;
      }
      d.literal.push_back(c);
    }
    push(d, 1);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<Descriptor>& items_;
  std::size_t& reversion_;
};

}  // namespace

Format::Format(std::string_view text) : text_(text) {
  Parser(text_, items_, reversion_).parse();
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

// The common case without the decimal expansion: when a * 10^d is exact in
// double precision (a single-precision value times 10^4 always is) and its
// fraction is not close to one half, rounding the 16-digit expansion at d
// decimals and rounding the value itself agree. Sets `r` to a * 10^d rounded
// to a whole number and returns true then; false leaves the value to the
// expansion.
bool round_scaled(double a, int decimals, std::uint64_t& r) {
  // floor(log2(5^d)) + 1: the bits of the odd part of 10^d.
  static constexpr int kFiveBits[] = {0, 3, 5, 7, 10, 12, 14, 17, 19, 21, 24, 26, 28, 31, 33, 35};
  static constexpr double kTen[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (decimals < 0 || decimals >= static_cast<int>(std::size(kTen))) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  std::uint64_t exponent = (bits >> 52) & 0x7ff;
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0) {
    if (mantissa != 0) return false;  // subnormal
    r = 0;
    return true;
  }
  mantissa |= std::uint64_t{1} << 52;
  int significant = 53 - std::countr_zero(mantissa);
  if (significant + kFiveBits[decimals] > 53) return false;
  double scaled = a * kTen[decimals];  // exact
  if (!(scaled < 4503599627370496.0)) return false;  // 2^52
  double whole = std::floor(scaled);
  double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) <= 2e-15 * scaled) return false;
  r = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  return true;
}

void fill_stars(std::string& out, int width) { out.append(static_cast<std::size_t>(width), '*'); }

void right_justified(std::string& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) > width) {
    fill_stars(out, width);
    return;
  }
  out.append(static_cast<std::size_t>(width) - text.size(), ' ');
  out.append(text);
}

// Lays out an Fw.d field with `int_digits` digits before the point,
// right-justified: appends the w columns with the blanks, the sign and the
// zero before the point where there is room, and returns where the integer
// digits start; the digits, the point and the decimals are left to fill.
// nullptr, and w asterisks, when the number does not fit.
char* lay_out_real(std::string& out, bool minus, int int_digits, int width, int decimals) {
  int length = (minus ? 1 : 0) + int_digits + 1 + decimals;
  const bool lead_zero = int_digits == 0 && length < width;
  if (lead_zero) ++length;
  if (length > width) {
    fill_stars(out, width);
    return nullptr;
  }
  const std::size_t start = out.size();
  out.append(static_cast<std::size_t>(width), ' ');
  char* p = out.data() + start + (width - length);
  if (minus) *p++ = '-';
  if (lead_zero) *p++ = '0';
  return p;
}

// Fw.d of a value whose magnitude times 10^d rounds to `r`: the same field
// as the expansion below gives, its digits written straight from `r`, last
// digit first.
void edit_scaled(std::string& out, bool negative, std::uint64_t r, int width, int decimals) {
  int n = 0;  // digits of r
  for (std::uint64_t t = r; t != 0; t /= 10) ++n;
  const int int_digits = n > decimals ? n - decimals : 0;
  if (lay_out_real(out, negative && r != 0, int_digits, width, decimals) == nullptr) return;
  char* p = out.data() + out.size();
  for (int j = 0; j < decimals; ++j, r /= 10) *--p = static_cast<char>('0' + r % 10);
  *--p = '.';
  for (int j = 0; j < int_digits; ++j, r /= 10) *--p = static_cast<char>('0' + r % 10);
}

}  // namespace

void edit_integer(std::string& out, long long value, int width) {
  if (width <= 0) return;
  char digits[24];
  int n = 0;
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = n + (value < 0 ? 1 : 0);
  if (length > width) {
    fill_stars(out, width);
    return;
  }
  out.append(static_cast<std::size_t>(width - length), ' ');
  if (value < 0) out.push_back('-');
  while (n > 0) out.push_back(digits[--n]);
}

void edit_real(std::string& out, double value, int width, int decimals) {
  if (width <= 0) return;
  if (std::isnan(value)) {
    right_justified(out, "NaN", width);
    return;
  }
  if (std::isinf(value)) {
    if (value > 0) {
      right_justified(out, width >= 8 ? "Infinity" : "Inf", width);
    } else {
      right_justified(out, width >= 9 ? "-Infinity" : "-Inf", width);
    }
    return;
  }
  double magnitude = std::fabs(value);
  std::uint64_t scaled;
  if (round_scaled(magnitude, decimals, scaled)) {
    edit_scaled(out, std::signbit(value), scaled, width, decimals);
    return;
  }
  Decimal x;
  expand16(magnitude, x);
  round_digits(x, x.point + decimals);
  const bool zero = x.is_zero();
  const int int_digits = (zero || x.point <= 0) ? 0 : x.point;
  char* p = lay_out_real(out, std::signbit(value) && !zero, int_digits, width, decimals);
  if (p == nullptr) return;
  for (int j = int_digits - 1; j >= 0; --j) *p++ = x.at_place(j);
  *p++ = '.';
  for (int j = -1; j >= -decimals; --j) *p++ = x.at_place(j);
}

std::string_view without_trailing_blanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

void edit_text(std::string& out, std::string_view value, int width) {
  if (width <= 0) return;
  std::size_t w = static_cast<std::size_t>(width);
  if (value.size() >= w) {
    out.append(value.substr(0, w));
  } else {
    out.append(w - value.size(), ' ');
    out.append(value);
  }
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
    static constexpr float kTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                     1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const float m = static_cast<float>(mantissa);
    const float result = exponent < 0 ? m / kTen[-exponent] : m * kTen[exponent];
    value = negative ? -result : result;
    return FieldStatus::Ok;
  }
  buf[out++] = 'e';
  auto r = std::to_chars(buf + out, buf + out + 16, exponent);
  out = static_cast<std::size_t>(r.ptr - buf);
  float result = 0.0f;
  auto parsed = std::from_chars(buf, buf + out, result);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Beyond single precision's range the decimal value rounds to an
    // infinity, below it to zero, as the C library's conversion gives them.
    buf[out] = '\0';
    result = std::strtof(buf, nullptr);
  } else if (parsed.ec != std::errc() || parsed.ptr != buf + out) {
    return FieldStatus::NotANumber;  // not reached: the text is built above
  }
  value = result;
  return FieldStatus::Ok;
}

}  // namespace dune
