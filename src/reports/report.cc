/*
 * Prints the report in three stages: a heading, a block for each profile, and the means over all
 * profiles. Each block also feeds RunTotals, which write_totals finally divides in place, so the
 * additions must be finished by then. The sums can be gathered apart from the printing: block_sums
 * collects one profile's share and add_block_sums applies it later, in profile order. NPROF and
 * TOTVOL are only read here and are the caller's to keep.
 */
#include "reports/report.h"

#include <cmath>

#include "reports/summary_files.h"

namespace dune {
namespace {

constexpr Layout<
    "(1X,/,/,34X,A25,/,25X,'SIMULATED DUNE EROSION - DEAN-S MODEL',/,25X,"
    "'      100 YEAR STORM TIDE USED',/)"> kTitle;
constexpr Layout<
    "(1X,'NOTE: -XMD/SLOPE=',F5.2,'  K VALUE =',F7.3,'  A VALUE = VARIABLE',/,1H ,"
    "'      -ALL PROFILES CONTAIN OFFSHORE DATA.',/,1H ,"
    "'      -ALL VOLUME CHANGES ARE CALCULATED FROM THE',/,1H ,"
    "'       HIGHEST CONTOUR DOWN TO THE MSL CONTOUR.')"> kNoteFitted;
constexpr Layout<
    "(1X,'NOTE: -XMD/SLOPE=',F5.2,'  K VALUE =',F7.3,'  A VALUE = ',F6.4,/,1H ,"
    "'      -ALL PROFILES CONTAIN OFFSHORE DATA.',/,1H ,"
    "'      -ALL VOLUME CHANGES ARE CALCULATED FROM THE',/,1H ,"
    "'       HIGHEST CONTOUR DOWN TO THE MSL CONTOUR.')"> kNoteGiven;
constexpr Layout<"(1H ,'      -EROSION MULTIPLIED BY A VARIABLE FACTOR ',/)"> kMultiplied;
constexpr Layout<"(1H ,'      -CONSERVING EQUILIBRIUM PLACEMENT (--placement=conserving)')">
    kConserving;
// Followed by the scenario's options, as long as they are.
constexpr std::string_view kScenario = "       -SCENARIO: ";
constexpr Layout<"(1H ,'      -THIS IS THE ORIGINAL EROSION - NO ADDITIONS')"> kOriginal;
constexpr Layout<"(1X,25X)"> kSpacing;
constexpr Layout<
    "(/,/,1X,A8,'WTL=  ',F4.1,', DUNE ELEV.=  ',I2,"
    "',   LOC. RELATIVE TO MONU.(FT.)   DISTANCE ERODED (FT.)',/)"> kBlockHeader;
constexpr Layout<"(1H ,15X,F5.1,' FT. CONTOUR:  ',10X,F9.1,17X,F9.1)"> kContour;
constexpr Layout<"(1H ,13X,'VOLUME ERODED:      ',F10.2,' CUBIC YARDS PER FOOT')"> kVolume;
constexpr Layout<
    "(/,/,/,6X,'TOTALS FOR ALL PROFILES     LOC. RELATIVE TO M',"
    "'ONU.(FT.)   DISTANCE ERODED (FT.)',/)"> kTotalsHeader;
constexpr Layout<"(1H ,15X,F5.1,' FT. CONTOUR:  ',5X,F9.1,17X,F9.1,3X,I3)"> kTotalsContour;
constexpr Layout<
    "(1H ,5X,'TOTAL VOLUME ERODED FOR ALL PROFILES:   ',F10.2,/,1H ,5X,"
    "'AVERAGE VOLUME ERODED FOR ALL PROFILES: ',F10.2,/,/)"> kTotalsVolume;

constexpr int kListedElevations = 41;  // the totals list 0 to 40 ft

void write_erosion_note(RecordWriter& report, float efact) {
  if (efact > 1.0f) {
    // Only a factor above 1 or exactly 1 earns a note; a smaller one prints nothing.
    report.write(kMultiplied);
  } else if (efact == 1.0f) {
    report.write(kOriginal);
  }
}

}  // namespace

void write_report_heading(RecordWriter& report, const StormParameters& par,
                          PlacementRule placement, std::string_view scenario) {
  report.write(kTitle, par.TITLE1);
  // The two notes differ only in the A value: a fitted A varies by profile, so the heading says
  // VARIABLE instead of a number. An IAFIT other than 0 or 1 prints neither.
  if (par.IAFIT == 1) {
    report.write(kNoteFitted, par.XMD, par.K);
  } else if (par.IAFIT == 0) {
    report.write(kNoteGiven, par.XMD, par.K, par.A);
  }
  if (placement == PlacementRule::Conserving) report.write(kConserving);
  if (!scenario.empty()) report.write_line(std::string(kScenario) + std::string(scenario));
  write_erosion_note(report, par.efact);
}

void write_spacing_line(RecordWriter& report, double NPROF) {
  const float quotient = static_cast<float>(NPROF / 5.0);
  // A remainder of 4 after division by 5 marks every fifth profile: with 9 read, 9 / 5 = 1.8
  // truncates to 1 and 9 - 5 = 4, so the 10th gets the line before it.
  if (NPROF - 5.0 * std::trunc(quotient) == 4.0) report.write(kSpacing);
}

namespace {

// The entry of the totals that a contour at depth HA adds to; outside
// 1..kElevations it adds to none.
int totals_entry(float HA) { return static_cast<int>(std::trunc(-HA)) + 1; }
bool in_totals(int J) { return J >= 1 && J <= RunTotals::kElevations; }

void add_to_totals(RunTotals& totals, int J, float XA, float DIST) {
  // The sum is formed in double but rounded to single after every addition, so the result depends
  // on the order of the additions. Adding up subtotals instead could change the last printed
  // digit.
  totals.SUMX(J) = static_cast<float>(totals.SUMX(J) + static_cast<double>(XA));
  totals.SUMD(J) = static_cast<float>(totals.SUMD(J) + static_cast<double>(DIST));
  totals.NSUM(J) = totals.NSUM(J) + 1;
}

}  // namespace

void block_sums(const WorkingGrid& g, int ITOP, BlockSums& sums) {
  // Resetting n lets the caller reuse one BlockSums. Slots above n may still hold an earlier
  // profile's values and must not be read.
  sums.n = 0;
  for (int I = ITOP; I <= g.NELM; ++I) {
    const int J = totals_entry(g.HA(I));
    if (!in_totals(J)) continue;
    ++sums.n;
    sums.J(sums.n) = J;
    sums.XA(sums.n) = g.XA(I);
    sums.DIST(sums.n) = g.DIST(I);
  }
}

void add_block_sums(const BlockSums& sums, RunTotals& totals) {
  for (int k = 1; k <= sums.n; ++k) add_to_totals(totals, sums.J(k), sums.XA(k), sums.DIST(k));
}

// Adds to the totals itself, so a profile goes through either this function or add_block_sums with
// the same totals; using both would count it twice.
void write_profile_block(RecordWriter& report, RecordWriter& tout, const WorkingGrid& g,
                         const ProfileBlock& b, RunTotals& totals) {
  constexpr float kRowDepths[] = {-8.0f, -7.0f};
  report.write(kBlockHeader, b.RNG, static_cast<float>(b.WTL), g.IDUNE);
  for (int I = b.ITOP; I <= g.NELM; ++I) {
    const int J = totals_entry(g.HA(I));
    // A contour that did not move is still summed and counted, so the means include zero
    // displacements although the block prints no line for it.
    if (in_totals(J)) add_to_totals(totals, J, g.XA(I), g.DIST(I));
    if (g.DIST(I) != 0.0f) report.write(kContour, g.HA(I), g.XA(I), g.DIST(I));
    for (float depth : kRowDepths) {
      // The row for t.out does not depend on the contour having moved. The comparison is exact, so
      // only contours at whole depths of -8 or -7 match.
      if (g.HA(I) == depth) write_tout_row(tout, b.IRNG, b.WTL, g.IDUNE, g.HA(I), g.XA(I), g.DIST(I));
    }
  }
  write_tout_separator(tout);
  report.write(kVolume, static_cast<float>(b.VOLE));
}

// Call once, after the last profile: the listed entries of SUMX and SUMD hold means afterwards,
// and a second call would divide them again.
void write_totals(RecordWriter& report, std::string_view TITLE1, float efact, RunTotals& totals) {
  report.write(kTitle, TITLE1);
  write_erosion_note(report, efact);
  report.write(kTotalsHeader);
  float CONT = 0.0f;
  for (int J = 1; J <= kListedElevations; ++J) {
    // An elevation no profile reached prints zeros with a count of 0 instead of dividing by zero.
    if (totals.NSUM(J) == 0) {
      totals.SUMX(J) = 0.0f;
      totals.SUMD(J) = 0.0f;
    } else {
      totals.SUMX(J) = static_cast<float>(static_cast<double>(totals.SUMX(J)) / totals.NSUM(J));
      totals.SUMD(J) = static_cast<float>(static_cast<double>(totals.SUMD(J)) / totals.NSUM(J));
    }
    report.write(kTotalsContour, CONT, totals.SUMX(J), totals.SUMD(J), totals.NSUM(J));
    CONT = static_cast<float>(CONT + 1.0);
  }
  // The average needs at least one profile in NPROF.
  report.write(kTotalsVolume, totals.TOTVOL, totals.TOTVOL / totals.NPROF);
}

}  // namespace dune
