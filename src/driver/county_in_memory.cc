/*
 * Feeds a run from a county held as values, and converts such a county from and to the three input
 * files. Each reading method of the source first refuses values that cannot be used, then copies
 * them into the caller's structure and passes that copy to the checks shared with other sources.
 * Errors are thrown at the first one found, while warnings collect in the diagnostics. Profiles
 * are handed out one per call, with a running index that also gives the place named in messages.
 * In the other direction, records are written in fixed layouts, in the order a reader expects
 * them.
 */
#include "driver/county_in_memory.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "driver/county_input.h"
#include "driver/run_options.h"
#include "records/error.h"
#include "records/layout.h"
#include "records/record_file.h"

namespace dune {
namespace {

// The checks of the parameters' values, reported under the coefficient's
// name: an error ends the run, a warning is listed.
class MemoryReport : public CoefficientReport {
 public:
  explicit MemoryReport(Diagnostics& d) : d_(d) {}
  void reject(std::string_view coefficient, const std::string& text) override {
    throw Error(std::string(kMemoryParameters) + ": " + std::string(coefficient) + ": " + text);
  }
  void warn(std::string_view coefficient, std::string_view name, const std::string& text) override {
    // The 0 stands where a file's line number would go: a value in memory has none, so the
    // coefficient's name in the text locates it.
    d_.warning(kMemoryParameters, 0, name, std::string(coefficient) + ": " + text);
  }

 private:
  Diagnostics& d_;
};

// The storm tables' warnings, under the value's name.
class MemoryTableReport : public StormTableReport {
 public:
  explicit MemoryTableReport(Diagnostics& d) : d_(d) {}
  void surge(int I, const RepeatedKind& kind, const std::string& text) override {
    d_.warning(kMemoryParameters, 0, kind, "SURGE(" + std::to_string(I) + "): " + text);
  }
  void storm_length(const std::string& text) override { d_.warning(kMemoryParameters, 0, "units", "DT: " + text); }

 private:
  Diagnostics& d_;
};

// A value the model cannot take: not a number, or infinite.
void check_finite(std::string_view what, double v) {
  if (!std::isfinite(v)) {
    throw Error(std::string(kMemoryParameters) + ": " + std::string(what) + ": " +
                (std::isnan(v) ? "is NaN" : "is infinite") + ": a value must be a finite number");
  }
}

// A count of a table's entries, within the table's capacity.
void check_count(std::string_view what, long n, long most) {
  // Runs before any loop that indexes by the count, so a bad count is reported instead of reaching
  // past a table. A count equal to `most` is accepted.
  if (n < 0) {
    throw Error(std::string(kMemoryParameters) + ": " + std::string(what) + " must not be below 0, found " +
                std::to_string(n));
  }
  if (n > most) throw Error(std::string(kMemoryParameters) + ": " + beyond_capacity(what, n, most));
}

// A title of the report: 25 characters, blank-padded or cut.
std::string title(const std::string& t) {
  // A title of 4 characters gains 21 blanks, an empty one becomes 25 blanks, and one of 30 loses
  // its last 5.
  std::string s = t.substr(0, 25);
  s.resize(25, ' ');
  return s;
}

}  // namespace

void CountyFromMemory::read_erosion_factors(ErosionFactorTable& t) {
  const ErosionFactorTable& from = county_.factors;
  check_count("the count of erosion factors", from.NEFACT, ErosionFactorTable::kRows);
  for (int J = 1; J <= from.NEFACT; ++J) {
    check_finite("an erosion-factor elevation", from.EFKEY(J));
    check_finite("an erosion factor", from.EFVAL(J));
  }
  // Assigned only once every counted row has passed, so a throw above leaves `t` as it was.
  t = from;
}

void CountyFromMemory::read_titles(StormParameters& p) {
  p.TITLE1 = title(county_.parameters.TITLE1);
  p.TITLE2 = title(county_.parameters.TITLE2);
}

void CountyFromMemory::read_coefficients(StormParameters& p) {
  const StormParameters& from = county_.parameters;
  // IAFIT is left out of this list because it is an integer and cannot be NaN or infinite.
  for (const auto& [name, v] : {std::pair<const char*, float>{"A", from.A}, {"K", from.K},
                                {"XMD", from.XMD}, {"EFACT", from.efact}, {"HBW", from.HBW}}) {
    check_finite(name, v);
  }
  p.A = from.A;
  p.K = from.K;
  p.XMD = from.XMD;
  p.efact = from.efact;
  p.IAFIT = from.IAFIT;
  p.HBW = from.HBW;
  MemoryReport report(*diagnostics_);
  // The checks read `p`, so all six values must be copied first. The first rejected one throws, so
  // this order decides which is reported: with both K and HBW out of range, the message names K.
  for (const char* name : {"K", "XMD", "EFACT", "IAFIT", "A", "HBW"}) check_coefficient(name, p, report);
}

void CountyFromMemory::read_tables(StormParameters& p) {
  const StormParameters& from = county_.parameters;
  check_finite("DT", from.DT);
  check_count("the count of peak storm tides (surge)", from.NSURGE, StormParameters::kRanges);
  check_count("the count of range groups", from.NHYD, StormParameters::kGroups);
  for (int I = 1; I <= from.NSURGE; ++I) check_finite("a peak storm tide (surge)", from.SURGE(I));
  for (int J = 1; J <= from.NHYD; ++J) {
    // Each group's ordinate count is checked just before it bounds the loop over that group's
    // ordinates. With no groups, neither is looked at.
    check_count("the ordinate count of hydrograph " + std::to_string(J), from.NH(J), StormParameters::kOrdinates);
    for (int I = 1; I <= from.NH(J); ++I) check_finite("a hydrograph ordinate", from.HYD(J)(I));
  }
  p.DT = from.DT;
  p.SPARE = from.SPARE;
  p.NSURGE = from.NSURGE;
  p.NHYD = from.NHYD;
  p.ITAB = from.ITAB;
  p.SURGE = from.SURGE;
  p.NH = from.NH;
  p.HYD = from.HYD;
  // The peaks are worked out from the ordinates just copied; whatever SMAX the county holds is
  // ignored.
  for (int J = 1; J <= p.NHYD; ++J) p.SMAX(J) = hydrograph_peak(p, J);
  MemoryReport report(*diagnostics_);
  check_coefficient("DT", p, report);
  MemoryTableReport tables(*diagnostics_);
  look_over_storm_tables(p, tables);
  // Keeps a pointer to the caller's structure, not a copy, so `p` must stay in place while the
  // source uses it. Set last, after the tables have passed.
  tables_ = &p;
}

void CountyFromMemory::check_points(const ProfileInMemory& m, long place) const {
  const std::string name = "profile \"" + std::string(without_trailing_blanks(m.header.RNG)) + "\": ";
  const auto fail = [&](const std::string& text) { throw Error(at_line(survey_name_, place, name + text)); };
  // Compared first, because the loop below uses an index into `x` for `z` as well.
  if (m.x.size() != m.z.size()) {
    fail(std::to_string(m.x.size()) + " distances but " + std::to_string(m.z.size()) + " elevations");
  }
  // Must hold before next_profile narrows the size to 32 bits and fills the fixed point arrays.
  if (m.x.size() > static_cast<std::size_t>(SurveyedProfile::kPoints)) {
    fail(beyond_capacity("the point count", static_cast<long long>(m.x.size()), SurveyedProfile::kPoints));
  }
  for (std::size_t i = 0; i < m.x.size(); ++i) {
    for (const auto& [what, v] : {std::pair<const char*, float>{"distance", m.x[i]}, {"elevation", m.z[i]}}) {
      if (!std::isfinite(v)) {
        fail("point " + std::to_string(i + 1) + ": the " + what + " is " + (std::isnan(v) ? "NaN" : "infinite") +
             ": a point must be two finite numbers");
      }
    }
  }
}

bool CountyFromMemory::next_profile(SurveyedProfile& p) {
  if (next_ == supply_.size()) {
    look_over_survey_end();
    return false;
  }
  // `next_` has already moved on when `place` is taken, so the supply's profile 0 is place 1. The
  // reference is valid only until the supply's next call, which is why the points are copied out
  // below.
  const ProfileInMemory& m = supply_.profile(next_++);
  const long place = static_cast<long>(next_);
  check_points(m, place);
  ++profiles_;
  notes_.cause.clear();
  p.header = m.header;
  // The count comes from the points themselves; an NPA set in the given header is overridden.
  p.header.NPA = static_cast<std::int32_t>(m.x.size());
  // The place stands in for a line number: line_of_count and line_of_point return it for messages.
  p.first_line = place;
  // As a survey's reading does: the first 200 points cleared, then the profile's.
  for (int I = 1; I <= 200; ++I) {
    // The caller may pass the same `p` for each profile. After one of 150 points, one of 12 would
    // otherwise leave the old values in points 13 to 150.
    p.XIN(I) = 0.0f;
    p.HIN(I) = 0.0f;
  }
  for (int I = 1; I <= p.header.NPA; ++I) {
    p.XIN(I) = m.x[static_cast<std::size_t>(I - 1)];
    p.HIN(I) = m.z[static_cast<std::size_t>(I - 1)];
  }
  look_over_distances(p, p.header.NPA);
  look_over_rest(p);
  return true;
}

CountyInMemory read_county_files(const std::string& dir, Diagnostics& diagnostics,
                                 std::vector<InputDigest>* digests) {
  CountyInMemory county;
  CountyInput in(dir, diagnostics, OnError::Stop);
  // Must come before the first read: efact5.dat is finished with, and its digest stored, as soon
  // as the factors are read.
  if (digests != nullptr) in.keep_digests(digests);
  in.read_erosion_factors(county.factors);
  in.read_titles(county.parameters);
  in.read_coefficients(county.parameters);
  in.read_tables(county.parameters);
  // The county-code line is the survey's first, so it has to be consumed before any profile.
  in.read_county_code();
  SurveyedProfile p;
  while (in.next_profile(p)) {
    ProfileInMemory& m = county.profiles.emplace_back();
    m.header = p.header;
    // A negative count would turn into an enormous size in the reserve calls; it is taken as no
    // points.
    const int n = std::max(p.header.NPA, 0);
    // As many as the profile has: a county of 100,000 profiles is not held
    // in vectors that doubled their way to their size.
    m.x.reserve(static_cast<std::size_t>(n));
    m.z.reserve(static_cast<std::size_t>(n));
    for (int I = 1; I <= n; ++I) {
      m.x.push_back(p.XIN(I));
      m.z.push_back(p.HIN(I));
    }
  }
  // Closing is what adds the digests of COUNTY.IN and COUNTY.100, so it must follow the last
  // profile.
  in.close();
  return county;
}

namespace {

// COUNTY.100's records as written; labels in columns 1-20 (1-26 for the bounds).
constexpr Layout<"(A25)"> kTitleRecord;
constexpr Layout<"(A20,F10.4)"> kRealRecord;
constexpr Layout<"(A20,I10)"> kIntegerRecord;
constexpr Layout<"(A26,11I4)"> kBoundsRecord;
// Ten values to a line, each seven columns wide: the twelfth surge stands on the second line, in
// columns 8-14.
constexpr Layout<"(10F7.1)"> kSurgeRecord;
constexpr Layout<"(I3)"> kOrdinateCount;
constexpr Layout<"(10X,F10.2)"> kOrdinateRecord;
// efact5.dat's.
constexpr Layout<"(I4)"> kFactorCount;
constexpr Layout<"(F10.1,F10.2)"> kFactorRecord;

// The bounds line: its label and NHYD + 1 bounds, one record of that many fields.
template <std::size_t N>
void write_bounds_of(RecordWriter& out, const StormParameters& p) {
  // Expands to one write call with ITAB(1) to ITAB(N) as separate arguments, which is why the
  // number of bounds must be known at compile time.
  [&]<std::size_t... J>(std::index_sequence<J...>) {
    out.write(kBoundsRecord, "RANGE GROUP BOUNDS", p.ITAB(static_cast<int>(J) + 1)...);
  }(std::make_index_sequence<N>{});
}

// Turns the run-time count of bounds into a template argument by comparing it with each candidate.
// With NHYD = 3, `bounds` is 4 and only N = 3 matches, calling write_bounds_of<4>. The clamp keeps
// the count among the candidates, so exactly one line is written.
template <std::size_t... N>
void write_bounds(RecordWriter& out, const StormParameters& p, std::index_sequence<N...>) {
  const std::size_t bounds = static_cast<std::size_t>(std::clamp(p.NHYD + 1, 1, StormParameters::kGroups + 1));
  ((bounds == N + 1 ? write_bounds_of<N + 1>(out, p) : void()), ...);
}

void write_parameters(RecordWriter& out, const StormParameters& p) {
  out.write(kTitleRecord, p.TITLE1);
  out.write(kTitleRecord, p.TITLE2);
  out.write(kRealRecord, "A PARAMETER", p.A);
  out.write(kRealRecord, "K RATE PER HOUR", p.K);
  out.write(kRealRecord, "XMD BEACH SLOPE", p.XMD);
  out.write(kRealRecord, "EFACT", p.efact);
  out.write(kIntegerRecord, "IAFIT FIT A", p.IAFIT);
  out.write(kRealRecord, "HBW BREAKER HT FT", p.HBW);
  out.write(kRealRecord, "DT HOURS", p.DT);
  out.write(kRealRecord, "SPARE", p.SPARE);
  out.write(kIntegerRecord, "NSURGE", p.NSURGE);
  out.write(kIntegerRecord, "NHYD", p.NHYD);
  write_bounds(out, p, std::make_index_sequence<StormParameters::kGroups + 1>{});
  if (p.NSURGE > 0) {
    out.write_reals(kSurgeRecord, static_cast<std::size_t>(p.NSURGE),
                    [&](std::size_t j) { return p.SURGE(static_cast<int>(j) + 1); });
  } else {
    out.write_records("\n");  // the one surge line read when there are none
  }
  for (int J = 1; J <= p.NHYD; ++J) {
    // The count precedes its ordinates, one to a line; a group with none writes just its count.
    out.write(kOrdinateCount, p.NH(J));
    for (int I = 1; I <= p.NH(J); ++I) out.write(kOrdinateRecord, p.HYD(J)(I));
  }
}

void write_factors(RecordWriter& out, const ErosionFactorTable& t) {
  out.write(kFactorCount, t.NEFACT);
  if (t.NEFACT <= 0) out.write_records("\n");  // a count of none still has its line of rows
  for (int J = 1; J <= t.NEFACT; ++J) out.write(kFactorRecord, t.EFKEY(J), t.EFVAL(J));
}

void write_survey(RecordWriter& out, const CountyInMemory& county) {
  out.write(kTitleRecord, county.parameters.TITLE1);
  for (const ProfileInMemory& m : county.profiles) {
    const int n = static_cast<int>(m.x.size());
    // The record's count is the number of distances, not the header's NPA. `I` counts from 1,
    // hence the shift into the vectors.
    write_profile_record(out, m.header, n, [&](int I) { return std::pair(m.x[I - 1], m.z[I - 1]); });
  }
}

}  // namespace

MemoryFiles county_files(const CountyInMemory& county) {
  MemoryFiles files;
  {
    // Each writer holds a pointer to its entry in `files`, so the entries must stay put until the
    // writers are gone.
    RecordWriter survey(OutputFile::IntoText{&files["COUNTY.IN"]}, "COUNTY.IN");
    RecordWriter parameters(OutputFile::IntoText{&files["COUNTY.100"]}, "COUNTY.100");
    RecordWriter factors(OutputFile::IntoText{&files["efact5.dat"]}, "efact5.dat");
    write_survey(survey, county);
    write_parameters(parameters, county.parameters);
    write_factors(factors, county.factors);
  }  // each record handed to its text
  return files;
}

// Counts from 0, as an array index: range 3 gives "parameters: surge[2]", whereas the storm
// tables' warnings call the same value SURGE(3).
std::string CountyFromMemory::surge_place(std::int32_t IRNG) const {
  return parameters_name_ + ": surge[" + std::to_string(IRNG - 1) + "]";
}

}  // namespace dune
