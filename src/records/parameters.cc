#include "records/parameters.h"

#include <cstdio>

#include <algorithm>
#include <iterator>
#include <string>

#include "records/plausible.h"

namespace dune {
namespace {

const Format kTitle("(A25)");
const Format kReal("(20X,F10.4)");
const Format kInteger("(20X,I10)");
const Format kBounds("(26X,11I4)");
const Format kSurge("(10F7.1)");
const Format kCount("(I3)");
const Format kOrdinate("(10X,F10.2)");

// A value beyond a table's capacity is rejected on the line that gives it,
// at the columns of its field.
void check_capacity(const RecordReader& in, std::string_view columns, std::string_view what, long value,
                    long most) {
  if (value > most) {
    throw Error(at_line(in.name(), in.line_number(),
                        std::string(columns) + ": " + beyond_capacity(what, value, most)));
  }
}

// Reads one value; true when its field could be read (a bad field is
// reported already, and nothing more is said of the value it reads as).
template <class Value>
bool read_value(RecordReader& in, const Format& format, std::string_view what, Value& value) {
  // A read can return normally after a bad field, so comparing the reader's count before and after
  // is what tells the two cases apart.
  const long bad = in.bad_fields();
  in.read(format, what, value);
  return in.bad_fields() == bad;
}

// Two decimals, as a value is written in the file: "1.50".
std::string two_decimals(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

// Whether columns [from, from + width) of a line hold a number.
bool number_in(std::string_view line, std::size_t from, std::size_t width) {
  if (line.size() <= from) return false;
  const std::string_view field = line.substr(from, width);
  if (field.find_first_not_of(' ') == std::string_view::npos) return false;
  float v;
  return read_real(field, 0, v) == FieldStatus::Ok;
}

// A line of SURGE values: a number in columns 1-7, with its point or
// another value beside it (a hydrograph's count is a lone integer).
bool looks_like_surge_line(std::string_view line) {
  return number_in(line, 0, 7) &&
         (line.substr(0, 7).find('.') != std::string_view::npos || number_in(line, 7, 7));
}

// A hydrograph's count line: an integer in columns 1-3 and nothing after it.
bool looks_like_count_line(std::string_view line) {
  std::int32_t n;
  const std::string_view field = line.substr(0, 3);
  return line.find_first_not_of(' ', 3) == std::string_view::npos &&
         field.find_first_not_of(' ') != std::string_view::npos && read_integer(field, n) == FieldStatus::Ok;
}

// An ordinate line: a number in columns 11-20.
bool looks_like_ordinate(std::string_view line) { return number_in(line, 10, 10); }

// "lines 14-24", "line 14".
std::string lines_named(long first, long n) {
  return n == 1 ? "line " + std::to_string(first)
                : "lines " + std::to_string(first) + "-" + std::to_string(first + n - 1);
}

std::string counted(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

const RepeatedKind kLowTide{"storm-tide", "SURGE values too low for a 100-year storm tide"};
const RepeatedKind kMetricTide{"units", "SURGE values that look typed in metres"};

// Group J holds the range numbers from ITAB(J) up to ITAB(J + 1).
void look_over_bounds(RecordReader& in, const StormParameters& p) {
  for (int J = 1; J <= p.NHYD; ++J) {
    if (p.ITAB(J + 1) <= p.ITAB(J)) {
      in.warn(in.line_number(), "range-groups", "range group " + std::to_string(J) + " runs from " +
                                    std::to_string(p.ITAB(J)) + " up to " +
                                    std::to_string(p.ITAB(J + 1)) +
                                    ": the bounds must increase, or the group holds no range");
    }
  }
}

// Values on the last SURGE line beyond the count NSURGE are not read.
void look_over_surge_tail(RecordReader& in, const StormParameters& p) {
  const int on_last = p.NSURGE % 10;
  const std::string_view last = in.last_line();
  const std::size_t end = static_cast<std::size_t>(7 * on_last);
  if (p.NSURGE <= 0 || on_last == 0 || last.size() <= end ||
      last.substr(end).find_first_not_of(' ') == std::string_view::npos) {
    return;
  }
  in.warn(in.line_number(), "count", "the line holds more SURGE values than the " +
                                std::to_string(p.NSURGE) + " of NSURGE (line 11): those beyond it are not read");
}

// The line and columns of SURGE(I): ten values of seven columns a line from line 14.
long surge_line(int I) { return 14 + (I - 1) / 10; }
std::string surge_columns(int I) {
  const int first = 7 * ((I - 1) % 10) + 1;
  return "columns " + std::to_string(first) + "-" + std::to_string(first + 6);
}

// Peak storm tides too low for a 100-year storm: below mean high water, or
// a third of a hydrograph given in feet (a peak of 3 to 30 ft), as metres
// are of feet. A value of
// 0 is a range without a storm, warned about where a profile takes it.
void look_over_storm_tides(const StormParameters& p, StormTableReport& report) {
  for (int I = 1; I <= p.NSURGE; ++I) {
    const float S = p.SURGE(I);
    if (!(S > 0.0f)) continue;
    const int J = range_group(p, I);
    // Only a hydrograph whose peak is a storm tide in feet is compared: one
    // of shape alone (per cent of its peak, say) scales as well.
    // A range outside every group (J = 0) has no hydrograph to be below.
    const bool levels_in_feet = J > 0 && p.SMAX(J) >= 3.0f && p.SMAX(J) <= plausible::kHighestStormTide;
    const bool below_its_hydrograph = levels_in_feet && S < p.SMAX(J) / 2.5f;
    // The texts are made for a tide warned about only: every run of a
    // county, and every scenario of an ensemble, looks the table over.
    if (!below_its_hydrograph && !(S < plausible::kLowestStormTide)) continue;
    const std::string shown = "the peak storm tide of range " + std::to_string(I) + " is " + shortest_decimal(S) + " ft";
    const std::string metres = shortest_decimal(S) + " m is " +
                               two_decimals(S * plausible::kFeetPerMetre) + " ft";
    const std::string against = !below_its_hydrograph ? std::string()
                                                      : ", well below the " + shortest_decimal(p.SMAX(J)) +
                                                            " ft peak of hydrograph " + std::to_string(J) +
                                                            ", whose shape it scales";
    if (below_its_hydrograph && S * plausible::kFeetPerMetre >= p.SMAX(J) / 2.0f) {
      report.surge(I, kMetricTide, shown + against + ": typed in metres? " + metres + "; SURGE is in feet");
    } else if (below_its_hydrograph) {
      report.surge(I, kLowTide, shown + against + ": a digit out of place?");
    } else {
      report.surge(I, kLowTide,
              shown + ", below mean high water, too low for a 100-year storm tide (1 to 30 ft above "
                      "mean sea level): typed in metres? " + metres);
    }
  }
}

// A storm of more hours than a storm lasts: NH(J) steps of DT hours each.
void look_over_storm_length(const StormParameters& p, StormTableReport& report) {
  int longest = 0;
  for (int J = 1; J <= p.NHYD; ++J) {
    if (longest == 0 || p.NH(J) > p.NH(longest)) longest = J;
  }
  if (longest == 0) return;
  const float hours = static_cast<float>(p.NH(longest)) * p.DT;
  if (hours > 0.0f && hours < plausible::kShortestStorm) {
    report.storm_length("the storm of hydrograph " + std::to_string(longest) + ", the longest, lasts " +
                        std::to_string(p.NH(longest)) + " steps of DT = " + shortest_decimal(p.DT) + " h, " +
                        two_decimals(hours) +
                        " h, shorter than a storm tide rises and falls (a quarter of a tidal cycle, 3 h, "
                        "at least): DT is in hours; typed in days? write " + two_decimals(p.DT * 24.0f) +
                        " for " + shortest_decimal(p.DT) + " days");
    return;
  }
  if (!(hours > plausible::kLongestStorm)) return;
  std::string text = "the storm of hydrograph " + std::to_string(longest) + " lasts " +
                     std::to_string(p.NH(longest)) + " steps of DT = " + shortest_decimal(p.DT) +
                     " h, " + shortest_decimal(hours) +
                     " h, longer than a storm's high water lasts (at most about 120 h): DT is in hours";
  if (p.DT >= 10.0f) text += "; typed in minutes? write " + two_decimals(p.DT / 60.0f) + " for " + shortest_decimal(p.DT) + " minutes";
  report.storm_length(text);
}

// The file's storm tables: each warning at the line and columns of its value.
class FileTableReport : public StormTableReport {
 public:
  explicit FileTableReport(RecordReader& in) : in_(in) {}
  void surge(int I, const RepeatedKind& kind, const std::string& text) override {
    in_.warn(surge_line(I), kind, surge_columns(I) + ": " + text);
  }
  void storm_length(const std::string& text) override { in_.warn(9, "units", "columns 21-30: " + text); }

 private:
  RecordReader& in_;
};

std::string counted_hydrographs(int n) { return counted(n, "hydrograph", "hydrographs"); }

// The lines of SURGE values against NSURGE, ten to a line: said at NSURGE.
// `held` is the count of lines of SURGE values from line 14 on; looked at
// once they have been read without a bad field.
void look_over_surge_count(RecordReader& in, const StormParameters& p, long held) {
  const long needed = (std::max(p.NSURGE, 0) + 9) / 10;
  if (held == needed || p.NSURGE <= 0) return;
  std::string text = "columns 21-30: NSURGE is " + std::to_string(p.NSURGE) + ", " +
                     counted(needed, "line", "lines") + " of SURGE values, but " +
                     counted(held, "line follows", "lines follow") + " from line 14";
  if (held > needed) {
    text += ": the values of " + lines_named(14 + needed, held - needed) +
            " are not read, and the first of them is read as hydrograph 1's count; NSURGE is likely " +
            std::to_string(10 * held) + " or a few less";
  } else {
    text += ": the " + lines_named(14 + held, needed - held) + " after them " +
            (needed - held == 1 ? "is" : "are") + " read as SURGE values; write the count of values the lines hold";
  }
  in.warn(11, "count", text);
}

// NSURGE counting more values than the lines before the first hydrograph
// (or the end of the file) hold, so that reading them would take hydrograph
// 1's count and ordinates for values: an error at NSURGE, before those
// lines are read as values. `held` is the count of lines of SURGE values
// from line 14.
void look_over_surge_overrun(RecordReader& in, const StormParameters& p, long held) {
  const long needed = (std::max(p.NSURGE, 0) + 9) / 10;
  if (p.NSURGE <= 0 || held >= needed) return;
  // One look past the value lines: is there a line after them, and is it a count?
  long seen = 0;
  bool line_follows = false, count_follows = false;
  in.lines_ahead_that([&](std::string_view line) {
    if (seen == held) {
      line_follows = true;
      count_follows = looks_like_count_line(line);
    }
    return seen++ < held;
  });
  const bool file_ends = !line_follows;
  // Another line after them (a first value left blank) is read as values.
  if (!file_ends && !count_follows) return;
  std::string text = "columns 21-30: NSURGE is " + std::to_string(p.NSURGE) + ", " +
                     counted(needed, "line", "lines") + " of SURGE values, but " +
                     counted(held, "line follows", "lines follow") + " from line 14";
  // Ending before the hydrographs NHYD counts, the file is likely cut short.
  if (file_ends && p.NHYD > 0) {
    text += " and the file ends, before the " + counted_hydrographs(p.NHYD) +
            " of NHYD: is the file cut short? give the rest of the values and the hydrographs";
  } else {
    text += file_ends ? " and the file ends"
                      : ", then hydrograph 1's count (line " + std::to_string(14 + held) + ")";
    text += ": write the count of values the lines hold";
    if (held > 0) text += ", " + std::to_string(10 * held) + " or a few less";
  }
  throw Error(at_line(in.name(), 11, text));
}

// The ordinate lines of hydrograph J against its count NH(J): said at the count.
void look_over_ordinate_count(RecordReader& in, const StormParameters& p, int J, long line, long held) {
  if (held == p.NH(J) || p.NH(J) < 0) return;
  std::string text = "columns 1-3: hydrograph " + std::to_string(J) + " counts " +
                     counted(p.NH(J), "ordinate", "ordinates") + ", but " +
                     counted(held, "ordinate line follows", "ordinate lines follow") +
                     (held > 0 ? " (" + lines_named(line + 1, held) + ")" : "") + ": write " +
                     std::to_string(held);
  if (held > p.NH(J)) {
    text += J < p.NHYD ? "; the line after the last one counted is read as the next count"
                       : "; the lines after the last one counted are not read";
  } else {
    text += "; the lines after them are read as ordinates";
  }
  in.warn(line, "count", text);
}

// Lines left after the last hydrograph of NHYD: more hydrographs than it counts.
void look_over_hydrograph_count(RecordReader& in, const StormParameters& p, long line) {
  const long rest = in.non_blank_lines_left();
  if (rest == 0) return;
  in.warn(line, "count",
          "columns 21-30: NHYD is " + std::to_string(p.NHYD) + ", but " +
              counted(rest, "line follows", "lines follow") + " hydrograph " + std::to_string(p.NHYD) +
              " (from line " + std::to_string(in.line_number() + 1) +
              "): another hydrograph? they are not read; NHYD counts them, and line 13 bounds their groups");
}

// A hydrograph without a positive ordinate gives no shape to scale.
void look_over_hydrograph(RecordReader& in, const StormParameters& p, int J, long line) {
  const std::string H = "hydrograph " + std::to_string(J);
  if (p.NH(J) <= 0) {
    in.warn(line, "hydrograph", "columns 1-3: " + H + " has no ordinates: the profiles of range group " +
                      std::to_string(J) + " get no storm step");
  } else if (!(p.SMAX(J) > 0.0f)) {
    in.warn(line, "hydrograph", H + " has no ordinate above 0: " +
                      (J == 1 ? std::string("the profiles of range group 1 get no storm")
                              : "range group " + std::to_string(J) + " takes the shape of hydrograph " +
                                    std::to_string(J - 1) + (p.SMAX(J - 1) > 0.0f ? "" : ", which has none either, and its storm tide is not a number")));
  }
}
// A beach face that no sandy beach has: likely typed in per cent or degrees.
void look_over_slope(float XMD, std::string_view name, CoefficientReport& report) {
  const std::string shown = "the beach-face slope XMD is " + shortest_decimal(XMD);
  if (XMD >= 1.0f) {
    // A slope of 1:30 written as its run, 30, is as likely as a percentage.
    char run[32];
    std::snprintf(run, sizeof run, "%.4f", 1.0 / static_cast<double>(XMD));
    report.warn(name, "units",
                shown + ", 45 degrees or steeper: typed in per cent or degrees, or as the run of "
                        "1:" + shortest_decimal(XMD) + "? XMD is the rise over the run: write " +
                        two_decimals(XMD / 100.0f) + " for " + shortest_decimal(XMD) + " %, " + run +
                        " for a slope of 1:" + shortest_decimal(XMD));
  } else if (XMD > plausible::kSteepestBeachFace || (XMD > 0.0f && XMD < plausible::kFlattestBeachFace)) {
    report.warn(name, "implausible",
                shown + ": sandy beach faces slope 0.005 (1:200) to 0.5 (1:2), rise over run");
  }
}

// The file's coefficients: each on its own line of (20X,F10.4) or (20X,I10),
// lines 3 to 9, its value in columns 21-30. A value is rejected as the line
// that gives it is read.
class FileReport : public CoefficientReport {
 public:
  explicit FileReport(RecordReader& in) : in_(in) {}
  void reject(std::string_view, const std::string& text) override { in_.reject(kColumns + text); }
  void warn(std::string_view coefficient, std::string_view name, const std::string& text) override {
    in_.warn(line_of(coefficient), name, kColumns + text);
  }

 private:
  static constexpr const char* kColumns = "columns 21-30: ";
  static long line_of(std::string_view coefficient) {
    for (std::size_t i = 0; i < std::size(kCoefficientNames); ++i) {
      if (kCoefficientNames[i] == coefficient) return 3 + static_cast<long>(i);
    }
    return 0;
  }
  RecordReader& in_;
};

}  // namespace

const std::string_view kCoefficientNames[7] = {"A", "K", "XMD", "EFACT", "IAFIT", "HBW", "DT"};

void check_coefficient(std::string_view name, const StormParameters& p, CoefficientReport& report) {
  if (name == "K") {
    // A negative rate moves every contour away from its equilibrium.
    if (p.K < 0.0f) report.reject(name, "the rate K must not be below 0, found " + shortest_decimal(p.K));
    if (p.K == 0.0f) report.warn(name, "parameter", "the rate K is 0: no contour moves in the storm");
  } else if (name == "XMD") {
    if (p.XMD == 0.0f) report.reject(name, "the beach-face slope XMD must not be 0");
    if (p.XMD < 0.0f) {
      report.warn(name, "parameter", "the beach-face slope XMD is " + shortest_decimal(p.XMD) + ": a slope below 0 faces the land");
    }
    look_over_slope(p.XMD, name, report);
  } else if (name == "EFACT") {
    if (p.efact > plausible::kLargestErosionFactor) {
      report.warn(name, "units", "EFACT is " + shortest_decimal(p.efact) +
                                     ", a percentage for a factor of 1 to 2? write " +
                                     two_decimals(p.efact / 100.0f) + " for " + shortest_decimal(p.efact) +
                                     " %; EFACT only selects the note of the report's heading, the "
                                     "factors that scale the erosion are efact5.dat's");
    }
  } else if (name == "IAFIT") {
    if (p.IAFIT != 0 && p.IAFIT != 1) {
      report.warn(name, "parameter", "IAFIT is " + std::to_string(p.IAFIT) +
                            ": 1 fits A to each profile and 0 takes the A of line 3; any other value "
                            "takes line 3's A and leaves the report's heading without its notes");
    }
  } else if (name == "A") {
    if (p.IAFIT != 1 && !(p.A > 0.0f)) {
      report.warn("A", "parameter", "A is " + shortest_decimal(p.A) + ", and with IAFIT " + std::to_string(p.IAFIT) +
                           " every profile uses it: the Dean profile needs an A above 0");
    } else if (p.IAFIT != 1 && (p.A < plausible::kLeastA || p.A > plausible::kMostA)) {
      report.warn("A", "implausible",
                  "A is " + shortest_decimal(p.A) + " ft^(1/3), and with IAFIT " + std::to_string(p.IAFIT) +
                      " every profile uses it: sand gives 0.03 (very fine) to 0.6 (gravel); is it in "
                      "another unit? A in m^(1/3) times 1.486 is A in ft^(1/3)");
    }
  } else if (name == "HBW") {
    if (!(p.HBW > 0.0f)) {
      report.warn(name, "parameter", "the breaking wave height HBW is " + shortest_decimal(p.HBW) +
                            ": the waves break at no depth and the surf zone vanishes");
    } else if (p.HBW > plausible::kHighestBreaker) {
      report.warn(name, "implausible",
                  "the breaking wave height HBW is " + shortest_decimal(p.HBW) +
                      " ft, higher than storm waves break on a beach (40 ft): HBW is in feet, the "
                      "height at breaking, not offshore");
    }
  } else if (name == "DT") {
    // A step of no length, or a negative one, gives no erosion or reversed erosion.
    if (!(p.DT > 0.0f)) report.reject(name, "the storm step DT must be above 0, found " + shortest_decimal(p.DT));
  }
}

float hydrograph_peak(const StormParameters& p, int J) {
  // Starting from 0 makes a hydrograph with no ordinates, or with none above 0, give 0, which
  // look_over_hydrograph() tests for. Ordinates -1.0, 2.5, 1.0 give 2.5.
  float peak = 0.0f;
  for (int I = 1; I <= p.NH(J); ++I) {
    if (p.HYD(J)(I) > peak) peak = p.HYD(J)(I);
  }
  return peak;
}

void read_titles(RecordReader& in, StormParameters& p) {
  in.read(kTitle, "title line 1", p.TITLE1);
  in.read(kTitle, "title line 2", p.TITLE2);
}

void read_coefficients(RecordReader& in, StormParameters& p) {
  FileReport report(in);
  const bool A_read = read_value(in, kReal, "the A value (line 3)", p.A);
  if (read_value(in, kReal, "the K value (line 4)", p.K)) check_coefficient("K", p, report);
  in.read(kReal, "the beach-face slope XMD (line 5)", p.XMD);
  check_coefficient("XMD", p, report);
  if (read_value(in, kReal, "the erosion factor (line 6)", p.efact)) check_coefficient("EFACT", p, report);
  const bool IAFIT_read = read_value(in, kInteger, "the A-fit switch IAFIT (line 7)", p.IAFIT);
  if (IAFIT_read) check_coefficient("IAFIT", p, report);
  if (A_read && IAFIT_read) check_coefficient("A", p, report);
  if (read_value(in, kReal, "the breaking wave height HBW (line 8)", p.HBW)) check_coefficient("HBW", p, report);
}

void read_tables(RecordReader& in, StormParameters& p) {
  FileReport report(in);
  if (read_value(in, kReal, "the storm step DT (line 9)", p.DT)) check_coefficient("DT", p, report);
  in.read(kReal, "the spare value (line 10)", p.SPARE);
  in.read(kInteger, "the number of SURGE values NSURGE (line 11)", p.NSURGE);
  check_capacity(in, "columns 21-30", "NSURGE", p.NSURGE, StormParameters::kRanges);
  in.read(kInteger, "the number of range groups NHYD (line 12)", p.NHYD);
  check_capacity(in, "columns 21-30", "NHYD", p.NHYD, StormParameters::kGroups);
  const long line_of_NHYD = in.line_number();

  long bad = in.bad_fields();
  {
    ReadStatement s = in.begin(kBounds, "the group bounds ITAB (line 13)");
    for (int J = 1; J <= p.NHYD + 1; ++J) s.get(p.ITAB(J));
    s.finish();
  }
  if (in.bad_fields() == bad) look_over_bounds(in, p);
  bad = in.bad_fields();
  const long surge_lines = in.lines_ahead_that(looks_like_surge_line);
  look_over_surge_overrun(in, p, surge_lines);
  {
    ReadStatement s = in.begin(kSurge, "the SURGE values");
    for (int I = 1; I <= p.NSURGE; ++I) s.get(p.SURGE(I));
    s.finish();
  }
  if (in.bad_fields() == bad) look_over_surge_count(in, p, surge_lines);
  if (in.bad_fields() == bad) look_over_surge_tail(in, p);
  std::string what;
  for (int J = 1; J <= p.NHYD; ++J) {
    what = "the ordinate count of hydrograph " + std::to_string(J);
    bool counted = false;
    try {
      counted = read_value(in, kCount, what, p.NH(J));
    } catch (const EndOfFile& e) {
      // The hydrographs end before NHYD of them, some read: said where NHYD
      // is. A file without any is cut short, as its end says.
      if (J == 1) throw;
      throw Error(at_line(in.name(), line_of_NHYD,
                          "columns 21-30: NHYD is " + std::to_string(p.NHYD) + ", but the file ends after " +
                              counted_hydrographs(J - 1) + " (line " + std::to_string(e.line() - 1) +
                              "): write " + std::to_string(J - 1) + ", or give the missing hydrographs"));
    }
    check_capacity(in, "columns 1-3", "the ordinate count", p.NH(J), StormParameters::kOrdinates);
    const long line_of_count = in.line_number();
    const long ordinate_lines = in.lines_ahead_that(looks_like_ordinate);
    bad = in.bad_fields();
    for (int I = 1; I <= p.NH(J); ++I) {
      what = "ordinate " + std::to_string(I) + " of hydrograph " + std::to_string(J);
      try {
        in.read(kOrdinate, what, p.HYD(J)(I));
      } catch (const EndOfFile& e) {
        // The file ends before the count's ordinates, every line after the
        // count an ordinate: the count is likely wrong, said where it stands.
        if (ordinate_lines == 0 || ordinate_lines != e.line() - line_of_count - 1) throw;
        throw Error(at_line(in.name(), line_of_count,
                            "columns 1-3: hydrograph " + std::to_string(J) + " counts " +
                                std::to_string(p.NH(J)) + " ordinates, but " +
                                std::to_string(ordinate_lines) +
                                (ordinate_lines == 1 ? " ordinate line follows" : " ordinate lines follow") +
                                " it and the file ends: write " + std::to_string(ordinate_lines)));
      }
    }
    p.SMAX(J) = hydrograph_peak(p, J);
    if (counted && in.bad_fields() == bad) look_over_ordinate_count(in, p, J, line_of_count, ordinate_lines);
    if (counted && in.bad_fields() == bad) look_over_hydrograph(in, p, J, line_of_count);
  }
  if (in.bad_fields() == 0) look_over_hydrograph_count(in, p, line_of_NHYD);
  if (in.bad_fields() == 0) {
    FileTableReport tables(in);
    look_over_storm_tables(p, tables);
  }
}

std::vector<std::string> parameter_lines(const StormParameters& p) {
  const auto v = [](float x) { return shortest_decimal(x); };
  std::vector<std::string> lines = {
      "A = " + v(p.A) + " ft^(1/3), the Dean parameter (line 3)" +
          (p.IAFIT == 1 ? ", not used: A is fitted to each profile" : ", used for every profile"),
      "K = " + v(p.K) + " per hour, the rate of response (line 4)",
      "XMD = " + v(p.XMD) + ", the beach-face slope, rise over run (line 5)",
      "EFACT = " + v(p.efact) + ", the erosion factor of the report's heading (line 6)",
      "IAFIT = " + std::to_string(p.IAFIT) + (p.IAFIT == 1 ? ": A fitted to each profile" : ": the A of line 3") +
          " (line 7)",
      "HBW = " + v(p.HBW) + " ft, the breaking wave height (line 8)",
      "DT = " + v(p.DT) + " h, the storm step (line 9)",
  };
  long line = 14 + (std::max(p.NSURGE, 0) + 9) / 10;  // the first hydrograph's count
  // A check reads on past counts beyond the tables' capacity (each an
  // error already): the lines say what the tables hold.
  for (int J = 1; J <= std::min(p.NHYD, StormParameters::kGroups); ++J) {
    lines.push_back("range group " + std::to_string(J) + ": range numbers " + std::to_string(p.ITAB(J)) +
                    " to " + std::to_string(p.ITAB(J + 1) - 1) + ", hydrograph " + std::to_string(J) + " of " +
                    std::to_string(p.NH(J)) + " ordinates, a storm of " +
                    v(static_cast<float>(p.NH(J)) * p.DT) + " h, peak ordinate " + v(p.SMAX(J)) + " (line " +
                    std::to_string(line) + ")");
    line += 1 + std::max(p.NH(J), 0);
  }
  float lowest = 0.0f, highest = 0.0f;
  int zeros = 0, given = 0;
  for (int I = 1; I <= std::min(p.NSURGE, StormParameters::kRanges); ++I) {
    const float S = p.SURGE(I);
    if (S == 0.0f) {
      ++zeros;
      continue;
    }
    lowest = given == 0 ? S : std::min(lowest, S);
    highest = given == 0 ? S : std::max(highest, S);
    ++given;
  }
  std::string tides = "SURGE: " + std::to_string(p.NSURGE) + " peak storm tides";
  if (given > 0) tides += ", " + v(lowest) + " to " + v(highest) + " ft above mean sea level";
  if (zeros > 0) tides += ", " + std::to_string(zeros) + " of them 0 (ranges without a storm)";
  lines.push_back(tides + " (line 14 on)");
  return lines;
}

int range_group(const StormParameters& p, std::int32_t IRNG) {
  for (int J = 1; J <= p.NHYD; ++J) {
    if (p.ITAB(J) <= IRNG && IRNG < p.ITAB(J + 1)) return J;
  }
  return 0;
}

void look_over_storm_tables(const StormParameters& p, StormTableReport& report) {
  look_over_storm_tides(p, report);
  look_over_storm_length(p, report);
}

}  // namespace dune
