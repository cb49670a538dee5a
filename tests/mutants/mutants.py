#!/usr/bin/env python3
"""The mutation check (make mutants): one-line changes to the model, the
record layer and the summary line, each breaking one rule, must each make a
test fail.

Every mutant is applied in turn to a scratch copy of the source tree
(build/mutants/tree-N, a few of them side by side), built incrementally
there, optimised but with the index checks of the arrays on (so that an
index outside an array stops the test that makes it), and run with ctest. The
check prints, per mutant, "killed" with the tests that failed, or
"SURVIVED"; a mutant marked equivalent cannot change any result, and the
reason is printed instead. The exit status is 1 when a mutant that is not
equivalent survives, or when a mutant no longer matches its file.

    tests/mutants/mutants.py            every mutant
    tests/mutants/mutants.py 3 17       mutants 3 and 17 only
"""

import fcntl
import os
import pathlib
import re
import shutil
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass

ROOT = pathlib.Path(__file__).resolve().parents[2]
WORK = ROOT / "build" / "mutants"
CPUS = os.cpu_count() or 2
WORKERS = max(1, min(4, CPUS // 4))  # scratch trees checked side by side
JOBS = str(max(2, CPUS // WORKERS))  # build and test jobs of each


@dataclass
class Mutant:
    file: str       # relative to the repository
    line: str       # the exact text, found once in the file
    changed: str    # what it becomes
    rule: str       # the rule the change breaks
    equivalent: str = ""  # why no result can change, for an equivalent mutant


M = Mutant
MUTANTS = [
    # --- the equilibrium placement
    M("src/storm/placement.cc", "constexpr float kTolerance = 0.01f;",
      "constexpr float kTolerance = 0.1f;",
      "the placement stops once the shift changes by at most 0.01 ft"),
    M("src/storm/placement.cc", "if (S3 == 0.0) {", "if (false) {",
      "no contour in any zone: the shift stays as it was"),
    M("src/storm/placement.cc", "for (int IIT = 1; IIT <= 10; ++IIT) {",
      "for (int IIT = 1; IIT <= 11; ++IIT) {",
      "at most ten iterations"),
    M("src/storm/placement.cc", "if (g.XA(I) > XSTEP) break;", "if (g.XA(I) >= XSTEP) break;",
      "a contour exactly at the shifted step is taken into the deposit"),
    M("src/storm/placement.cc", "return !(ZZ < 0.0);", "return !(ZZ <= 0.0);",
      "ZZ = 0 does not stop the landward-limit search"),
    M("src/storm/placement.cc", "if (ILAND == JOLD && std::fabs(OLDB - BB) <= kTolerance) {",
      "if (std::fabs(OLDB - BB) <= kTolerance) {",
      "converged only when the landward limit stops changing too"),
    M("src/storm/placement.cc", "const double BSTAR = ((((XSTAR + BB) - XSTR) + XOFF) * shape.RFAC) + XSTR;",
      "const double BSTAR = (((XSTAR + BB) - XSTR) + XOFF) + XSTR;",
      "the face line passes through contour ISTAR moved the fraction RFAC of the way"),
    M("src/storm/placement.cc", "const double XOFF = (g.DPTC(ISTAR) - HSTAR) / XMD;",
      "const double XOFF = (HSTAR - g.DPTC(ISTAR)) / XMD;",
      "the offset of contour ISTAR's equilibrium from the depth HSTAR"),
    M("src/storm/placement.cc", "const double XSTEP = XBRK + BB;", "const double XSTEP = XBRK;",
      "the step beyond the breaking depth is shifted with the profile"),
    M("src/storm/placement.cc", "S1 = S1 + XBRK * slice(I);", "S1 = S1 + XSTEP * slice(I);",
      "beyond the breaking depth the unshifted equilibrium is XBRK"),
    M("src/storm/placement.cc", "S4 = S4 + XSTAR * slice(I);", ";",
      "the beach face's equilibrium starts XSTAR from the Dean curve's origin"),
    M("src/storm/placement.cc", "    ISEA = IB;\n", "    ;\n",
      "ISEA is IB when the deposit takes no contour"),
    M("src/storm/placement.cc",
      "const int first_dean = conserving ? std::max(ISTAR + 1, ILAND) : ISTAR + 1;",
      "const int first_dean = std::max(ISTAR + 1, ILAND);",
      "the legacy Dean-curve sums start below ISTAR whatever ILAND is"),
    M("src/storm/placement.cc", "ILAND_out = conserving ? JOLD : ILAND;", "ILAND_out = JOLD;",
      "an unconverged legacy placement ends with its last landward limit"),
    M("src/storm/placement.cc",
      "const double HLINE = conserving ? static_cast<double>(g.DPTC(ISTAR)) : HSTAR;",
      "const double HLINE = static_cast<double>(g.DPTC(ISTAR));",
      "the legacy face line is drawn through BSTAR at the depth HSTAR"),
    M("src/storm/placement.cc", "constexpr float kTwoThirds = 0.667f;",
      "constexpr float kTwoThirds = 0.6666667f;",
      "HSTAR takes two thirds as 0.667"),
    M("src/storm/placement.cc", "constexpr float kBreakingRatio = 1.25f;",
      "constexpr float kBreakingRatio = 1.2f;",
      "the breaking depth is 1.25 times the breaking wave height"),
    M("src/storm/placement.cc", "const float X = static_cast<float>(-static_cast<double>(DT) * K);",
      "const double X = -static_cast<double>(DT) * K;",
      "RFAC's exponential is taken in single precision"),
    # --- the storm steps
    M("src/storm/time_stepping.cc", "if (d <= DMIN) {", "if (d < DMIN) {",
      "of contours equally near the breaking depth the deeper is IB"),
    M("src/storm/time_stepping.cc", "constexpr float kFarthest = 100.0f;",
      "constexpr float kFarthest = 20.0f;",
      "IB is the nearest contour within 100 ft of the breaking depth"),
    M("src/storm/time_stepping.cc",
      "if (std::fabs(shape.HSTAR - g.DPTC(I)) <= 0.5 * g.DHA(I)) ISTAR = I;",
      "if (std::fabs(shape.HSTAR - g.DPTC(I)) < 0.5 * g.DHA(I)) ISTAR = I;",
      "a slice whose boundary falls on HSTAR holds it"),
    M("src/storm/time_stepping.cc", "while (IB < g.NELM && from_HB(IB + 1) <= from_HB(IB)) ++IB;",
      "while (IB < g.NELM && from_HB(IB + 1) < from_HB(IB)) ++IB;",
      "the search: of contours equally near the breaking depth the deeper is IB"),
    M("src/storm/time_stepping.cc", "if (!(from_HB(IB) <= kFarthest)) IB = 1;", ";",
      "the search: IB is 1 when no contour lies within 100 ft of the breaking depth"),
    M("src/storm/time_stepping.cc", "while (ISTAR < g.NELM && holds_HSTAR(ISTAR + 1)) ++ISTAR;", ";",
      "the search: of the slices that hold HSTAR the deepest gives ISTAR"),
    M("src/storm/time_stepping.cc", "if (!(g.HA(I) == g.HA(I - 1) + 1.0f && g.DHA(I) == 1.0f)) return false;",
      "if (!(g.HA(I) == g.HA(I - 1) + 1.0f)) return false;",
      "only a grid of one-foot slices is searched; any other is scanned"),
    M("src/storm/time_stepping.cc", "g.DHA(1) = 1.0f;", "g.DHA(1) = 2.0f;",
      "the first slice is one foot thick"),
    M("src/storm/time_stepping.cc", "const int face_end = std::min({ISTAR, IB, ISEA});",
      "const int face_end = std::min({ISTAR - 1, IB, ISEA});",
      "contour ISTAR moves towards the beach face, not the Dean curve"),
    M("src/storm/time_stepping.cc", "const double beyond = shape.XBRK + BB;",
      "const double beyond = shape.XBRK;",
      "beyond the breaking depth the equilibrium is the shifted step"),
    M("src/storm/time_stepping.cc", "g.XA(I) = static_cast<float>(g.XA(I) - RFAC * d);",
      "g.XA(I) = static_cast<float>(g.XA(I) - d);",
      "a contour moves the fraction RFAC of the way to equilibrium"),
    M("src/storm/time_stepping.cc",
      "for (; tries > 0 && g.NCON(ITOP) == 2 && g.XLAND(ITOP) > g.XA(ITOP); --tries) ++ITOP;",
      "for (; tries > 0 && g.NCON(ITOP) == 2 && g.XLAND(ITOP) >= g.XA(ITOP); --tries) ++ITOP;",
      "a dune contour retires only once strictly landward of its landward face"),
    # --- the erosion factor
    M("src/storm/erosion_factor.cc", "g.DIST(I) = static_cast<float>(moved < to_face ? to_face : moved);",
      "g.DIST(I) = static_cast<float>(moved);",
      "a contour never counts as moved beyond the dune's landward face"),
    M("src/storm/erosion_factor.cc", "for (int I = 1; I <= g.NELM && !(g.DIST(I) > 0.0f); ++I) area += g.DIST(I);",
      "for (int I = 1; I <= g.NELM && g.DIST(I) < 0.0f; ++I) area += g.DIST(I);",
      "a contour that did not move belongs to the leading run"),
    M("src/storm/erosion_factor.cc", "if (I <= g.NDUNE && XNEW <= g.XLAND(I)) {",
      "if (I <= g.NDUNE && XNEW < g.XLAND(I)) {",
      "a dune contour carried exactly onto its landward face is stopped there"),
    M("src/storm/erosion_factor.cc", "      ILAST = I;\n", "      ;\n",
      "ITOP becomes the last contour stopped on its landward face"),
    M("src/storm/erosion_factor.cc", "    efact = EF;\n", "    ;\n",
      "efact is the factor of the last contour treated"),
    M("src/storm/erosion_factor.cc", "    c.IEND = I;\n", "    ;\n",
      "IEND is the last contour treated"),
    M("src/storm/erosion_factor.cc",
      "const double XNEW = g.XA(I) + (static_cast<double>(EF) - 1.0) * g.DIST(I);",
      "const double XNEW = g.XA(I) + static_cast<double>(EF) * g.DIST(I);",
      "the factor multiplies the erosion, not adds to it"),
    # --- scarp, balance, relaxation
    M("src/storm/scarp_balance.cc", "if (g.XA(I) <= XMIN && g.DIST(I) != 0.0f) {",
      "if (g.XA(I) < XMIN && g.DIST(I) != 0.0f) {",
      "of equally landward contours the deeper is the scarp foot"),
    M("src/storm/scarp_balance.cc", "if (g.XA(I) <= XMIN && g.DIST(I) != 0.0f) {",
      "if (g.XA(I) <= XMIN) {",
      "a contour that did not move is no scarp foot"),
    M("src/storm/scarp_balance.cc", "if (g.XA(I) >= XL) g.XA(I) = static_cast<float>(XL);",
      "if (g.XA(I) > XL) g.XA(I) = static_cast<float>(XL);",
      "a contour exactly on the trimming line is set onto it",
      equivalent="XA(I) equals XL there, and XL rounded to single precision is XA(I)"),
    M("src/storm/scarp_balance.cc", "const double XL = g.XA(KSCARP) - (static_cast<double>(g.HA(KSCARP)) - g.HA(I)) * R;",
      "const double XL = g.XA(KSCARP) - (static_cast<double>(g.HA(KSCARP)) - g.HA(I));",
      "the trimming line rises at the beach-face slope"),
    M("src/storm/scarp_balance.cc", "      c.IMSL = I + 1;\n", "      c.IMSL = I;\n",
      "IMSL is the first contour at or below the datum"),
    M("src/storm/scarp_balance.cc", "const int NFIRST = above_datum ? c.IMSL : 2;",
      "const int NFIRST = above_datum ? c.IMSL : 1;",
      "a profile wholly below the datum relaxes from its second contour"),
    M("src/storm/scarp_balance.cc", "b.RATIO24 = b.AREA4 != 0.0 ? -(b.AREA2 / b.AREA4) : 0.0;",
      "b.RATIO24 = b.AREA4 != 0.0 ? -(b.AREA2 / b.AREA4) : 1.0;",
      "no accretion: the balance ratio is 0"),
    M("src/storm/scarp_balance.cc", "if (g.DIST(I) >= 0.0f) area += g.DIST(I);",
      "if (g.DIST(I) > 0.0f) area += g.DIST(I);",
      "the accretion area sums the contours that did not erode",
      equivalent="a displacement of zero adds nothing to the sum"),
    M("src/storm/scarp_balance.h", "constexpr int NPASS = 20;", "constexpr int NPASS = 19;",
      "twenty passes of the slope relaxation"),
    M("src/storm/scarp_balance.h", "constexpr float SLPMAX = 0.0625f;",
      "constexpr float SLPMAX = 0.0666f;",
      "the submerged slope is at most 1 on 16"),
    M("src/storm/slope_relaxation.h", "    if (!pushed) return;\n", "    if (pass >= 3) return;\n",
      "the passes stop only at one that pushes no pair"),
    M("src/storm/slope_relaxation.h", "constexpr float kOvershoot = 1.1f;",
      "constexpr float kOvershoot = 1.0f;",
      "a steep pair is pushed a tenth past the limit"),
    M("src/storm/slope_relaxation.h", "if (E > 0.0) continue;", "if (E >= 0.0) continue;",
      "a pair exactly at the limit is treated",
      equivalent="its shift is 0: neither contour moves"),
    # --- the eroded volume
    M("src/storm/volume.cc", "if (static_cast<double>(g.XA(ILIM)) - g.XLAND(ILIM) < kBehindFace) ++ILIM;",
      "if (static_cast<double>(g.XA(ILIM)) - g.XLAND(ILIM) <= kBehindFace) ++ILIM;",
      "the top contour moves down only when more than 10 ft behind its face"),
    M("src/storm/volume.cc", "if (I <= g.NDUNE && g.XLAND(I) >= g.XA(I)) ILIM = I;",
      "if (I <= g.NDUNE && g.XLAND(I) > g.XA(I)) ILIM = I;",
      "a dune contour on its landward face is cut through"),
    M("src/storm/volume.cc", "if (g.HA(I) > 0.0f || T < 0.0) break;",
      "if (g.HA(I) > 0.0f || T <= 0.0) break;",
      "a contour that did not move does not end the recession sum"),
    M("src/storm/volume.cc", "VOL += static_cast<double>(g.XPRE(I)) - g.XLAND(I);",
      "VOL += static_cast<double>(g.XPRE(I)) - g.XA(I);",
      "above the top contour the whole width of the dune is lost"),
    M("src/storm/volume.cc", "constexpr float kCubicYardsPerCubicFoot = 0.037037037f;",
      "constexpr double kCubicYardsPerCubicFoot = 1.0 / 27.0;",
      "cubic yards are cubic feet times the single-precision 0.037037037"),
    # --- profile preparation
    M("src/profile/conditioning.cc", "    leave_tail(low);\n", "    leave_tail(top);\n",
      "an entry leaves the shared deep value once a segment reaches below it"),
    M("src/storm/placement.cc",
      "std::isfinite(BSTAR) && std::isfinite(last_BSTAR) && BSTAR >= last_BSTAR;",
      "std::isfinite(BSTAR) && std::isfinite(last_BSTAR);",
      "the landward-limit search goes on from the last limit only when BSTAR has not fallen"),
    M("src/profile/conditioning.cc", "constexpr float kCrestAllowance = 0.2f;",
      "constexpr float kCrestAllowance = 0.25f;",
      "a crest of 9.8 ft is lifted to the 10 ft contour, 9.75 ft is not"),
    M("src/profile/conditioning.cc", "if (p.HIN(I) > p.HIN(IMAX)) IMAX = I;",
      "if (p.HIN(I) >= p.HIN(IMAX)) IMAX = I;",
      "of equal highest points the first is the crest"),
    M("src/profile/conditioning.cc", "  int IMINS = 1;\n", "  int IMINS = IMAX;\n",
      "the seaward low's first candidate is point 1, not the crest"),
    M("src/profile/conditioning.cc", "constexpr float kInitialCut = -20.0f;",
      "constexpr float kInitialCut = -21.0f;",
      "the initial smoothed profile stops below -20 ft"),
    M("src/profile/conditioning.cc", "      if (g.HA(K) > HL) {\n", "      if (g.HA(K) >= HL) {\n",
      "an entry at a segment's lower end gains the whole segment",
      equivalent="at the lower end the fraction (HU - HA) / DH is exactly 1"),
    M("src/profile/conditioning.cc", "  g.XLAND(g.NDUNE) = -1000.0f;\n", "  ;\n",
      "the lowest landward contour has no landward face"),
    M("src/profile/conditioning.cc", "if (count > WorkingGrid::kContours) {",
      "if (count >= WorkingGrid::kContours) {",
      "a face of exactly as many contours as the grid holds is conditioned"),
    M("src/profile/conditioning.cc", "const double t = std::trunc(elevation);",
      "const double t = std::floor(elevation);",
      "elevations truncate toward zero"),
    M("src/profile/dean_fit.cc", "constexpr float kTwoThirds = 0.6666667f;",
      "constexpr float kTwoThirds = 0.667f;",
      "the fit holds the exponent at the single-precision 2/3"),
    M("src/profile/dean_fit.cc", "if (g.HA(I) < 0.0f) continue;  // above the datum",
      "if (g.HA(I) <= 0.0f) continue;  // above the datum",
      "the shoreline is the first contour at or below the datum"),
    M("src/records/parameters.cc", "if (p.ITAB(J) <= IRNG && IRNG < p.ITAB(J + 1)) return J;",
      "if (p.ITAB(J) <= IRNG && IRNG <= p.ITAB(J + 1)) return J;",
      "a group's upper bound belongs to the next group"),
    M("src/profile/storm_setup.cc",
      "const int IHYDRO = JGRP >= 1 && par.SMAX(JGRP) == 0.0f ? JGRP - 1 : JGRP;",
      "const int IHYDRO = JGRP;",
      "a group without a positive ordinate takes the previous group's shape"),
    M("src/profile/storm_setup.cc", "if (P > s.WTL) s.WTL = P;", "if (P < s.WTL) s.WTL = P;",
      "WTL is the peak storm tide"),
    M("src/profile/storm_setup.cc",
      "s.IRNG >= 1 && s.IRNG <= StormParameters::kRanges ? par.SURGE(s.IRNG) : 0.0;",
      "s.IRNG >= 1 && s.IRNG < StormParameters::kRanges ? par.SURGE(s.IRNG) : 0.0;",
      "range 693 has its SURGE value"),
    M("src/profile/conditioning.cc", "const double DH = std::fabs(H1 - H2);",
      "const double DH = H1 - H2;",
      "a segment's height is the difference of its ends, whichever way it slopes"),
    M("src/profile/conditioning.cc", "const double HL = H2 < H1 ? H2 : H1;",
      "const double HL = H1;",
      "an entry below a segment's lower end gains the whole segment"),
    M("src/profile/conditioning.cc", "const double DEL1 = (HU - g.HA(K)) / DH;",
      "const double DEL1 = (g.HA(K) - HL) / DH;",
      "an entry gains the part of the segment that lies above it"),
    M("src/profile/conditioning.cc", "    NEL2 = 1;\n", "    NEL2 = 2;\n",
      "the landward sweep reaches the lowest landward entry"),
    M("src/profile/conditioning.cc", "g.XINIT(g.NDUNE) = static_cast<float>(XCREST);",
      "g.XINIT(g.NDUNE) = static_cast<float>(XCREST - g.XA(g.NDUNE));",
      "the crest entry of the initial profile stands at the crest itself"),
    M("src/profile/conditioning.cc", "if (g.HINIT(I) < kInitialCut) {", "if (g.HINIT(I) <= kInitialCut) {",
      "the initial profile keeps its -20 ft entry"),
    M("src/profile/dean_fit.cc", "XS = g.XA(I);  // the shoreline: contributes no point",
      "XS = g.XA(I) - 1.0f;  // the shoreline: contributes no point",
      "the fit measures distances from the shoreline contour"),
    M("src/profile/storm_setup.cc", "for (int I = 1; I <= g.NELM; ++I) g.XSAVE(I) = g.XA(I);",
      "for (int I = 1; I < g.NELM; ++I) g.XSAVE(I) = g.XA(I);",
      "every contour's pre-storm position is saved"),
    M("src/storm/volume.cc", "for (int I = 1; I <= ITOP - 1; ++I) {", "for (int I = 2; I <= ITOP - 1; ++I) {",
      "the dune width lost counts from the top contour"),
    # --- the breaking depth, the storm tide, the scenarios
    M("src/storm/time_stepping.cc", "if (!(from_HB(IB) <= kFarthest)) IB = 1;",
      "if (!(from_HB(IB) < kFarthest)) IB = 1;",
      "a contour 100 ft from the breaking depth is still the nearest"),
    M("src/profile/storm_setup.cc", "  s.WTL = 0.0;", "  s.WTL = -1000.0;",
      "the peak storm tide is never below the datum, whatever the offset"),
    M("src/driver/scenario.cc", "      *coefficient(p, s.name) = s.value;", "      (void)coefficient(p, s.name);",
      "a setting replaces the file's coefficient"),
    # --- the flags
    M("src/results/profile_figures.cc", "flags.overtopped = series.WTL > f.crest_ft;",
      "flags.overtopped = series.WTL > std::floor(f.crest_ft);",
      "a profile is overtopped above its highest surveyed point, not its top contour"),
    M("src/results/profile_figures.cc", "f.limit.found && f.limit.x_ft - f.survey_start_ft <= kSurveyEndMargin;",
      "f.limit.found && std::abs(f.limit.x_ft - f.survey_start_ft) <= kSurveyEndMargin;",
      "an erosion limit landward of the survey's start reaches its end too"),
    # --- the map
    M("src/extras/map_file.cc", "sites_->units_per_foot = 0.3048 / projection_.metres_per_unit();",
      "sites_->units_per_foot = 0.3048;",
      "a profile's feet are measured in the unit of the monuments' system"),
    M("src/results/flags.cc", "for (std::size_t i = 0; i < kFlagCount; ++i) of[i] += kFlagKinds[i].carried(f);",
      "for (std::size_t i = 0; i < kFlagCount; ++i) of[i] = kFlagKinds[i].carried(f);",
      "each flag counts every profile that carries it"),
    # --- the tables' numbers
    M("src/results/numbers.cc", '  if (shown == 0.0f) shown = 0.0f;  // no "-0"', "",
      "no table writes a negative zero"),
    # --- the messages
    M("src/records/diagnostics.h", "  int shown = 3;  // how many are shown per file before the rest are counted",
      "  int shown = 4;", "a kind of warning is shown three times per file, then counted"),
    M("src/driver/batch.cc", '(n == 1 ? " warning" : " warnings")', '(n == 0 ? " warning" : " warnings")',
      "one warning is counted in the singular"),
    # --- the summary line of a county
    M("src/driver/batch.cc", 'std::snprintf(volume, sizeof volume, "%.2f", o.total_volume);',
      'std::snprintf(volume, sizeof volume, "%.3f", o.total_volume);',
      "the summary's total volume has two decimals, as the report prints it"),
    # --- the records
    M("src/records/erosion_factors.cc", "if (C < '0' || C > '9') break;",
      "if (C < '0' || C > '8') break;",
      "a 9 is a digit of a range number"),
    M("src/records/erosion_factors.cc", "for (int J = 1; J <= std::max(t.NEFACT, 0); ++J) {",
      "for (int J = 1; J < std::max(t.NEFACT, 0); ++J) {",
      "every row of the factor table is read"),
    M("src/records/record_file.cc", "if (length > 0 && buffer_[length - 1] == '\\n') --length;", ";",
      "the line feed is not part of the line"),
    M("src/records/erosion_factors.cc", "if (EFKEY(J) == E) EF = EFVAL(J);",
      "if (EFKEY(J) == E) return EFVAL(J);",
      "the factor is the last row whose key equals the elevation"),
    M("src/records/erosion_factors.cc", "for (std::size_t P = 3; P <= 5 && P <= NAME.size(); ++P) {",
      "for (std::size_t P = 3; P <= 4 && P <= NAME.size(); ++P) {",
      "a range number has up to three digits"),
    M("src/records/erosion_factors.cc", 'const Format kRow("(F10.0,F10.2)");',
      'const Format kRow("(F10.0,F10.3)");',
      "a factor written without a point has two implied decimals"),
    M("src/records/erosion_factors.cc", "if (t.NEFACT > ErosionFactorTable::kRows) {",
      "if (t.NEFACT >= ErosionFactorTable::kRows) {",
      "a table of exactly 999 rows is read"),
    M("src/records/parameters.cc", "if (value > most) {", "if (value >= most) {",
      "a count equal to a table's capacity is accepted"),
    M("src/records/parameters.cc",
      '    if (p.XMD == 0.0f) report.reject(name, "the beach-face slope XMD must not be 0");\n',
      "    ;\n",
      "a beach-face slope of 0 is rejected"),
    M("src/records/parameters.cc", "if (p.HYD(J)(I) > peak) peak = p.HYD(J)(I);",
      "if (p.HYD(J)(I) >= peak) peak = p.HYD(J)(I);",
      "SMAX is the largest ordinate",
      equivalent="an equal ordinate sets SMAX to the value it already holds"),
    M("src/records/survey.cc", 'constexpr Layout<"(A8,A8,I2,2F12.3,F7.2)"> kHeader1;',
      'constexpr Layout<"(A8,A8,I2,2F12.2,F7.2)"> kHeader1;',
      "the header's coordinates have three decimals"),
    M("src/records/survey.cc", "out.write(kHeader2, h.text3, h.text4, h.text5, N, 0, N, 0);",
      "out.write(kHeader2, h.text3, h.text4, h.text5, N, 0, 0, 0);",
      "a written profile header holds the counts N, 0, N, 0"),
    M("src/records/format.cc", "up = !rest_zero || (last % 2 == 1);", "up = true;",
      "a dropped part of exactly one half rounds to an even digit"),
    M("src/records/field_edit.h", "const bool lead_zero = int_digits == 0 && length < width;",
      "const bool lead_zero = int_digits == 0;",
      "the zero before the point is written only where there is room"),
    M("src/records/format.cc", "exponent -= point ? fraction : decimals;",
      "exponent -= fraction;",
      "a real field without a point has d implied decimals"),
    M("src/records/format.cc", "if (exponent >= -1 && exponent < kDigits) {",
      "if (exponent >= 0 && exponent < kDigits) {",
      "list-directed values from 0.1 are written in fixed notation"),
    M("src/records/field_edit.h", "if (value.size() >= static_cast<std::size_t>(width)) {",
      "if (value.size() > static_cast<std::size_t>(width)) {",
      "a text as long as its field fills it",
      equivalent="both branches then write the text itself"),
    M("src/records/record_file.cc", "if (length > 0 && buffer_[length - 1] == '\\r') --length;", ";",
      "a carriage return before the line feed is not part of the line"),
    M("src/records/record_file.cc", "if (start >= line.size()) return {};", ";",
      "the columns past a short line's end read as blanks"),
]


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def sources():
    """The repository's files as git lists them, tracked or new."""
    out = run(["git", "-C", str(ROOT), "ls-files", "--cached", "--others", "--exclude-standard"])
    return [p for p in out.stdout.splitlines() if (ROOT / p).is_file()]


class Scratch:
    """One scratch copy of the tree and its Debug build."""

    def __init__(self, n, files):
        self.tree = WORK / f"tree-{n}"
        self.build_dir = WORK / f"build-{n}"
        self.refresh(files)

    def refresh(self, files):
        """Copies in the files that differ, so that the build recompiles only
        what changed, and removes the files the repository no longer has."""
        wanted = set(files)
        if self.tree.is_dir():
            for path in self.tree.rglob("*"):
                if path.is_file() and str(path.relative_to(self.tree)) not in wanted:
                    path.unlink()
        for rel in sorted(wanted):
            src, dst = ROOT / rel, self.tree / rel
            data = src.read_bytes()
            if dst.is_file() and dst.read_bytes() == data:
                continue
            dst.parent.mkdir(parents=True, exist_ok=True)
            dst.write_bytes(data)

    def configure(self):
        # Optimised, but without NDEBUG: the index checks of the arrays stay on.
        r = run(["cmake", "-S", str(self.tree), "-B", str(self.build_dir),
                 "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_FLAGS_RELEASE=-O1"])
        return r.returncode == 0, r.stdout

    def build(self):
        # Everything the tests use: the program, the test binary, the bindings.
        r = run(["cmake", "--build", str(self.build_dir), "-j", JOBS])
        return r.returncode == 0, r.stdout

    def failing_tests(self):
        """The tests that fail, or None when every test passes."""
        r = run(["ctest", "--test-dir", str(self.build_dir), "-j", JOBS, "--timeout", "120"])
        if r.returncode == 0:
            return None
        failed = re.findall(r"^\s*\d+ - (\S+) \(", r.stdout, re.M)
        return failed or ["(ctest failed: " + r.stdout.strip().splitlines()[-1] + ")"]

    def check(self, n, broken):
        """Mutant n on this tree: its verdict as (kind, text)."""
        m = MUTANTS[n - 1]
        path = self.tree / m.file
        original = path.read_text()
        if original.count(m.line) != 1:
            return "stale", "STALE: the line is not found once in the file"
        path.write_text(original.replace(m.line, m.changed))
        try:
            ok, _ = self.build()
            failed = [t for t in self.failing_tests() or [] if t not in broken] if ok else None
        finally:
            path.write_text(original)
        if not ok:
            return "stale", "STALE: the changed line does not build"
        if failed:
            more = f" and {len(failed) - 1} more" if len(failed) > 1 else ""
            return "killed", f"killed by {failed[0]}{more}"
        if m.equivalent:
            return "equivalent", "equivalent: " + m.equivalent
        return "survived", "SURVIVED"


def main(argv):
    chosen = [int(a) for a in argv] or list(range(1, len(MUTANTS) + 1))
    WORK.mkdir(parents=True, exist_ok=True)
    lock = open(WORK / "lock", "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        print("mutants: another check is running in " + str(WORK))
        return 1
    files = sources()
    scratches = [Scratch(i + 1, files) for i in range(min(WORKERS, len(chosen)))]
    with ThreadPoolExecutor(len(scratches)) as pool:
        ready = list(pool.map(lambda s: s.configure()[0] and s.build()[0], scratches))
    if not all(ready):
        print(scratches[0].configure()[1] + scratches[0].build()[1])
        print("mutants: the unchanged tree does not build")
        return 1
    # A test that already fails on the unchanged tree kills nothing.
    broken = set(scratches[0].failing_tests() or [])
    if broken:
        print("mutants: failing on the unchanged tree, left out: " + ", ".join(sorted(broken)))

    start = time.time()
    verdicts = {}
    shown = [0]
    printing = threading.Lock()

    def work(scratch, numbers):
        for n in numbers:
            verdicts[n] = scratch.check(n, broken)
            with printing:  # in the list's order, as far as it has come
                while shown[0] < len(chosen) and chosen[shown[0]] in verdicts:
                    k = chosen[shown[0]]
                    print(f"{k:3d} {MUTANTS[k - 1].file}: {MUTANTS[k - 1].rule}\n"
                          f"      {verdicts[k][1]}", flush=True)
                    shown[0] += 1

    with ThreadPoolExecutor(len(scratches)) as pool:
        for i, scratch in enumerate(scratches):
            pool.submit(work, scratch, chosen[i::len(scratches)])
    for scratch in scratches:
        scratch.build()  # the objects of the unchanged tree again
    count = {k: sum(1 for v in verdicts.values() if v[0] == k)
             for k in ("killed", "equivalent", "survived", "stale")}
    print(f"{len(chosen)} mutants: {count['killed']} killed, {count['equivalent']} equivalent, "
          f"{count['survived']} survived" + (f", {count['stale']} stale" if count["stale"] else "")
          + f" ({time.time() - start:.0f} s)")
    return 1 if count["survived"] or count["stale"] or len(verdicts) != len(chosen) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
