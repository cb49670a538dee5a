// Finishing the post-storm profile: the scarp cut back to the beach-face
// slope, the displacements measured again, the accreted sand scaled to
// balance the eroded sand, and the submerged slope relaxed.
#pragma once

#include <string>

#include "profile/grid.h"
#include "storm/storm_state.h"

namespace dune {

// The erosion and accretion figures of a profile (fort.2).
struct SedimentBalance {
  double AREA1 = 0.0;    // erosion before the factor
  double AREA2 = 0.0;    // erosion after factor, landward limit and trimming, <= 0
  double RATIO21 = 0.0;  // AREA2 / AREA1, 0 when AREA1 is 0
  double AREA4 = 0.0;    // accretion before the balance, >= 0
  double AREA3 = 0.0;    // accretion after the balance
  double RATIO24 = 0.0;  // -(AREA2 / AREA4), 0 when AREA4 is 0
};

constexpr int NPASS = 20;         // passes of the slope relaxation
constexpr float SLPMAX = 0.0625f; // largest submerged slope, 1 on 16

// `treated` says whether the erosion factor treated any contour: when none
// was, there is no scarp foot to search for. Rewrites XA and DIST, sets IMSL.
SedimentBalance trim_and_balance(WorkingGrid& g, float XMD, int ITOP, bool treated,
                                 float AREA1, CarriedIndices& c);

}  // namespace dune
