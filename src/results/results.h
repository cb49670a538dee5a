// The results of a run as they are made, for writers beyond the report and
// the fixed-column files (tables, plots). Each sees every profile once,
// right after its eroded profile is written, and the run's totals at its
// end; what they write derives from these values, never from the files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "profile/grid.h"
#include "profile/storm_setup.h"
#include "results/profile_figures.h"
#include "records/erosion_factors.h"
#include "records/parameters.h"
#include "records/survey.h"
#include "reports/report.h"
#include "storm/placement.h"
#include "storm/scarp_balance.h"

namespace dune {

struct ProfileResult {
  const SurveyedProfile& survey;   // the profile as read
  const WorkingGrid& grid;         // XPRE pre-storm, XA and DIST post-storm, XINIT/HINIT initial
  const StormSeries& series;       // IRNG, WTL
  const SedimentBalance& balance;  // erosion and accretion areas
  float A;                         // the Dean parameter used
  double VOLE;                     // eroded volume, cubic yards per foot
  int ITOP;                        // highest contour still standing
  const StormParameters& parameters;  // titles and coefficients of the run
  const ProfileFigures& figures;   // erosion limit, areas, retreats, flags
  PlacementRule placement = PlacementRule::Legacy;  // the run's equilibrium placement
};

// What the run record (run-record.json, beside the county's files) says of
// the run when its extras are finished, for the page's footer: the options,
// each input file's SHA-256, and the warnings so far, from the county's
// folder.
struct RunRecordSummary {
  std::vector<std::string> options;                           // "--placement=legacy", "--plot"
  std::vector<std::pair<std::string, std::string>> inputs;    // ("COUNTY.IN", its SHA-256)
  std::vector<std::string> warnings;                          // "COUNTY.IN:2: warning: ..."
};

struct RunResult {
  const StormParameters& parameters;
  const RunTotals& totals;  // NPROF, TOTVOL (the sums are means once the totals are written)
  const ErosionFactorTable& factors;  // the erosion factors by contour elevation, as read
  PlacementRule placement = PlacementRule::Legacy;
  const RunRecordSummary* record = nullptr;  // none outside a run that writes its record
};

class ResultWriter {
 public:
  virtual ~ResultWriter() = default;
  virtual void profile(const ProfileResult& r) = 0;
  // Whether it can be given each profile on a pipelined run's writing
  // thread, from the copy of the profile's records: a writer that reads of
  // the grid only the contours' depths and positions before and after the
  // storm and their displacements, and of the series only IRNG and WTL.
  virtual bool writes_behind() const { return false; }
  // Called once when the survey ended normally.
  virtual void finish(const RunResult& r) = 0;
  // The files are expected to grow to about `factor` times what they hold
  // now (OutputFile::expect_growth).
  virtual void expect_growth(double /*factor*/) {}
};

}  // namespace dune
