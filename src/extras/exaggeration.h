// The vertical exaggeration of each kind of plot panel: one for the whole
// run, so that two profiles side by side compare by eye.
#pragma once

namespace dune {

struct Exaggeration {
  double zone = 10.0;  // the upper panel, the zone the storm changed
  double whole = 5.0;  // the lower panel, the whole profile
};

}  // namespace dune
