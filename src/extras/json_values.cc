#include "extras/json_values.h"

#include <charconv>
#include <cmath>

#include "records/text.h"
#include "results/numbers.h"

namespace dune {
namespace {

// Doubles up to 2^53 hold every whole number exactly.
constexpr double kExactWhole = 9007199254740992.0;

// A finite double as the file writes it: a whole one as an integer, as the
// tables write it (8, where the library would write 8.0).
Json number(double v) {
  if (std::trunc(v) == v && std::fabs(v) < kExactWhole) return static_cast<long long>(v);
  return v;
}

// The double a decimal written by the program means.
double read_back(const std::string& decimal) {
  double v = 0.0;
  std::from_chars(decimal.data(), decimal.data() + decimal.size(), v);
  return v;
}

}  // namespace

Json json_text(std::string_view bytes) { return text_for_files(bytes); }

Json json_single(double v) {
  if (!std::isfinite(static_cast<float>(v))) return nullptr;
  return number(read_back(shortest_single(v)));
}

Json json_exact(double v) {
  if (!std::isfinite(v)) return nullptr;
  return number(v);
}

Json json_degrees(double v) {
  if (!std::isfinite(v)) return nullptr;
  char buf[400];  // room for any double in fixed notation
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 7);
  (void)ec;
  const double rounded = read_back(std::string(buf, end));
  return rounded == 0.0 ? 0.0 : rounded;
}

std::string json_dump(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace dune
