#include "storm/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dune {

std::string_view placement_name(PlacementRule rule) {
  return rule == PlacementRule::Conserving ? "conserving" : "legacy";
}

std::optional<PlacementRule> placement_named(std::string_view name) {
  for (const PlacementRule rule : {PlacementRule::Legacy, PlacementRule::Conserving}) {
    if (name == placement_name(rule)) return rule;
  }
  return std::nullopt;
}

double response_fraction(float K, float DT) {
  // The exponential is taken in single precision.
  const float X = static_cast<float>(-static_cast<double>(DT) * K);
  return 1.0 - static_cast<double>(std::exp(X));
}

std::optional<std::string> slow_response_warning(float K, float DT, PlacementRule rule) {
  constexpr double kSlowest = 0.1;
  const double RFAC = response_fraction(K, DT);
  if (rule != PlacementRule::Legacy || !(RFAC < kSlowest)) return std::nullopt;
  char text[320];
  std::snprintf(text, sizeof text,
                "K = %g per hour and DT = %g h move a contour RFAC = 1 - exp(-K*DT) = %.3f of the "
                "way to equilibrium per step, below 0.1: there the legacy placement erodes too "
                "little and less the shorter DT is; --placement=conserving does not",
                static_cast<double>(K), static_cast<double>(DT), RFAC);
  return std::string(text);
}

EquilibriumShape equilibrium_shape(float A, float XMD, float K, float DT, float HBW) {
  constexpr float kTwoThirds = 0.667f;
  constexpr float kBreakingRatio = 1.25f;
  EquilibriumShape s;
  const double t = kTwoThirds * pow15(A) / XMD;
  s.HSTAR = t * t;
  s.XSTAR = pow15(s.HSTAR / A);
  s.RFAC = response_fraction(K, DT);
  s.HB = kBreakingRatio * static_cast<double>(HBW);
  s.XBRK = pow15(s.HB / A);
  return s;
}

namespace {

// The placement, with the slice thickness of every contour it reads one
// foot (kUnitSlices) or as DHA holds it. Multiplying by 1.0 gives the same
// number, so both read the same sums.
template <bool kUnitSlices>
void place(const WorkingGrid& g, const EquilibriumShape& shape, float A, float XMD,
           const Placement& at, double& BB, int& ILAND_out, int& ISEA_out, bool conserving) {
  constexpr float kTolerance = 0.01f;
  const auto slice = [&](int I) { return kUnitSlices ? 1.0 : static_cast<double>(g.DHA(I)); };
  // With one-foot slices S3, a sum of ones, is the number of contours
  // summed: whole numbers this small add exactly in any grouping.
  const auto contours = [](int FROM, int TO) { return TO >= FROM ? TO - FROM + 1.0 : 0.0; };
  const double HSTAR = shape.HSTAR, XSTAR = shape.XSTAR, XBRK = shape.XBRK;
  const int IB = at.IB, ISTAR = at.ISTAR, ITOP = at.ITOP;

  int ILAND = ITOP;
  int ISEA = IB;
  const double XSTR = g.XA(ISTAR);
  const double XOFF = (g.DPTC(ISTAR) - HSTAR) / XMD;
  // The depth at which the beach-face line passes through BSTAR.
  const double HLINE = conserving ? static_cast<double>(g.DPTC(ISTAR)) : HSTAR;

  // The sums over the beach face and the Dean curve depend on ILAND only
  // through the first contour of each zone: the beach face ILAND..ISTAR is
  // empty for every ILAND beyond ISTAR, and the legacy Dean curve starts
  // below ISTAR whatever ILAND is (its S1 depends on nothing else). An
  // iteration that leaves those first contours where they were reuses the
  // sums.
  int summed_from = -1;  // the first beach-face contour of S2UP, S3UP and S4UP
  double S2UP = 0.0, S3UP = 0.0, S4UP = 0.0;
  int dean_from = -1;  // the first contour of S1DEAN
  double S1DEAN = 0.0;
  int JOLD = ILAND;
  double last_BSTAR = std::nan("");

  for (int IIT = 1; IIT <= 10; ++IIT) {
    const int face_from = conserving ? ILAND : std::min(ILAND, ISTAR + 1);
    if (face_from != summed_from) {
      double S2 = 0.0, S3 = 0.0, S4 = 0.0;
      // Beach face. The sums' loops are unrolled: fewer tests of the index,
      // the same additions in the same order.
      #pragma GCC unroll 2
      for (int I = ILAND; I <= ISTAR; ++I) {
        S4 = S4 + ((at.SLEV + g.HA(I)) - HSTAR) * slice(I) / XMD;
        S4 = S4 + XSTAR * slice(I);
        if constexpr (!kUnitSlices) S3 = S3 + slice(I);
        S2 = S2 + g.XA(I) * slice(I);
      }
      if constexpr (kUnitSlices) S3 = contours(ILAND, ISTAR);
      // Dean curve; the conserving rule leaves out the contours above ILAND,
      // which the step does not move.
      const int first_dean = conserving ? std::max(ISTAR + 1, ILAND) : ISTAR + 1;
      // S1DEAN, when it is made again: its terms first, each on its own
      // (several at once), then added in their order in the pass that sums
      // S2 and S3.
      if (first_dean != dean_from) {
        double terms[WorkingGrid::kContourSlots + 1];
        for (int I = first_dean; I <= IB; ++I) {
          terms[I] = pow15(g.DPTC(I) / static_cast<double>(A)) * slice(I);
        }
        S1DEAN = 0.0;
        #pragma GCC unroll 2
        for (int I = first_dean; I <= IB; ++I) {
          S1DEAN = S1DEAN + terms[I];
          if constexpr (!kUnitSlices) S3 = S3 + slice(I);
          S2 = S2 + g.XA(I) * slice(I);
        }
        dean_from = first_dean;
      } else {
        #pragma GCC unroll 4
        for (int I = first_dean; I <= IB; ++I) {
          if constexpr (!kUnitSlices) S3 = S3 + slice(I);
          S2 = S2 + g.XA(I) * slice(I);
        }
      }
      if constexpr (kUnitSlices) S3 = S3 + contours(first_dean, IB);
      S2UP = S2;
      S3UP = S3;
      S4UP = S4;
      summed_from = face_from;
    }
    double S1 = S1DEAN, S2 = S2UP, S3 = S3UP;
    const double S4 = S4UP;
    // Beyond the breaking depth: the deposit reaches over the contours at
    // or landward of the shifted step.
    const double XSTEP = XBRK + BB;
    ISEA = IB;
    for (int I = IB + 1; I <= g.NELM; ++I) {
      if (g.XA(I) > XSTEP) break;
      S2 = S2 + g.XA(I) * slice(I);
      S3 = S3 + slice(I);
      S1 = S1 + XBRK * slice(I);
      ISEA = I;
    }

    // No contour in any zone: the shift stays as it was.
    if (S3 == 0.0) {
      ILAND_out = ILAND;
      ISEA_out = ISEA;
      return;
    }
    const double OLDB = BB;
    BB = ((S2 - S1) - S4) / S3;
    JOLD = ILAND;

    // Contour ISTAR moved the fraction RFAC of the way to its shifted
    // equilibrium position anchors the beach-face line.
    const double BSTAR = ((((XSTAR + BB) - XSTR) + XOFF) * shape.RFAC) + XSTR;
    // ZZ of a contour is (T + BSTAR) - XA, with T = (DPTC - HLINE) / XMD the
    // same at every iteration. A contour that passed with one finite BSTAR passes with any
    // larger one: rounding keeps the order of its operands, and a NaN or an
    // infinite T or XA makes ZZ NaN, or of the same sign for every finite
    // BSTAR. So when BSTAR has not fallen, the contours ITOP..JOLD-1 the
    // last search passed pass again, and the search goes on from JOLD.
    const bool passed_again =
        std::isfinite(BSTAR) && std::isfinite(last_BSTAR) && BSTAR >= last_BSTAR;
    ILAND = passed_again ? JOLD : ITOP;
    const auto behind_line = [&](int I) {
      const double ZZ = (g.DPTC(I) - HLINE) / XMD + BSTAR - g.XA(I);
      return !(ZZ < 0.0);
    };
    while (ILAND <= IB && behind_line(ILAND)) ++ILAND;
    last_BSTAR = BSTAR;

    if (ILAND == JOLD && std::fabs(OLDB - BB) <= kTolerance) {
      ILAND_out = ILAND;
      ISEA_out = ISEA;
      return;
    }
  }
  // Not converged: the conserving rule moves the contours whose balance gave
  // BB.
  ILAND_out = conserving ? JOLD : ILAND;
  ISEA_out = ISEA;
}

}  // namespace

void place_equilibrium(const WorkingGrid& g, const EquilibriumShape& shape, float A, float XMD,
                       const Placement& at, double& BB, int& ILAND, int& ISEA,
                       PlacementRule rule) {
  const bool conserving = rule == PlacementRule::Conserving;
  // Every contour the placement reads lies in 1..NELM unless ISTAR, carried
  // from an earlier profile, lies beyond.
  if (at.unit_slices && at.ISTAR <= g.NELM && at.IB <= g.NELM) {
    place<true>(g, shape, A, XMD, at, BB, ILAND, ISEA, conserving);
  } else {
    place<false>(g, shape, A, XMD, at, BB, ILAND, ISEA, conserving);
  }
}

}  // namespace dune
