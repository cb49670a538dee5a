// What the storm model keeps between storm steps and between profiles.
#pragma once

#include <cmath>

#include "profile/grid.h"

namespace dune {

// What the profile being modelled did with one value carried from the
// profiles before it.
enum class CarriedUse : unsigned char {
  Kept,  // neither read nor set: it passes on as it came
  Read,  // read before the profile set it (if it set it at all)
  Set,   // set before anything read it
};

// A carried index: what the profile did with it, and the value it read.
struct IndexUse {
  CarriedUse use = CarriedUse::Kept;
  int read = 0;
};

// Grid entries a profile read that it did not write. A profile writes the
// slice thicknesses DHA of its contours 1..NELM, and at every storm step
// their depths DPTC; an ISTAR carried from a deeper profile, beyond NELM,
// makes the placement read DHA(NELM + 1..ISTAR) and DPTC(ISTAR) as the
// profiles before left them. Nothing else of the grid is read before the
// profile writes it: every other entry it reads lies within the contours it
// lays out (entries 1..200 of XA, HA, XLAND, XPRE and NCON are reset for
// every profile, the spare 201st of XLAND and XPRE never written).
// The entries themselves are CarriedRecord::DHA_read.
struct GridReads {
  int FROM = 1, TO = 0;  // DHA(FROM..TO) were read; none when FROM > TO
  float DPTC = 0.0f;     // DPTC(TO) as read, when any entry was
};

// What a profile did with the values carried to it, the grid's entries
// read aside: a few values, copied whole.
struct CarriedUses {
  IndexUse ISTAR, ISEA, IEND, IMSL;
  CarriedUse efact = CarriedUse::Kept;  // Read: the profile's fort.2 record shows the carried factor
  float efact_read = 0.0f;
  GridReads grid;
  // The contours whose DHA the profile wrote, 1..DHA_written, and whose
  // DPTC it wrote (at least one storm step), 1..DPTC_written.
  int DHA_written = 0, DPTC_written = 0;
};

// What a profile did with the values carried to it, recorded as it is
// modelled: a few uses and values, not a log of every access. Its results
// depend on the carried state only through the values it records as read,
// so a profile modelled from another state whose record reads what the
// true state holds has the results it would have had on one thread.
//
// `A` needs no record: every profile fits it before it is read, or every
// profile takes the file's.
struct CarriedRecord : CarriedUses {
  // DHA(grid.FROM..grid.TO) as read; the other entries are left from
  // earlier profiles and mean nothing.
  OneBased<float, WorkingGrid::kContourSlots> DHA_read;

  // A new profile: nothing read or set yet.
  void begin_profile() {
    ISTAR = ISEA = IEND = IMSL = IndexUse{};
    efact = CarriedUse::Kept;
    grid.FROM = 1;
    grid.TO = 0;
    DHA_written = DPTC_written = 0;
  }
  // The profile reads index `i`, whose value is `value`; returns it.
  static int read(IndexUse& i, int value) {
    if (i.use == CarriedUse::Kept) {
      i.use = CarriedUse::Read;
      i.read = value;
    }
    return value;
  }
  static void set(IndexUse& i) {
    if (i.use == CarriedUse::Kept) i.use = CarriedUse::Set;
  }
};

// Contour indices that carry over from one profile to the next: each keeps
// its value when a profile does not set it.
struct CarriedIndices {
  int ISTAR = 1;  // contour whose slice holds the depth HSTAR
  int ISEA = 0;   // deepest contour of the active zone
  int IEND = 0;   // last contour treated by the erosion factor
  int IMSL = 0;   // first contour at or below the datum
  // What the profile modelled last did with these, with efact and the grid;
  // begun anew by run_storm(), the first step of a profile that reads any.
  CarriedRecord record;
};

// The shape of the equilibrium profile and the storm's constants for one
// profile.
struct EquilibriumShape {
  double HSTAR = 0.0;  // depth where the beach face joins the Dean curve
  double XSTAR = 0.0;  // Dean-curve distance of that depth
  double RFAC = 0.0;   // fraction of the way to equilibrium moved in one step
  double HB = 0.0;     // breaking depth below the storm water level
  double XBRK = 0.0;   // Dean-curve distance of the breaking depth
};

// y^1.5, always as y * sqrt(y).
inline double pow15(double y) { return y * std::sqrt(y); }

}  // namespace dune
