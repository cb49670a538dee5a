#include "storm/time_stepping.h"

#include <algorithm>
#include <cmath>

#include "storm/placement.h"

namespace dune {
namespace {

constexpr float kFarthest = 100.0f;  // ft: no breaking-depth contour farther than this

// Whether contour I lies at or below `level`; NELM + 1, past the last
// contour, always does.
bool at_or_below(const WorkingGrid& g, double level, int I) {
  return I == g.NELM + 1 || g.DPTC(I) >= level;
}

// The first contour at or below `level`, searched outward from contour I in
// steps that double, then by halving.
int first_at_or_below_searched(const WorkingGrid& g, double level, int I) {
  const int past = g.NELM + 1;
  // The contour lies in low..high: contour high is at or below the level
  // (or past the last), contour low - 1 above it (or before the first).
  int low = 1, high = past;
  if (at_or_below(g, level, I)) {
    high = I;
    for (int step = 1; high > 1; step *= 2) {
      const int J = std::max(high - step, 1);
      if (!at_or_below(g, level, J)) {
        low = J + 1;
        break;
      }
      high = J;
    }
  } else {
    low = I + 1;
    for (int step = 1;; step *= 2) {
      const int J = std::min(I + step, past);
      if (at_or_below(g, level, J)) {
        high = J;
        break;
      }
      low = J + 1;
      I = J;
    }
  }
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (at_or_below(g, level, mid)) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low;
}

// The first contour whose depth is at or below `level`, NELM + 1 when none:
// contour `from` or the next one when the level lies there, else searched.
// The depths rise with the index, so that every start finds the same
// contour.
inline int first_at_or_below(const WorkingGrid& g, double level, int from) {
  const int I = std::clamp(from, 1, g.NELM + 1);
  if (at_or_below(g, level, I)) {
    if (I == 1 || !at_or_below(g, level, I - 1)) return I;
  } else if (at_or_below(g, level, I + 1)) {
    return I + 1;
  }
  return first_at_or_below_searched(g, level, I);
}

// The nearest contours on either side of each level, with the scan's
// comparisons (inlined in run_storm()).
int searched_contours(const WorkingGrid& g, const EquilibriumShape& shape, int& ISTAR,
                      SearchStart& from) {
  const auto from_HB = [&](int I) { return std::fabs(g.DPTC(I) - shape.HB); };
  const int below = first_at_or_below(g, shape.HB, from.HB);
  from.HB = below;
  int IB = below > g.NELM ? g.NELM : below;
  if (below > 1 && (below > g.NELM || from_HB(below - 1) < from_HB(below))) IB = below - 1;
  while (IB < g.NELM && from_HB(IB + 1) <= from_HB(IB)) ++IB;  // equally near, deeper
  if (!(from_HB(IB) <= kFarthest)) IB = 1;

  // Every slice of a regular grid is one foot thick: half a slice is 0.5 ft.
  const auto holds_HSTAR = [&](int I) { return std::fabs(shape.HSTAR - g.DPTC(I)) <= 0.5; };
  const int star = first_at_or_below(g, shape.HSTAR, from.HSTAR);
  from.HSTAR = star;
  if (star <= g.NELM && holds_HSTAR(star)) {
    ISTAR = star;
    while (ISTAR < g.NELM && holds_HSTAR(ISTAR + 1)) ++ISTAR;
  } else if (star > 1 && holds_HSTAR(star - 1)) {
    ISTAR = star - 1;
  }
  return IB;
}

// Moves the contours FROM..TO of one zone: each stands DIST from its
// shifted equilibrium position and moves the fraction RFAC of the way to
// it. A contour's move reads only its own position, so the zones of a step
// may be moved one after the other.
template <class Equilibrium>
void move_zone(WorkingGrid& g, int FROM, int TO, double RFAC, Equilibrium equilibrium) {
  for (int I = FROM; I <= TO; ++I) {
    const float d = static_cast<float>(g.XA(I) - equilibrium(I));
    g.DIST(I) = d;
    g.XA(I) = static_cast<float>(g.XA(I) - RFAC * d);
  }
}

// Contour ITOP leaves play once the dune is cut through there, tried once
// for every contour the step moved. A try reads contour ITOP, which is
// never below the contour just moved, so it reads the same positions after
// all the moves; and a try that keeps ITOP is followed by tries of the same
// contour, which keep it too.
int retire_top(const WorkingGrid& g, int ITOP, int tries) {
  for (; tries > 0 && g.NCON(ITOP) == 2 && g.XLAND(ITOP) > g.XA(ITOP); --tries) ++ITOP;
  return ITOP;
}

// No contour: what ISTAR holds while no step of the profile has set it.
constexpr int kNoContour = 0;

// The entries beyond the profile's contours that the placement reads
// through ISTAR (see GridReads): written by earlier profiles, if any.
void record_grid_reads(const WorkingGrid& g, int ISTAR, CarriedRecord& record) {
  if (ISTAR <= g.NELM) return;
  GridReads& reads = record.grid;
  reads.FROM = std::max(g.NELM + 1, 1);
  reads.TO = ISTAR;
  for (int I = reads.FROM; I <= reads.TO; ++I) record.DHA_read(I) = g.DHA(I);
  reads.DPTC = g.DPTC(ISTAR);
}

bool one_foot_slices(const WorkingGrid& g) {
  for (int I = 1; I <= g.NELM; ++I) {
    if (g.DHA(I) != 1.0f) return false;
  }
  return true;
}

}  // namespace

int reference_contours(const WorkingGrid& g, const EquilibriumShape& shape, int& ISTAR) {
  int IB = 1;
  double DMIN = kFarthest;
  for (int I = 1; I <= g.NELM; ++I) {
    const double d = std::fabs(g.DPTC(I) - shape.HB);
    if (d <= DMIN) {
      DMIN = d;
      IB = I;
    }
    if (std::fabs(shape.HSTAR - g.DPTC(I)) <= 0.5 * g.DHA(I)) ISTAR = I;
  }
  return IB;
}

// The contours one foot apart, each with a slice of one foot, all finite:
// then the depths DPTC of a step rise with the contour index, and the
// distance of a depth from a finite level falls to a least value and rises
// again, so that a search finds the contours the scan finds.
bool regular_grid(const WorkingGrid& g) {
  if (g.NELM < 2) return false;
  for (int I = 2; I <= g.NELM; ++I) {
    if (!(g.HA(I) == g.HA(I - 1) + 1.0f && g.DHA(I) == 1.0f)) return false;
  }
  return g.DHA(1) == 1.0f && std::isfinite(g.HA(1));
}

int reference_contours_searched(const WorkingGrid& g, const EquilibriumShape& shape, int& ISTAR,
                                SearchStart& from) {
  return searched_contours(g, shape, ISTAR, from);
}

void slice_thicknesses(WorkingGrid& g) {
  g.DHA(1) = 1.0f;
  for (int I = 2; I <= g.NELM; ++I) {
    g.DHA(I) = static_cast<float>(2.0 * ((static_cast<double>(g.HA(I)) - g.HA(I - 1)) -
                                         0.5 * g.DHA(I - 1)));
  }
}

int run_storm(WorkingGrid& g, const StormSeries& s, const EquilibriumShape& shape, float A,
              float XMD, CarriedIndices& c, PlacementRule rule) {
  CarriedRecord& record = c.record;
  record.begin_profile();
  double BB = 0.0;
  slice_thicknesses(g);
  record.DHA_written = g.NELM;
  const bool searched = regular_grid(g) && std::isfinite(shape.HB) && std::isfinite(shape.HSTAR);
  const bool unit_slices = one_foot_slices(g);
  int ITOP = 1;
  SearchStart from;  // each step's levels lie near the last step's
  // A step's search sets ISTAR only where a slice holds HSTAR, to a contour
  // (1 or more); until one does, the profile stands on the ISTAR carried
  // from the profiles before it.
  const int carried_ISTAR = c.ISTAR;
  c.ISTAR = kNoContour;

  for (int NTIME = 1; NTIME <= s.NT; ++NTIME) {
    const double SLEV = s.STIDE(NTIME);
    for (int I = 1; I <= g.NELM; ++I) g.DPTC(I) = static_cast<float>(SLEV + g.HA(I));
    const int IB = searched && std::isfinite(SLEV) ? searched_contours(g, shape, c.ISTAR, from)
                                                   : reference_contours(g, shape, c.ISTAR);
    if (c.ISTAR == kNoContour) {
      c.ISTAR = CarriedRecord::read(record.ISTAR, carried_ISTAR);
      record_grid_reads(g, c.ISTAR, record);
    }

    int ILAND = ITOP;
    place_equilibrium(g, shape, A, XMD, Placement{SLEV, IB, c.ISTAR, ITOP, unit_slices}, BB,
                      ILAND, c.ISEA, rule);
    CarriedRecord::set(record.ISEA);

    // The active zone ILAND..ISEA by zone: the beach face down to ISTAR
    // (and at most to IB), the Dean curve below it down to IB, and beyond.
    const int ISEA = c.ISEA, ISTAR = c.ISTAR;
    const int face_end = std::min({ISTAR, IB, ISEA});
    move_zone(g, ILAND, face_end, shape.RFAC, [&](int I) {
      return ((SLEV + g.HA(I)) - shape.HSTAR) / XMD + (BB + shape.XSTAR);
    });
    move_zone(g, std::max(ILAND, ISTAR + 1), std::min(IB, ISEA), shape.RFAC,
              [&](int I) { return pow15((SLEV + g.HA(I)) / A) + BB; });
    const double beyond = shape.XBRK + BB;
    move_zone(g, std::max(ILAND, IB + 1), ISEA, shape.RFAC, [&](int) { return beyond; });
    ITOP = retire_top(g, ITOP, ISEA - ILAND + 1);
  }
  if (c.ISTAR == kNoContour) {
    c.ISTAR = carried_ISTAR;  // no storm step: neither read nor set
  } else {
    CarriedRecord::set(record.ISTAR);
    record.DPTC_written = g.NELM;
  }
  return ITOP;
}

}  // namespace dune
