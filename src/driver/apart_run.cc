/*
 * Models a profile on the chunk's own state, edits its records into the chunk's texts and leaves
 * in the profile its sums, figures and carried state. An exception from the model goes no further
 * than `failed`, and such a profile gets no records or results here.
 */
#include "driver/apart_run.h"

#include <utility>

#include "driver/record_queue.h"
#include "reports/report.h"
#include "results/profile_figures.h"
#include "storm/carried_state.h"

namespace dune {

void ApartRun::model(ApartProfile& p, FixedFiles::Texts& texts) {
  RunState& s = *s_;
  take_profile_read(p.survey, s.survey);
  ProfileRecords r = records_before_model(s, p.notes, p.NPROF);
  p.failed = false;
  try {
    model_storm(s, r, context_);
  } catch (...) {
    p.failed = true;
  }
  p.stage = r.stage;
  if (!p.failed) {
    // The editor is kept between profiles and made anew only when `texts` is another object, told
    // by its address.
    if (edits_records_ && (files_ == nullptr || bound_ != &texts)) {
      files_ = std::make_unique<FixedFiles>(texts);
      bound_ = &texts;
    }
    for (RecordStage stage = RecordStage::Survey; edits_records_ && stage <= r.stage; stage = next_stage(stage)) {
      write_stage(*files_, stage, r, s.totals);  // the sums are the run's to take, in order
    }
    block_sums(s.grid, r.ITOP, p.sums);
    p.figures = profile_figures(s.survey, s.grid, s.series, r.VOLE, r.ITOP);
    take_left(s.grid, s.carried, s.efact, p.left);
    p.A = r.A;
    p.VOLE = r.VOLE;
    if (with_extras_) {
      if (!p.behind) p.behind = std::make_unique<ProfileCopy>();
      p.behind->take(r);
    }
  }
  // Running sizes, taken after a failure too: texts of 300 and then 200 characters give ends 300
  // and 500.
  for (std::size_t f = 0; f < FixedFiles::kFiles; ++f) p.ends[f] = texts[f].size();
  // Back to the chunk's profile, for the run to model it again if need be.
  std::swap(p.survey.fields_as_written, s.survey.fields_as_written);
}

}  // namespace dune
