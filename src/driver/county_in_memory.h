// A county held in memory: the storm parameters, the erosion factors and
// the surveyed profiles as values, for a run that reads no file (the Python
// package builds them from arrays). A run takes it through the same source
// interface as the files, with the same checks of every value and the same
// look-over of every profile; messages name the parameters by the
// coefficient and a profile by its place in the survey, counted from 1:
//
//   parameters: K: the rate K must not be below 0, found -1
//   profiles:3: warning: profile "R-3": the distance decreases from ...
#pragma once

#include <string>
#include <vector>

#include "driver/county_source.h"
#include "records/output_file.h"
#include "records/input_digest.h"

namespace dune {

// A surveyed profile: its header as the survey's header lines hold it
// (NPA is the number of points) and its points.
struct ProfileInMemory {
  ProfileHeader header;
  std::vector<float> x;  // distance from the monument, ft, seaward positive
  std::vector<float> z;  // elevation, ft above the datum
};

struct CountyInMemory {
  StormParameters parameters;  // SMAX is worked out from HYD when the county is run
  ErosionFactorTable factors;
  std::vector<ProfileInMemory> profiles;
};

// Where a run in memory takes its profiles from, by their place in the
// survey counted from 0, one after the other: the county's own list, or
// values that are turned into profiles only as the run comes to them.
class ProfileSupply {
 public:
  virtual ~ProfileSupply() = default;
  virtual std::size_t size() const = 0;
  // Profile `k`, valid until the next call. May throw where the profile
  // cannot be made (an Error ends the run as a profile's error does).
  virtual const ProfileInMemory& profile(std::size_t k) = 0;
};

// The profiles of a CountyInMemory.
class ListedProfiles : public ProfileSupply {
 public:
  explicit ListedProfiles(const std::vector<ProfileInMemory>& profiles) : profiles_(profiles) {}
  std::size_t size() const override { return profiles_.size(); }
  const ProfileInMemory& profile(std::size_t k) override { return profiles_[k]; }

 private:
  const std::vector<ProfileInMemory>& profiles_;
};

// The county in the folder `dir`, read by the path of a run (every check and
// warning of a run's reading goes to `diagnostics`; with `digests`, the
// SHA-256 of each file's bytes as read go there). Throws Error at the
// first error, or Reported when it is in the diagnostics already.
CountyInMemory read_county_files(const std::string& dir, Diagnostics& diagnostics,
                                 std::vector<InputDigest>* digests = nullptr);

// The three input files of `county` (COUNTY.IN, COUNTY.100, efact5.dat) by
// name, each value in its field as a run reads it back: what a field cannot
// hold is rounded to it (the reals of COUNTY.100 to four decimals, the
// survey's distances to 0.1 ft and elevations to 0.01 ft). The labels of
// COUNTY.100 name the values; the survey's first line is the first title.
MemoryFiles county_files(const CountyInMemory& county);

// The names messages give the parts of a county in memory.
inline constexpr const char* kMemoryParameters = "parameters";
inline constexpr const char* kMemorySurvey = "profiles";

class CountyFromMemory : public CountySource {
 public:
  // `county` and `profiles` must outlive the source; the profiles are
  // taken from `profiles`, not from the county's list. The first error ends
  // the reading (Error is thrown): a county in memory is run, not checked.
  CountyFromMemory(const CountyInMemory& county, ProfileSupply& profiles, Diagnostics& diagnostics)
      : CountySource(diagnostics, OnError::Stop), county_(county), supply_(profiles) {}

  void read_erosion_factors(ErosionFactorTable& t) override;
  void read_titles(StormParameters& p) override;
  void read_coefficients(StormParameters& p) override;
  void read_tables(StormParameters& p) override;
  void read_county_code() override { county_code_read_ = true; }
  bool next_profile(SurveyedProfile& p) override;
  void close() override {}
  std::size_t profile_count() const override { return supply_.size(); }

  const std::string* folder() const override { return nullptr; }
  const std::string& survey_name() const override { return survey_name_; }
  const std::string& parameters_name() const override { return parameters_name_; }
  std::string place(long first_line) const override { return "profile " + std::to_string(first_line); }

 private:
  std::string surge_place(std::int32_t IRNG) const override;
  long line_of_count(const SurveyedProfile& p) const override { return p.first_line; }
  long line_of_point(const SurveyedProfile& p, int) const override { return p.first_line; }
  // Throws when profile `m`, at `place`, cannot be taken at all.
  void check_points(const ProfileInMemory& m, long place) const;

  const CountyInMemory& county_;
  ProfileSupply& supply_;
  std::string survey_name_ = kMemorySurvey;
  std::string parameters_name_ = kMemoryParameters;
  std::size_t next_ = 0;
};

}  // namespace dune
