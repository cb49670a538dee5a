// The editing of one field both ways, on arbitrary bytes. The first byte
// picks the width w (1 to 20), the second the decimals d (0 to 9), the rest
// is the field. Reading: blanks anywhere are ignored, and a field of the
// common shape (sign, digits, point) reads as the decimal it stands for,
// rounded once. Writing: a value read, written Fw.d, is the field worked
// out here from its 16-digit expansion, and reads back to within half a
// unit of its last decimal; written Iw it reads back as it was; the
// list-directed line keeps seven significant digits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "records/format.h"

namespace {

using dune::FieldStatus;

std::uint32_t bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

std::string without_blanks(std::string_view field) {
  std::string s;
  for (char c : field) {
    if (c != ' ') s += c;
  }
  return s;
}

// "[sign]digits[.digits]" with at least one digit: the decimal it stands
// for, with the implied point placed when there is none.
bool plain_decimal(const std::string& s, int decimals, std::string& decimal) {
  std::size_t i = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
  std::string digits;
  std::size_t point = std::string::npos;
  for (std::size_t k = i; k < s.size(); ++k) {
    if (s[k] >= '0' && s[k] <= '9') {
      digits += s[k];
    } else if (s[k] == '.' && point == std::string::npos) {
      point = digits.size();
    } else {
      return false;
    }
  }
  if (digits.empty()) return false;
  if (point == std::string::npos) {
    const std::size_t d = static_cast<std::size_t>(decimals);
    if (digits.size() < d) digits.insert(0, d - digits.size(), '0');
    point = digits.size() - d;
  }
  decimal = s.substr(0, i) + "0" + digits.substr(0, point) + "." + digits.substr(point);
  return true;
}

// A whole number written in decimal digits, plus one.
std::string plus_one(std::string n) {
  std::size_t i = n.size();
  while (i > 0 && n[i - 1] == '9') n[--i] = '0';
  if (i == 0) return "1" + n;
  ++n[i - 1];
  return n;
}

// Fw.d worked out from the decimal digits: the value expanded to 16
// significant digits and rounded at d decimals, half to even only when the
// dropped digits are a 5 and zeros. False when the expansion itself ends
// in a tie at its 17th digit, which leaves the 16th to the rounding rule,
// and for an infinity (a field beyond single precision's range reads as one).
bool reference_real(float value, int width, int decimals, std::string& field) {
  if (!std::isfinite(value)) return false;
  const double magnitude = std::fabs(static_cast<double>(value));
  char exact[200];
  std::snprintf(exact, sizeof exact, "%.150e", magnitude);
  const char* after = exact + 18;  // the digits after the 17th
  if (exact[17] == '5' && std::strspn(after, "0") == std::strcspn(after, "e")) return false;
  char sixteen[32];
  std::snprintf(sixteen, sizeof sixteen, "%.15e", magnitude);
  const std::string digits = sixteen[0] + std::string(sixteen + 2, 15);
  const int top = std::atoi(std::strchr(sixteen, 'e') + 1);  // the place of the first digit

  // The value times 10^d rounded to a whole number: the digits at the
  // places 10^-d and up, and the rounding at the next one.
  const int keep = magnitude == 0.0 ? 0 : top + 1 + decimals;
  std::string kept;
  if (keep >= 16) {
    kept = digits + std::string(static_cast<std::size_t>(keep - 16), '0');
  } else if (keep >= 0) {
    const std::size_t k = static_cast<std::size_t>(keep);
    kept = digits.substr(0, k);
    const bool tie = digits[k] == '5' && digits.find_first_not_of('0', k + 1) == std::string::npos;
    const bool odd = k > 0 && (digits[k - 1] - '0') % 2 == 1;
    if (digits[k] > '5' || (digits[k] == '5' && (!tie || odd))) kept = plus_one(kept);
  }
  const std::size_t first = kept.find_first_not_of('0');
  kept = first == std::string::npos ? "" : kept.substr(first);
  const std::size_t d = static_cast<std::size_t>(decimals);
  if (kept.size() < d) kept.insert(0, d - kept.size(), '0');
  const std::string whole = kept.substr(0, kept.size() - d);
  const std::string fraction = kept.substr(kept.size() - d);

  const bool minus = std::signbit(value) && kept.find_first_not_of('0') != std::string::npos;
  std::string text = whole + "." + fraction;
  if (whole.empty() && static_cast<int>(text.size()) + (minus ? 1 : 0) < width) text.insert(0, "0");
  if (minus) text.insert(0, "-");
  const std::size_t w = static_cast<std::size_t>(width);
  field = text.size() > w ? std::string(w, '*') : std::string(w - text.size(), ' ') + text;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int width = 1 + data[0] % 20;
  const int decimals = data[1] % 10;
  const std::string_view field(reinterpret_cast<const char*>(data + 2), size - 2);

  float real = 0.0f;
  std::int32_t integer = 0;
  const FieldStatus real_status = dune::read_real(field, decimals, real);
  const FieldStatus integer_status = dune::read_integer(field, integer);

  const std::string packed = without_blanks(field);
  float packed_real = 0.0f;
  std::int32_t packed_integer = 0;
  if (dune::read_real(packed, decimals, packed_real) != real_status) __builtin_trap();
  if (dune::read_integer(packed, packed_integer) != integer_status) __builtin_trap();
  if (real_status == FieldStatus::Ok && bits(packed_real) != bits(real)) __builtin_trap();
  if (integer_status == FieldStatus::Ok && packed_integer != integer) __builtin_trap();

  std::string decimal;
  if (real_status == FieldStatus::Ok && plain_decimal(packed, decimals, decimal)) {
    if (bits(std::strtof(decimal.c_str(), nullptr)) != bits(real)) __builtin_trap();
  }

  if (real_status == FieldStatus::Ok) {
    std::string out;
    dune::edit_real(out, real, width, decimals);
    if (out.size() != static_cast<std::size_t>(width)) __builtin_trap();
    std::string expected;
    if (reference_real(real, width, decimals, expected) && out != expected) __builtin_trap();
    // Asterisks when the value does not fit; a lone point for a zero in F1.0.
    if (out.find_first_of("0123456789") != std::string::npos) {
      float back = 0.0f;
      if (dune::read_real(out, decimals, back) != FieldStatus::Ok) __builtin_trap();
      const double tolerance = 0.5 * std::pow(10.0, -decimals) + std::fabs(real) * 0x1p-23;
      if (!(std::fabs(static_cast<double>(back) - real) <= tolerance)) __builtin_trap();
    }
    const std::string line = dune::list_directed(real);
    if (line.size() < 2 || line[0] != ' ') __builtin_trap();
    const double listed = std::strtod(line.c_str() + 1, nullptr);
    if (std::isinf(real) ? listed != real
                         : !(std::fabs(listed - real) <= 5.000001e-7 * std::fabs(real))) {
      __builtin_trap();
    }
  }
  if (integer_status == FieldStatus::Ok) {
    std::string out;
    dune::edit_integer(out, integer, width);
    if (out.size() != static_cast<std::size_t>(width)) __builtin_trap();
    std::int32_t back = 0;
    if (out != std::string(out.size(), '*') &&
        (dune::read_integer(out, back) != FieldStatus::Ok || back != integer)) {
      __builtin_trap();
    }
  }
  return 0;
}
