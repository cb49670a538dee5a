#include "records/parameters.h"

#include <string>

namespace dune {
namespace {

const Format kTitle("(A25)");
const Format kReal("(20X,F10.4)");
const Format kInteger("(20X,I10)");
const Format kBounds("(26X,11I4)");
const Format kSurge("(10F7.1)");
const Format kCount("(I3)");
const Format kOrdinate("(10X,F10.2)");

// A value beyond a table's capacity is rejected on the line that gives it.
void check_capacity(const RecordReader& in, const char* what, long value, long most) {
  if (value > most) {
    throw Error(at_line(in.name(), in.line_number(),
                        std::string(what) + " must be at most " + std::to_string(most) +
                            ", found " + std::to_string(value)));
  }
}

// Reads one value; true when its field could be read (a bad field is
// reported already, and nothing more is said of the value it reads as).
template <class Value>
bool read_value(RecordReader& in, const Format& format, std::string_view what, Value& value) {
  const long bad = in.bad_fields();
  in.read(format, what, value);
  return in.bad_fields() == bad;
}

}  // namespace

void read_titles(RecordReader& in, StormParameters& p) {
  in.read(kTitle, "title line 1", p.TITLE1);
  in.read(kTitle, "title line 2", p.TITLE2);
}

void read_coefficients(RecordReader& in, StormParameters& p) {
  const bool A_read = read_value(in, kReal, "the A value (line 3)", p.A);
  const long line_of_A = in.line_number();
  if (read_value(in, kReal, "the K value (line 4)", p.K)) {
    // A negative rate moves every contour away from its equilibrium.
    if (p.K < 0.0f) in.reject("columns 21-30: the rate K must not be below 0, found " + shortest_decimal(p.K));
    if (p.K == 0.0f) in.warn(in.line_number(), "columns 21-30: the rate K is 0: no contour moves in the storm");
  }
  in.read(kReal, "the beach-face slope XMD (line 5)", p.XMD);
  if (p.XMD == 0.0f) in.reject("columns 21-30: the beach-face slope XMD must not be 0");
  in.read(kReal, "the erosion factor (line 6)", p.efact);
  const bool IAFIT_read = read_value(in, kInteger, "the A-fit switch IAFIT (line 7)", p.IAFIT);
  if (A_read && IAFIT_read && p.IAFIT != 1 && !(p.A > 0.0f)) {
    in.warn(line_of_A, "columns 21-30: A is " + shortest_decimal(p.A) + ", and with IAFIT " +
                           std::to_string(p.IAFIT) +
                           " every profile uses it: the Dean profile needs an A above 0");
  }
  if (read_value(in, kReal, "the breaking wave height HBW (line 8)", p.HBW) && !(p.HBW > 0.0f)) {
    in.warn(in.line_number(), "columns 21-30: the breaking wave height HBW is " +
                                  shortest_decimal(p.HBW) +
                                  ": the waves break at no depth and the surf zone vanishes");
  }
}

void read_tables(RecordReader& in, StormParameters& p) {
  // A step of no length, or a negative one, gives no erosion or reversed erosion.
  if (read_value(in, kReal, "the storm step DT (line 9)", p.DT) && !(p.DT > 0.0f)) {
    in.reject("columns 21-30: the storm step DT must be above 0, found " + shortest_decimal(p.DT));
  }
  in.read(kReal, "the spare value (line 10)", p.SPARE);
  in.read(kInteger, "the number of SURGE values NSURGE (line 11)", p.NSURGE);
  check_capacity(in, "columns 21-30: NSURGE", p.NSURGE, StormParameters::kRanges);
  in.read(kInteger, "the number of range groups NHYD (line 12)", p.NHYD);
  check_capacity(in, "columns 21-30: NHYD", p.NHYD, StormParameters::kGroups);

  {
    ReadStatement s = in.begin(kBounds, "the group bounds ITAB (line 13)");
    for (int J = 1; J <= p.NHYD + 1; ++J) s.get(p.ITAB(J));
    s.finish();
  }
  {
    ReadStatement s = in.begin(kSurge, "the SURGE values");
    for (int I = 1; I <= p.NSURGE; ++I) s.get(p.SURGE(I));
    s.finish();
  }
  std::string what;
  for (int J = 1; J <= p.NHYD; ++J) {
    what = "the ordinate count of hydrograph " + std::to_string(J);
    in.read(kCount, what, p.NH(J));
    check_capacity(in, "columns 1-3: the ordinate count", p.NH(J), StormParameters::kOrdinates);
    p.SMAX(J) = 0.0f;
    for (int I = 1; I <= p.NH(J); ++I) {
      what = "ordinate " + std::to_string(I) + " of hydrograph " + std::to_string(J);
      in.read(kOrdinate, what, p.HYD(J)(I));
      if (p.HYD(J)(I) > p.SMAX(J)) p.SMAX(J) = p.HYD(J)(I);
    }
  }
}

}  // namespace dune
