#include "records/erosion_factors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "records/plausible.h"

namespace dune {
namespace {

const Format kCount("(I4)");
const Format kRow("(F10.0,F10.2)");
const RepeatedKind kPercentage{"units", "factors that look like percentages"};

// A hundredth of a percentage, as the table writes a factor: "1.50".
std::string hundredth(float percent) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(percent) / 100.0);
  return buf;
}

// A row of the table: a number in columns 1-10 and another in 11-20.
bool looks_like_row(std::string_view line) {
  const auto number = [&](std::size_t from) {
    if (line.size() <= from) return false;
    const std::string_view field = line.substr(from, 10);
    float v;
    return field.find_first_not_of(' ') != std::string_view::npos &&
           read_real(field, 0, v) == FieldStatus::Ok;
  };
  return number(0) && number(10);
}

// The rows that follow the count against it: said at the count.
// `held` is the count of rows that follow the count's line.
void look_over_row_count(RecordReader& in, const ErosionFactorTable& t, long held) {
  const long counted = std::max(t.NEFACT, 0);
  if (held == counted) return;
  const std::string rows = std::to_string(held) + (held == 1 ? " row follows" : " rows follow");
  std::string text = "columns 1-4: the count of " + std::to_string(t.NEFACT) + " rows, but " + rows +
                     " it: write " + std::to_string(held);
  text += held > counted ? "; the rows after line " + std::to_string(1 + counted) + " are not read"
                         : "; the lines after the rows are read as rows, or the file ends first";
  in.warn(1, "count", text);
}

}  // namespace

float ErosionFactorTable::factor(float E) const {
  float EF = 1.0f;
  for (int J = 1; J <= NEFACT; ++J) {
    if (EFKEY(J) == E) EF = EFVAL(J);
  }
  return EF;
}

void read_erosion_factors(RecordReader& in, ErosionFactorTable& t) {
  in.read(kCount, "the row count of the erosion-factor table", t.NEFACT);
  if (t.NEFACT > ErosionFactorTable::kRows) {
    throw Error(at_line(in.name(), in.line_number(),
                        "columns 1-4: " + beyond_capacity("the row count", t.NEFACT, ErosionFactorTable::kRows)));
  }
  const long rows = in.lines_ahead_that(looks_like_row);
  // One pair a line; a count of zero or less still consumes a line.
  const long bad = in.bad_fields();
  const long first_row = in.line_number() + 1;
  try {
    ReadStatement s = in.begin(kRow, "the rows of the erosion-factor table");
    for (int J = 1; J <= std::max(t.NEFACT, 0); ++J) {
      s.get(t.EFKEY(J));
      s.get(t.EFVAL(J));
    }
    s.finish();
  } catch (const EndOfFile& e) {
    // The file ends before the count's rows, every line a row: the count
    // is likely wrong, and is said where it stands.
    if (rows == 0 || rows != e.line() - first_row) throw;
    throw Error(at_line(in.name(), first_row - 1,
                        "columns 1-4: the count of " + std::to_string(t.NEFACT) + " rows, but " +
                            std::to_string(rows) + (rows == 1 ? " row follows" : " rows follow") +
                            " it and the file ends: write " + std::to_string(rows)));
  }
  if (in.bad_fields() != bad) return;
  look_over_row_count(in, t, rows);
  // Contours stand on whole feet: a key between them matches none.
  for (int J = 1; J <= t.NEFACT; ++J) {
    if (t.EFKEY(J) != std::trunc(t.EFKEY(J))) {
      in.warn(first_row + J - 1, "efact-key", "columns 1-10: the contour elevation " + shortest_decimal(t.EFKEY(J)) +
                                     " ft is not a whole foot: no contour stands there, so its "
                                     "factor is never used");
    }
    if (t.EFVAL(J) < 0.0f) {
      in.warn(first_row + J - 1, "efact-value", "columns 11-20: the factor " + shortest_decimal(t.EFVAL(J)) +
                                     " is below 0: the contour would move against the storm");
    } else if (t.EFVAL(J) > plausible::kLargestErosionFactor) {
      // 150 for 1.5: the erosion of every such contour 100 times too large.
      in.warn(first_row + J - 1, kPercentage,
              "columns 11-20: the factor " + shortest_decimal(t.EFVAL(J)) + " multiplies the erosion of the " +
                  shortest_decimal(t.EFKEY(J)) + " ft contour " + shortest_decimal(t.EFVAL(J)) +
                  " times, where factors in use are 1 to 2: typed as a percentage? write " +
                  hundredth(t.EFVAL(J)) + " for " + shortest_decimal(t.EFVAL(J)) + " %");
    }
  }
}

std::int32_t range_number_of(std::string_view NAME) {
  std::int32_t IRNG = 0;
  for (std::size_t P = 3; P <= 5 && P <= NAME.size(); ++P) {
    const char C = NAME[P - 1];
    if (C < '0' || C > '9') break;
    IRNG = 10 * IRNG + (C - '0');
  }
  return IRNG;
}

}  // namespace dune
