/*
 * Fills one profile's records in two steps: first what is known before the model, then the storm's
 * results, with `stage` moved on as each group of them is ready. The records point into the run's
 * state, so they must be used or copied before the next profile overwrites it.
 */
#include "driver/profile_model.h"

#include "profile/conditioning.h"
#include "profile/dean_fit.h"
#include "storm/erosion_factor.h"
#include "storm/placement.h"
#include "storm/scarp_balance.h"
#include "storm/time_stepping.h"
#include "storm/volume.h"

namespace dune {

ProfileRecords records_before_model(RunState& s, const ProfileNotes& notes, double NPROF) {
  ProfileRecords r;
  r.survey = &s.survey;
  r.g = &s.grid;
  r.series = &s.series;
  r.notes = notes;
  r.NPROF = NPROF;
  r.stage = RecordStage::Survey;
  return r;
}

void model_storm(RunState& s, ProfileRecords& r, const ModelContext& c) {
  WorkingGrid& g = s.grid;
  clear_grid(g);
  // When conditioning fails, the stage stays at Survey and the totals are untouched.
  if (!c.in.attempt([&] { condition_profile(g, s.survey, c.in.survey_name()); })) return;
  // A check does not run the model on what it could not read (a run
  // always can: it stops at an error).
  if (c.purpose == Purpose::Check && !c.in.model_inputs_read()) return;
  r.stage = RecordStage::Initial;
  // Must precede the equilibrium shape, which is computed from this A; without a fit, A stays as
  // it was.
  if (s.par.IAFIT == 1) s.A = fit_dean_A(g, g.NELM, s.par.A);
  set_up_storm(s.par, s.survey.header, g, s.series, c.options.scenario.storm_tide_offset);
  c.clock.lap(c.times.preparation);

  const EquilibriumShape shape = equilibrium_shape(s.A, s.par.XMD, s.par.K, s.par.DT, s.par.HBW);
  int ITOP = run_storm(g, s.series, shape, s.A, s.par.XMD, s.carried, c.options.placement);
  const ErosionFactorResult factor = apply_erosion_factor(g, s.factors, ITOP, s.carried, s.efact);
  r.balance = trim_and_balance(g, s.par.XMD, ITOP, factor.treated, factor.AREA1, s.carried);
  r.efact = s.efact;
  r.stage = RecordStage::Fort2;
  r.VOLE = eroded_volume(g, ITOP);
  // Adds up across profiles, so modelling one twice would count its volume twice.
  s.totals.TOTVOL += r.VOLE;
  r.A = s.A;
  r.ITOP = ITOP;
  r.stage = RecordStage::Results;
  c.clock.lap(c.times.storm);
}

}  // namespace dune
