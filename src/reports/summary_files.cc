/*
 * Formats the small tables of a run as fixed-column records, handing layouts and values to the
 * RecordWriter the caller passes. Nothing is kept between calls, so headings, rows and separators
 * stand in a file in the order the caller makes the calls. Only the volume line has work of its
 * own: it first searches the grid for one contour.
 */
#include "reports/summary_files.h"

namespace dune {
namespace {

constexpr Layout<"(' ',A25,/,' range   ssurge dune   cont.lev.  ero_mon   eros.dist')"> kToutHeading;
constexpr Layout<"(' ',I3,5X,F6.1,I4,F10.1,F11.1,F11.1)"> kToutRow;
constexpr Layout<"(' ')"> kBlankLine;
constexpr Layout<
    "(' ',/,' ',A8,/,'    Erosion: (efact=1)area1=',F7.1,', (efact=',F4.1,')area2=',F7.1,"
    "' area2/area1=',F5.2,/,'  Accretion:          area4=',F7.1,',            area3=',F7.1,"
    "' area2/area4=',F5.2)"> kFort2Record;
constexpr Layout<"(' placement: conserving')"> kFort2Conserving;
constexpr Layout<"(A8,4F10.2)"> kVolumeLine;
constexpr Layout<"(5X,A8,F10.4)"> kAvalueLine;

// Narrowed before printing, so the digits shown are those of the value rounded to single
// precision.
float single(double v) { return static_cast<float>(v); }

}  // namespace

void write_tout_heading(RecordWriter& tout, std::string_view TITLE1) {
  tout.write(kToutHeading, TITLE1);
}

void write_tout_row(RecordWriter& tout, int IRNG, double WTL, int IDUNE, float HA, float XA,
                    float DIST) {
  tout.write(kToutRow, IRNG, single(WTL), IDUNE, HA, XA, DIST);
}

void write_tout_separator(RecordWriter& tout) { tout.write(kBlankLine); }

void write_fort2_heading(RecordWriter& fort2, float HBW, PlacementRule placement) {
  fort2.write_list(HBW);
  if (placement == PlacementRule::Conserving) fort2.write(kFort2Conserving);
}

void write_fort2_record(RecordWriter& fort2, std::string_view RNG, const SedimentBalance& b,
                        float efact) {
  // The values follow the layout, which puts area4 before area3 on the accretion line.
  fort2.write(kFort2Record, RNG, single(b.AREA1), efact, single(b.AREA2), single(b.RATIO21),
              single(b.AREA4), single(b.AREA3), single(b.RATIO24));
}

void write_volume_line(RecordWriter& volume, std::string_view RNG, const WorkingGrid& g,
                       double VOLE) {
  // The mean-sea-level contour (its depth is a negative zero). A grid
  // wholly above or below the datum has none: its line shows zeros there.
  float depth = 0.0f, displacement = 0.0f, position = 0.0f;
  for (int I = 1; I <= g.NELM; ++I) {
    // Negative zero equals 0.0f, so it matches; copying HA instead of a literal zero keeps its
    // sign.
    if (g.HA(I) == 0.0f) {
      depth = g.HA(I);
      displacement = g.DIST(I);
      position = g.XA(I);
      break;
    }
  }
  volume.write(kVolumeLine, RNG, depth, displacement, position, single(VOLE));
}

void write_avalue_line(RecordWriter& avalue, std::string_view RNG, float A) {
  avalue.write(kAvalueLine, RNG, A);
}

}  // namespace dune
