// The monuments of monuments.csv for the page alone, in a run without the
// map: the page's county volume and its chart along the shore need only the
// distances between neighbouring monuments. Without --crs the grid's unit is
// not known; the eastings and northings are taken as feet, the unit of the
// survey, and the page says so beside the figure (a grid in metres wants
// --map --crs).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "extras/map_sites.h"
#include "extras/monuments.h"
#include "records/diagnostics.h"
#include "records/input_digest.h"
#include "results/results.h"

namespace dune {

class PageMonuments : public ResultWriter {
 public:
  // `monuments`: monuments.csv beside the inputs, as messages name it; its
  // digest goes to `digests`, if any, for the run record.
  PageMonuments(std::string monuments, Diagnostics& diagnostics, std::shared_ptr<MapSites> sites,
                std::vector<InputDigest>* digests);
  void profile(const ProfileResult& r) override;
  void finish(const RunResult&) override {}

 private:
  std::string monuments_;
  Diagnostics& diagnostics_;
  std::shared_ptr<MapSites> sites_;
  std::vector<InputDigest>* digests_;
  MonumentTable table_;
  bool table_read_ = false;
};

}  // namespace dune
