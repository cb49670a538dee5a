// The small tables of a run: AVALUE.OUT (the A of each profile),
// VOLUME.OUT (the mean-sea-level contour and the volume of each profile),
// t.out (the +8 ft and +7 ft contours of each profile) and the diagnostic
// file fort.2 (the wave height, then the erosion and accretion areas of each
// profile).
#pragma once

#include <string_view>

#include "profile/grid.h"
#include "records/record_file.h"
#include "storm/placement.h"
#include "storm/scarp_balance.h"

namespace dune {

void write_tout_heading(RecordWriter& tout, std::string_view TITLE1);
// A row for a contour at -8.0 or -7.0 ft depth.
void write_tout_row(RecordWriter& tout, int IRNG, double WTL, int IDUNE, float HA, float XA,
                    float DIST);
// A line holding one blank: after every profile, and after the totals.
void write_tout_separator(RecordWriter& tout);

// The wave height line, then for a conserving placement a line naming it.
void write_fort2_heading(RecordWriter& fort2, float HBW, PlacementRule placement);
void write_fort2_record(RecordWriter& fort2, std::string_view RNG, const SedimentBalance& b,
                        float efact);

void write_volume_line(RecordWriter& volume, std::string_view RNG, const WorkingGrid& g,
                       double VOLE);
void write_avalue_line(RecordWriter& avalue, std::string_view RNG, float A);

}  // namespace dune
