#include "profile/storm_setup.h"

#include "records/erosion_factors.h"

namespace dune {

void set_up_storm(const StormParameters& par, const ProfileHeader& h, WorkingGrid& g,
                  StormSeries& s, float offset) {
  s.IRNG = range_number_of(h.RNG);
  s.NT = 0;
  s.WTL = 0.0;

  const int JGRP = range_group(par, s.IRNG);
  // A group without a positive ordinate takes the previous group's shape,
  // with its own number of steps.
  const int IHYDRO = JGRP >= 1 && par.SMAX(JGRP) == 0.0f ? JGRP - 1 : JGRP;
  if (IHYDRO >= 1) {
    s.NT = par.NH(JGRP);
    const double surge =
        s.IRNG >= 1 && s.IRNG <= StormParameters::kRanges ? par.SURGE(s.IRNG) : 0.0;
    const double SMULT = surge / par.SMAX(IHYDRO);
    for (int N = 1; N <= s.NT; ++N) {
      double P = SMULT * par.HYD(IHYDRO)(N);
      if (offset != 0.0f) P += offset;
      s.STIDE(N) = static_cast<float>(P);
      if (P > s.WTL) s.WTL = P;
    }
  }

  for (int I = 1; I <= g.NELM; ++I) g.XSAVE(I) = g.XA(I);
}

}  // namespace dune
