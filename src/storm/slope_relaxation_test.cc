/*
 * Relaxes random profiles twice, once with relax_slope and once with a plain loop that runs all
 * NPASS passes, and requires both results to agree bit for bit.
 */
#include "storm/slope_relaxation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "storm/scarp_balance.h"

namespace dune {
namespace {

// Passes stop once one pushes no pair; the contours must end as after
// every pass, each pair tested in turn.
TEST(SlopeRelaxationTest, StoppingAtAQuietPassChangesNoBit) {
  constexpr int kContours = 60;
  std::mt19937 random(5);
  // With contours one foot apart in height, SLPMAX asks for gaps above 1 / 0.0625 = 16 ft; this
  // range falls on both sides of that, reversed pairs included.
  std::uniform_real_distribution<float> gap(-4.0f, 40.0f);
  for (int n = 0; n < 100; ++n) {
    OneBased<float, kContours> XA, HA;
    for (int I = 1; I <= kContours; ++I) {
      XA(I) = I == 1 ? 100.0f : XA(I - 1) + gap(random);
      HA(I) = static_cast<float>(I) - 10.0f;
    }
    OneBased<float, kContours> every_pass = XA;
    for (int pass = 1; pass <= NPASS; ++pass) {
      for (int I = 2; I <= kContours; ++I) {
        const double E = (static_cast<double>(every_pass(I)) - every_pass(I - 1)) -
                         (static_cast<double>(HA(I)) - HA(I - 1)) * (1.0 / SLPMAX);
        if (E > 0.0) continue;
        // The float constants and their order match relax_slope; a double 1.1 could round
        // differently and fail the bit comparison.
        const double A = E * 1.1f * 0.5f;
        every_pass(I) = static_cast<float>(every_pass(I) - A);
        every_pass(I - 1) = static_cast<float>(every_pass(I - 1) + A);
      }
    }
    relax_slope(XA, HA, 2, kContours, NPASS, SLPMAX);
    for (int I = 1; I <= kContours; ++I) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(XA(I)), std::bit_cast<std::uint32_t>(every_pass(I)))
          << "profile " << n << ", contour " << I;
    }
  }
}

}  // namespace
}  // namespace dune
