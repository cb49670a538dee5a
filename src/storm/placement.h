// The equilibrium profile at one storm step: a planar beach face of slope
// XMD, the Dean curve down to the breaking depth, then a vertical step,
// shifted horizontally by BB until the sand it removes above balances the
// sand it adds below.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "profile/grid.h"
#include "storm/storm_state.h"

namespace dune {

// How the beach-face line and the active zone are placed.
//   Legacy:     the line through BSTAR is drawn at the depth HSTAR, the
//               Dean-curve sums start below ISTAR whatever ILAND is, and an
//               unconverged placement ends with its last landward limit.
//   Conserving: the line through BSTAR is drawn at the depth of contour
//               ISTAR, whose moved position BSTAR is; the sums hold only the
//               contours the step moves, so each step keeps its sand.
enum class PlacementRule { Legacy, Conserving };

// "legacy" or "conserving", as the command line and the output files name it.
std::string_view placement_name(PlacementRule rule);
// The rule of that name; nothing for any other text.
std::optional<PlacementRule> placement_named(std::string_view name);

// HSTAR, XSTAR, RFAC, HB and XBRK of a profile.
EquilibriumShape equilibrium_shape(float A, float XMD, float K, float DT, float HBW);

// One step's placement. Reads DPTC, DHA, HA, XA of the grid; rewrites BB
// (the previous step's shift on entry) and sets ILAND and ISEA, the first
// and last contour of the active zone. At most ten iterations, until ILAND
// stops changing and BB changes by at most 0.01 ft.
struct Placement {
  double SLEV;  // storm water level of the step
  int IB;       // contour nearest the breaking depth
  int ISTAR;    // contour whose slice holds HSTAR
  int ITOP;     // highest contour still in play
  bool unit_slices = false;  // every contour 1..NELM has a slice of one foot
};
void place_equilibrium(const WorkingGrid& g, const EquilibriumShape& shape, float A, float XMD,
                       const Placement& at, double& BB, int& ILAND, int& ISEA,
                       PlacementRule rule = PlacementRule::Legacy);

// RFAC = 1 - exp(-K DT), the fraction of the way a contour moves in one step.
double response_fraction(float K, float DT);

// The legacy placement erodes too little where a step moves a contour less
// than a tenth of the way (RFAC < 0.1): the text of a warning naming RFAC,
// K, DT and the option that avoids it; nothing where the response is fast
// enough or the rule is conserving.
std::optional<std::string> slow_response_warning(float K, float DT, PlacementRule rule);

}  // namespace dune
