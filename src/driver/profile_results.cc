/*
 * Turns each profile into warnings, flag counts and calls on the extra writers. A profile comes in
 * by one of two ways: profile() works its figures out here, while taken() is given figures already
 * made. Both count the flags before warning about them, and both hand the writers their result
 * through give_to_extras(). county() and finish() belong after the last profile, since they sum up
 * what the profiles left behind.
 */
#include "driver/profile_results.h"

#include <utility>

namespace dune {

ProfileResults::ProfileResults(Diagnostics& diagnostics, const CountySource& source, const RunOptions& options,
                               const StormParameters& parameters, ResultWriters extra)
    : warnings_(diagnostics, source),
      diagnostics_(diagnostics),
      source_(source),
      options_(options),
      parameters_(parameters),
      extra_(std::move(extra)) {}

void ProfileResults::profile(const ProfileRecords& r) {
  const ProfileFigures figures = profile_figures(*r.survey, *r.g, *r.series, r.VOLE, r.ITOP);
  flag_counts_.add(figures.flags);
  warnings_.flags(*r.survey, r.notes, figures);
  give_to_extras(r, figures);
}

void ProfileResults::taken(const ApartProfile& p, const ProfileRecords* behind) {
  // profile() makes no such check, so a profile coming in that way needs its own call of volume().
  warnings_.volume(p.survey, p.notes, p.VOLE);
  flag_counts_.add(p.figures.flags);
  warnings_.flags(p.survey, p.notes, p.figures);
  if (behind != nullptr) give_to_extras(*behind, p.figures);
}

void ProfileResults::give_to_extras(const ProfileRecords& r, const ProfileFigures& figures) {
  for (auto& w : extra_) {
    w->profile(ProfileResult{*r.survey, *r.g, *r.series, r.balance, r.A, r.VOLE, r.ITOP, parameters_, figures,
                             options_.placement});
  }
}

void ProfileResults::expect_growth(double factor) {
  for (auto& w : extra_) w->expect_growth(factor);
}

void ProfileResults::county(double NPROF, double TOTVOL) {
  warnings_.county(NPROF, TOTVOL);
  warnings_.scenario(options_.scenario, options_.placement);
}

void ProfileResults::finish(const RunTotals& totals, const ErosionFactorTable& factors) {
  finish_extras(extra_, RunResult{parameters_, totals, factors, options_.placement}, source_, options_,
                diagnostics_);
}

}  // namespace dune
