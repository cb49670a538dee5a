/*
 * Turns numbers into text with std::to_chars, which ignores the locale, so the decimal mark is a
 * point everywhere. The results are cleaned of negative zeros, and signed_fixed builds on fixed to
 * add a plus sign.
 */
#include "results/numbers.h"

#include <charconv>
#include <cmath>

namespace dune {

std::string shortest_single(double v) {
  char buf[64];
  // Narrowing first is what keeps the text short: the single nearest 0.1, widened to double, would
  // otherwise print as 0.10000000149011612.
  float shown = static_cast<float>(v);
  if (shown == 0.0f) shown = 0.0f;  // no "-0"
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, shown);
  (void)ec;  // 64 characters hold any float
  return std::string(buf, end);
}

std::string shortest_double(double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v == 0.0 ? 0.0 : v);
  (void)ec;  // 64 characters hold any double
  return std::string(buf, end);
}

std::string fixed(double v, int decimals, std::string_view minus) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? std::string(minus) + "inf" : "inf";
  // The largest double has 309 digits before the point, so 400 characters leave room for a sign,
  // the point and 89 decimals.
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "NaN";
  std::string s(buf, end);
  if (s[0] == '-') {
    // Checked after rounding: -0.04 with one decimal becomes "-0.0" and leaves as "0.0".
    if (s.find_first_not_of("-0.") == std::string::npos) return s.substr(1);  // a negative zero
    s.replace(0, 1, minus);
  }
  return s;
}

std::string signed_fixed(double v, int decimals) {
  std::string s = fixed(v, decimals, "\u2212");
  // The digits decide as well as the value: 0.04 with one decimal reads "0.0" and gets no plus.
  if (v > 0 && s.find_first_not_of("0.") != std::string::npos) s = std::string("+").append(s);
  return s;
}

}  // namespace dune
