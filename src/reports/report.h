// The printed report COUNTY.dn1: the heading with the run's coefficients,
// one block per profile listing every moved contour from the highest still
// standing down, and the means over all profiles of every contour from 0 to
// 40 ft.
#pragma once

#include <string_view>

#include "profile/grid.h"
#include "records/one_based.h"
#include "records/parameters.h"
#include "records/record_file.h"
#include "storm/placement.h"

namespace dune {

// What the report sums over the profiles of a run. Entry J of the sums
// belongs to the elevation J - 1 ft.
struct RunTotals {
  static constexpr int kElevations = 50;
  double NPROF = 0.0;   // profiles read so far
  double TOTVOL = 0.0;  // eroded volume of all profiles, cubic yards per foot
  OneBased<float, kElevations> SUMX;  // positions of the listed contours
  OneBased<float, kElevations> SUMD;  // their displacements
  OneBased<int, kElevations> NSUM;    // how many were summed
};

// The heading; its notes follow the file's IAFIT and efact, a conserving
// placement adds a note naming it (a legacy heading has none), and a
// scenario a note naming its offset and settings (`scenario`, "" for none).
void write_report_heading(RecordWriter& report, const StormParameters& par,
                          PlacementRule placement = PlacementRule::Legacy,
                          std::string_view scenario = {});

// An empty line before the 5th, 10th, 15th ... profile; NPROF is the number
// of profiles read before this one.
void write_spacing_line(RecordWriter& report, double NPROF);

// What a profile's block shows.
struct ProfileBlock {
  std::string_view RNG;
  int IRNG;
  double WTL;
  double VOLE;
  int ITOP;
};

// The block of one profile, with its t.out rows and separator, adding its
// listed contours to the totals.
void write_profile_block(RecordWriter& report, RecordWriter& tout, const WorkingGrid& g,
                         const ProfileBlock& b, RunTotals& totals);

// What the block of a profile adds to the totals, kept to be added where the
// profiles are taken in their order: for each listed contour within the
// totals' elevations, its entry J, position and displacement.
struct BlockSums {
  int n = 0;
  OneBased<int, WorkingGrid::kContourSlots> J;
  OneBased<float, WorkingGrid::kContourSlots> XA, DIST;
};
void block_sums(const WorkingGrid& g, int ITOP, BlockSums& sums);
// Adds them as the block would have: the same additions in the same order.
void add_block_sums(const BlockSums& sums, RunTotals& totals);

// The totals for all profiles; `efact` is the factor left by the last
// profile. Turns the sums into means.
void write_totals(RecordWriter& report, std::string_view TITLE1, float efact, RunTotals& totals);

}  // namespace dune
