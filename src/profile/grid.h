// The working grid: the profile resampled at every whole foot of elevation,
// from the crest contour (J = 1, elevation IDUNE) down to the lowest contour
// of the seaward face (J = NELM). Per contour the depth below the datum, the
// position of the seaward face and, on the dune, of the landward face.
//
// One grid serves a whole run. Each profile resets only entries 1 to 200 of
// XA, HA, XLAND, XPRE and NCON; every other entry keeps what the
// conditioning or earlier profiles left there, and the storm model can read
// such entries (a contour index kept from an earlier, deeper profile).
#pragma once

#include "records/one_based.h"

namespace dune {

struct WorkingGrid {
  static constexpr int kContours = 200;  // dune contours, seaward contours
  static constexpr int kEntries = 999;   // double-face list, surveyed points

  // During the conditioning, entries 1..NTOT are the double-face list: HA
  // the elevation of the entry, XA the width of its face above it. After
  // it, entries 1..NELM are the grid.
  OneBased<float, kEntries> HA;     // depth below the datum, ft, positive down; the datum contour is -0.0
  OneBased<float, kEntries> XA;     // seaward face position, ft from the monument; moved by the storm
  OneBased<int, kEntries> NCON;     // 2 for a dune contour (1..NDUNE), 1 otherwise
  OneBased<float, kEntries> XSAVE;  // position saved just before the storm

  // Per-contour arrays of 200 contours, with one spare entry: a dune of the
  // full 200 contours whose last contour is carried behind its (absent)
  // landward face moves the top contour to 201, which then reads the spare
  // entry (XLAND -1000.0, never written) instead of beyond the array.
  static constexpr int kContourSlots = kContours + 1;
  OneBased<float, kContourSlots> XPRE;   // pre-storm position
  OneBased<float, kContourSlots> XLAND;  // landward face position, -1000.0 where there is none

  // The storm model's per-contour values. Never reset.
  OneBased<float, kContourSlots> DHA;   // thickness of the slice a contour stands for
  OneBased<float, kContourSlots> DPTC;  // depth below the storm water level at the current step
  OneBased<float, kContourSlots> DIST;  // displacement, ft, negative landward (eroded)

  // The initial smoothed profile: the double-face list as distances and
  // elevations, from the lowest landward contour over the crest and down
  // the seaward face, cut at the first entry below -20 ft.
  OneBased<float, kEntries> XINIT;
  OneBased<float, kEntries> HINIT;
  int NINIT = 0;

  int IDUNE = 0;  // elevation of the crest contour, whole feet
  int NDUNE = 0;  // contours 1..NDUNE have a landward face (the last of them only nominally)
  int NTOT = 0;   // length of the double-face list
  int NELM = 0;   // number of contours

  WorkingGrid() { XLAND.fill(-1000.0f); }
};

}  // namespace dune
