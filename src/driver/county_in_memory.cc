#include "driver/county_in_memory.h"

#include <algorithm>
#include <cmath>

#include "driver/county_input.h"
#include "driver/run_options.h"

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
    d_.warning(kMemoryParameters, 0, name, std::string(coefficient) + ": " + text);
  }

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

void check_count(std::string_view what, long n, long most) {
  if (n < 0 || n > most) {
    throw Error(std::string(kMemoryParameters) + ": " + std::string(what) + ": " + std::to_string(n) +
                " entries; at most " + std::to_string(most) + " are held");
  }
}

// A title of the report: 25 characters, blank-padded or cut.
std::string title(const std::string& t) {
  std::string s = t.substr(0, 25);
  s.resize(25, ' ');
  return s;
}

}  // namespace

void CountyFromMemory::read_erosion_factors(ErosionFactorTable& t) {
  const ErosionFactorTable& from = county_.factors;
  check_count("the erosion factors", from.NEFACT, ErosionFactorTable::kRows);
  for (int J = 1; J <= from.NEFACT; ++J) {
    check_finite("an erosion-factor elevation", from.EFKEY(J));
    check_finite("an erosion factor", from.EFVAL(J));
  }
  t = from;
}

void CountyFromMemory::read_titles(StormParameters& p) {
  p.TITLE1 = title(county_.parameters.TITLE1);
  p.TITLE2 = title(county_.parameters.TITLE2);
}

void CountyFromMemory::read_coefficients(StormParameters& p) {
  const StormParameters& from = county_.parameters;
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
  for (const char* name : {"K", "XMD", "IAFIT", "A", "HBW"}) check_coefficient(name, p, report);
}

void CountyFromMemory::read_tables(StormParameters& p) {
  const StormParameters& from = county_.parameters;
  check_finite("DT", from.DT);
  check_count("the peak storm tides (surge)", from.NSURGE, StormParameters::kRanges);
  check_count("the range groups", from.NHYD, StormParameters::kGroups);
  for (int I = 1; I <= from.NSURGE; ++I) check_finite("a peak storm tide (surge)", from.SURGE(I));
  for (int J = 1; J <= from.NHYD; ++J) {
    check_count("the ordinates of a hydrograph", from.NH(J), StormParameters::kOrdinates);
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
  for (int J = 1; J <= p.NHYD; ++J) p.SMAX(J) = hydrograph_peak(p, J);
  MemoryReport report(*diagnostics_);
  check_coefficient("DT", p, report);
  tables_ = &p;
}

void CountyFromMemory::check_points(const ProfileInMemory& m, long place) const {
  const std::string name = "profile \"" + std::string(without_trailing_blanks(m.header.RNG)) + "\": ";
  const auto fail = [&](const std::string& text) { throw Error(at_line(survey_name_, place, name + text)); };
  if (m.x.size() != m.z.size()) {
    fail(std::to_string(m.x.size()) + " distances but " + std::to_string(m.z.size()) + " elevations");
  }
  if (m.x.size() > static_cast<std::size_t>(SurveyedProfile::kPoints)) {
    fail(std::to_string(m.x.size()) + " points; a profile holds at most " +
         std::to_string(SurveyedProfile::kPoints));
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
  const ProfileInMemory& m = supply_.profile(next_++);
  const long place = static_cast<long>(next_);
  check_points(m, place);
  ++profiles_;
  notes_.cause.clear();
  p.header = m.header;
  p.header.NPA = static_cast<std::int32_t>(m.x.size());
  p.first_line = place;
  // As a survey's reading does: the first 200 points cleared, then the profile's.
  for (int I = 1; I <= 200; ++I) {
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
  if (digests != nullptr) in.keep_digests(digests);
  in.read_erosion_factors(county.factors);
  in.read_titles(county.parameters);
  in.read_coefficients(county.parameters);
  in.read_tables(county.parameters);
  in.read_county_code();
  SurveyedProfile p;
  while (in.next_profile(p)) {
    ProfileInMemory& m = county.profiles.emplace_back();
    m.header = p.header;
    const int n = std::max(p.header.NPA, 0);
    for (int I = 1; I <= n; ++I) {
      m.x.push_back(p.XIN(I));
      m.z.push_back(p.HIN(I));
    }
  }
  in.close();
  return county;
}

std::string CountyFromMemory::surge_place(std::int32_t IRNG) const {
  return parameters_name_ + ": surge[" + std::to_string(IRNG - 1) + "]";
}

}  // namespace dune
