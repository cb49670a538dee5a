// plots/index.html: the run's titles, parameters (the erosion-factor table
// as used among them) and totals; an alongshore chart of the eroded volume,
// the landward limit of erosion and the +8 ft retreat by range number with
// the flags of each profile; a table of every profile with its flags as
// badges, sorted by a click on a heading and filtered by flag; and, printed,
// every plot on a page of its own. The page holds its style and script
// itself and needs nothing but the SVG files beside it.
#pragma once

#include <string>
#include <vector>

#include "extras/county_volume.h"
#include "results/profile_figures.h"
#include "results/profile_columns.h"
#include "results/results.h"

namespace dune {

// What the page keeps of a profile.
struct IndexRow {
  std::string range;  // the name as shown
  std::string plot;   // file name of the SVG
  int IRNG = 0;
  double WTL = 0.0;
  double VOLE = 0.0;
  ProfileFigures figures;
  std::vector<Cell> cells;  // of the columns on the page (PageColumn), in their order
};

// The row of the `number`-th profile of the run, whose plot is `plot`.
IndexRow index_row(const ProfileResult& r, long number, std::string plot);

// `plan_view`: the plan view's section (plan_view.h), "" for none;
// `county`: the county's volume from the monuments (county_volume.h), none
// when the run placed no profiles on a map; `changed_inputs`: the inputs
// whose SHA-256 the plots' footers give otherwise than the run record (the
// file changed while the run read it).
std::string index_page(const RunResult& run, const std::vector<IndexRow>& rows,
                       const std::string& plan_view = "",
                       const CountyVolume* county = nullptr,
                       const std::vector<std::string>& changed_inputs = {});

}  // namespace dune
