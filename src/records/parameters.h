// The storm-tide parameter file COUNTY.100: what holds for every profile of
// a run. Line by line:
//
//   1-2      (A25)        TITLE1, TITLE2
//   3-10     (20X,F10.4)  A, K, XMD, efact, IAFIT (20X,I10), HBW, DT, SPARE
//   11-12    (20X,I10)    NSURGE, NHYD
//   13       (26X,11I4)   ITAB(1..NHYD+1), bounds of the range groups
//   14 on    (10F7.1)     SURGE(1..NSURGE), peak storm tide of each range number
//   per group J = 1..NHYD:
//            (I3)         NH(J)
//            (10X,F10.2)  HYD(J,I), I = 1..NH(J), one ordinate a line
//
// Columns 1-20 of lines 3-12, 1-26 of line 13 and 1-10 of the ordinate
// lines are free for labels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/one_based.h"
#include "records/record_file.h"

namespace dune {

struct StormParameters {
  static constexpr int kGroups = 10;
  static constexpr int kOrdinates = 120;
  static constexpr int kRanges = 693;

  std::string TITLE1 = std::string(25, ' ');
  std::string TITLE2 = std::string(25, ' ');
  float A = 0.0f;      // Dean parameter of the file
  float K = 0.0f;      // response rate per unit time of the storm steps
  float XMD = 0.0f;    // beach-face slope, rise over run
  float efact = 0.0f;  // selects the notes of the report heading
  std::int32_t IAFIT = 0;
  float HBW = 0.0f;    // wave height at breaking, ft
  float DT = 0.0f;     // duration of one storm step
  float SPARE = 0.0f;
  std::int32_t NSURGE = 0;
  std::int32_t NHYD = 0;
  // Entries the file does not give stay 0: a range outside every group and
  // a range without a SURGE value rely on it.
  OneBased<std::int32_t, kGroups + 1> ITAB;
  OneBased<float, kRanges> SURGE;
  OneBased<std::int32_t, kGroups + 1> NH;
  OneBased<float, kGroups + 1> SMAX;
  OneBased<OneBased<float, kOrdinates>, kGroups + 1> HYD;  // HYD(J)(I)
};

// The file is read in three pieces, because the t.out heading is written
// right after the titles and the wave height goes to fort.2 right after
// it is read.
void read_titles(RecordReader& in, StormParameters& p);        // lines 1-2
void read_coefficients(RecordReader& in, StormParameters& p);  // lines 3-8, up to HBW
void read_tables(RecordReader& in, StormParameters& p);        // line 9 to the end

// Where the look-over of the storm tables reports: a file at the line and
// columns of each value, a county in memory under the value's name.
class StormTableReport {
 public:
  virtual ~StormTableReport() = default;
  // A warning about SURGE(I).
  virtual void surge(int I, const RepeatedKind& kind, const std::string& text) = 0;
  // A warning about DT against the hydrographs' ordinates: the storm's length.
  virtual void storm_length(const std::string& text) = 0;
};

// The peak storm tides and the storm's length against what 100-year storms
// have (records/plausible.h), once the tables are read whole.
void look_over_storm_tables(const StormParameters& p, StormTableReport& report);

// Every value of the file as read, one line each with its unit and line:
// "K = 0.1 per hour, the rate of response (line 4)", the range groups with
// their hydrographs' storm lengths, and the range of the peak storm tides.
// What --check prints and the run record holds, so that a wrong unit shows.
std::vector<std::string> parameter_lines(const StormParameters& p);

// The highest ordinate of hydrograph J, 0 when none is above 0: SMAX(J).
float hydrograph_peak(const StormParameters& p, int J);

// What the checks of a coefficient find, each about the coefficient it
// names: a value that must not be used (reject) or one that makes no sense
// for a beach (warn). The file reports at the coefficient's line; a value
// given otherwise (a setting, a county built in memory) reports where it
// came from.
class CoefficientReport {
 public:
  virtual ~CoefficientReport() = default;
  virtual void reject(std::string_view coefficient, const std::string& text) = 0;
  // `name` is the warning's kind (warning_names.h).
  virtual void warn(std::string_view coefficient, std::string_view name, const std::string& text) = 0;
};

// The scalar coefficients a value can be given for, by name: A, K, XMD,
// EFACT, IAFIT, HBW, DT.
extern const std::string_view kCoefficientNames[7];

// The checks of coefficient `name` of `p`, the same whatever gave the value.
// The check of A is of A with IAFIT: a profile that takes A needs one above 0.
void check_coefficient(std::string_view name, const StormParameters& p, CoefficientReport& report);

// The range group whose hydrograph range IRNG takes: the first J of 1 to
// NHYD with ITAB(J) <= IRNG < ITAB(J + 1); 0 for none.
int range_group(const StormParameters& p, std::int32_t IRNG);

}  // namespace dune
