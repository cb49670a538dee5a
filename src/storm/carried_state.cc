/*
 * Takes from a modelled profile what it wrote and what it read of the carried state, tests those
 * reads against another state, and replays the writes there. The order is take_left, stands_on,
 * then pass_on, which checks nothing itself and relies on stands_on having returned true.
 */
#include "storm/carried_state.h"

#include <bit>
#include <cstdint>

namespace dune {
namespace {

// Unlike ==, tells 0.0f from -0.0f and matches a NaN with an identical NaN.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool reads(const IndexUse& i, int held) { return i.use != CarriedUse::Read || i.read == held; }

// A Read index is copied too: stands_on has matched the value read, and any later change must
// carry over.
void follow(const IndexUse& i, int left, int& held) {
  if (i.use != CarriedUse::Kept) held = left;
}

}  // namespace

void take_left(const WorkingGrid& g, const CarriedIndices& c, float efact, CarriedLeft& left) {
  left.ISTAR = c.ISTAR;
  left.ISEA = c.ISEA;
  left.IEND = c.IEND;
  left.IMSL = c.IMSL;
  left.efact = efact;
  const CarriedRecord& r = c.record;
  CarriedRecord& to = left.record;
  // Its uses whole; of the grid entries it read, only those.
  static_cast<CarriedUses&>(to) = r;
  for (int I = r.grid.FROM; I <= r.grid.TO; ++I) to.DHA_read(I) = r.DHA_read(I);
  // A reused left keeps older values beyond these counts.
  for (int I = 1; I <= r.DHA_written; ++I) left.DHA(I) = g.DHA(I);
  for (int I = 1; I <= r.DPTC_written; ++I) left.DPTC(I) = g.DPTC(I);
}

bool stands_on(const CarriedLeft& left, const WorkingGrid& g, const CarriedIndices& c, float efact) {
  const CarriedRecord& r = left.record;
  if (!reads(r.ISTAR, c.ISTAR) || !reads(r.ISEA, c.ISEA) || !reads(r.IEND, c.IEND) ||
      !reads(r.IMSL, c.IMSL)) {
    return false;
  }
  if (r.efact == CarriedUse::Read && !same_bits(r.efact_read, efact)) return false;
  for (int I = r.grid.FROM; I <= r.grid.TO; ++I) {
    if (!same_bits(r.DHA_read(I), g.DHA(I))) return false;
  }
  // DPTC is compared at TO alone; an empty range must short-circuit before TO is used as an index.
  return r.grid.FROM > r.grid.TO || same_bits(r.grid.DPTC, g.DPTC(r.grid.TO));
}

void pass_on(const CarriedLeft& left, WorkingGrid& g, CarriedIndices& c, float& efact) {
  const CarriedRecord& r = left.record;
  follow(r.ISTAR, left.ISTAR, c.ISTAR);
  follow(r.ISEA, left.ISEA, c.ISEA);
  follow(r.IEND, left.IEND, c.IEND);
  follow(r.IMSL, left.IMSL, c.IMSL);
  if (r.efact == CarriedUse::Set) efact = left.efact;
  for (int I = 1; I <= r.DHA_written; ++I) g.DHA(I) = left.DHA(I);
  for (int I = 1; I <= r.DPTC_written; ++I) g.DPTC(I) = left.DPTC(I);
}

}  // namespace dune
