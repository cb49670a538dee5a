// The model of chunks of a county's profiles on a core of its own, for a
// run in chunks (chunked_run.h): a state of its own, started from the
// run's as it stands before the first profile, each profile's records
// edited into texts of the chunk.
#pragma once

#include <memory>

#include "driver/chunked_run.h"
#include "driver/fixed_files.h"
#include "driver/profile_model.h"

namespace dune {

class ApartRun : public ApartModel {
 public:
  // `context`: the run's, whose model reads only what does not change while
  // the run goes on. `with_extras`: each profile's records copied too, for
  // the extras the run writes. `edits_records`: false where the run's files
  // drop them (a run in memory without its files), so that none is made.
  ApartRun(const ModelContext& context, const RunState& start, bool with_extras, bool edits_records)
      : context_(context),
        start_(start),
        s_(std::make_unique<RunState>(start)),
        with_extras_(with_extras),
        edits_records_(edits_records) {}

  // What a profile may read of the state before it writes it, as the run
  // starts; the tables never change.
  void start_chunk() override {
    s_->grid = start_.grid;
    s_->carried = start_.carried;
    s_->A = start_.A;
    s_->efact = start_.efact;
  }
  void model(ApartProfile& p, FixedFiles::Texts& texts) override;

 private:
  ModelContext context_;
  const RunState& start_;
  std::unique_ptr<RunState> s_;
  bool with_extras_;
  bool edits_records_;
  std::unique_ptr<FixedFiles> files_;  // editing into bound_
  const FixedFiles::Texts* bound_ = nullptr;
};

}  // namespace dune
