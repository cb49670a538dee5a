#include "driver/the_run.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "driver/county_in_memory.h"
#include "driver/apart_run.h"
#include "driver/chunked_run.h"
#include "driver/county_input.h"
#include "driver/fixed_files.h"
#include "driver/pipeline.h"
#include "driver/profile_model.h"
#include "driver/profile_results.h"
#include "driver/run_extras.h"
#include "driver/stop_signals.h"
#include "records/erosion_factors.h"
#include "records/parameters.h"
#include "records/survey.h"
#include "results/results.h"
#include "reports/profile_files.h"
#include "reports/report.h"
#include "reports/summary_files.h"
#include "storm/placement.h"

namespace dune {
namespace {

// Whether a run may take threads: a run, not a check, not timed, whose
// extras all write behind the model.
bool takes_threads(const RunOptions& options, Purpose purpose, const ResultWriters& extra) {
  return purpose == Purpose::Run && !options.timed &&
         std::all_of(extra.begin(), extra.end(), [](const auto& w) { return w->writes_behind(); });
}

class CountyRun : public ChunkSteps {
 public:
  // The county from `in`, its files written to `out_dir` (staged, or held
  // in memory, in `staged`).
  CountyRun(CountySource& in, const std::string& out_dir, const RunOptions& options, Purpose purpose,
            Diagnostics& diagnostics, OutputSet* staged, std::vector<std::unique_ptr<ResultWriter>> extra)
      : in_(in),
        out_(out_dir, staged),
        drops_records_(staged == nullptr),
        // A pipeline's writing thread has nothing to do where the records are dropped.
        pipelined_(options.pipelined && staged != nullptr && takes_threads(options, purpose, extra)),
        // The files written to a folder, held in memory or dropped alike.
        chunked_(takes_threads(options, purpose, extra) && runs_in_chunks(options.cores, options.chunk)),
        diagnostics_(diagnostics),
        options_(options),
        purpose_(purpose),
        s_(std::make_unique<RunState>()),
        results_(diagnostics, in, options_, s_->par, std::move(extra)),
        clock_(options.timed) {}

  void execute(CountyOutcome& outcome) {
    times_ = &outcome.times;
    start_up();
    if (chunked_) {
      const std::uintmax_t survey = in_.folder() != nullptr ? survey_bytes(in_.survey_name()) : 0;
      const ChunkPlan plan = chunk_plan(options_.cores, options_.chunk, survey);
      outcome.modelled_again = run_chunked(*this, diagnostics_, plan);
    } else if (pipelined_) {
      run_pipelined(*this, diagnostics_);
    } else {
      run_on_this_thread();
    }
    finish();
    outcome.profiles = s_->totals.NPROF;
    outcome.total_volume = s_->totals.TOTVOL;
    outcome.flags = results_.flag_counts();
    if (in_.folder() != nullptr) outcome.parameters = parameter_lines(s_->par);
  }

 private:
  // The tables and the headings of the files.
  void start_up() {
    RunState& s = *s_;
    in_.read_erosion_factors(s.factors);

    in_.read_titles(s.par);
    write_tout_heading(out_[FixedFiles::Tout], s.par.TITLE1);
    in_.read_coefficients(s.par);
    apply_settings(options_.scenario, false, s.par, diagnostics_, on_error());
    write_fort2_heading(out_[FixedFiles::Fort2], s.par.HBW, options_.placement);
    in_.read_tables(s.par);
    apply_settings(options_.scenario, true, s.par, diagnostics_, on_error());
    if (purpose_ == Purpose::Check) advise_on_response();
    s.A = s.par.A;
    s.efact = s.par.efact;

    write_profile_file_titles(out_[FixedFiles::Survey], out_[FixedFiles::Initial], out_[FixedFiles::Eroded]);
    write_report_heading(out_[FixedFiles::Report], s.par, options_.placement, options_.scenario.description());
    in_.read_county_code();
    clock_.lap(times_->reading);
  }

  // Every profile in turn: read, modelled, written.
  void run_on_this_thread() {
    ProfileNotes notes;
    while (read(s_->survey, notes)) {
      const ModelledProfile m = model(notes);
      write(m.records);
      if (m.failure) std::rethrow_exception(m.failure);
    }
  }

  // The county's totals, the extras' end, the files closed.
  void finish() {
    // A survey file that yields no profile was likely misread; a county
    // given without profiles (in memory) is what it was meant to be.
    if (in_.county_code_read() && s_->totals.NPROF == 0.0 && in_.folder() != nullptr) in_.no_profile();
    if (in_.county_code_read()) results_.county(s_->totals.NPROF, s_->totals.TOTVOL);
    if (s_->totals.NPROF > 1.0) {
      write_totals(out_[FixedFiles::Report], s_->par.TITLE1, s_->efact, s_->totals);
      write_tout_separator(out_[FixedFiles::Tout]);
    }
    // The inputs read to their ends, their digests complete.
    in_.close();
    results_.finish(s_->totals, s_->factors);
    out_.close();
    clock_.lap(times_->writing);
  }

  OnError on_error() const { return purpose_ == Purpose::Run ? OnError::Stop : OnError::ReadOn; }

  // Advice of a check, not a problem of the input: where the placement in
  // use responds too slowly to the storm, on the line of K.
  void advise_on_response() {
    constexpr long kLineOfK = 4;
    if (!in_.model_inputs_read() || !(s_->par.K > 0.0f)) return;  // a rate of 0 is warned about
    const std::optional<std::string> slow = slow_response_warning(s_->par.K, s_->par.DT, options_.placement);
    if (slow) diagnostics_.warning(in_.parameters_name(), kLineOfK, "slow-response", *slow);
  }

  bool read(SurveyedProfile& p, ProfileNotes& notes) override {
    // Between two profiles; in a pipelined run the profiles read before
    // are modelled and written first.
    stop_if_asked();
    const bool more = in_.next_profile(p);
    if (more) notes = in_.notes();
    clock_.lap(times_->reading);
    return more;
  }
  void report_reading_to(Diagnostics& messages) override { in_.report_to(messages); }
  SurveyedProfile& profile() override { return s_->survey; }

  ModelledProfile model(const ProfileNotes& notes) override {
    ModelledProfile m;
    RunState& s = *s_;
    m.records = records_before_model(s, notes, s.totals.NPROF);
    s.totals.NPROF += 1.0;
    try {
      model_storm(s, m.records, context());
    } catch (...) {
      m.failure = std::current_exception();
    }
    return m;
  }

  ModelContext context() { return ModelContext{in_, options_, purpose_, clock_, *times_}; }

  // A run in chunks: the run's state, its files, a model for each core
  // and the results of each profile taken from a chunk.
  RunState& state() override { return *s_; }
  FixedFiles& files() override { return out_; }
  std::unique_ptr<ApartModel> apart_model(const RunState& start) override {
    return std::make_unique<ApartRun>(context(), start, results_.has_extras(), !drops_records_);
  }
  void take_results(const ApartProfile& p, const ProfileRecords* behind) override {
    results_.taken(p, behind);
    size_for_county();
  }

  // The records of a profile to their stage, then its results. The volume
  // is looked at before the records that show it, as a run always has.
  void write(const ProfileRecords& r) override {
    for (RecordStage stage = RecordStage::Survey; stage <= r.stage; stage = next_stage(stage)) {
      if (stage == RecordStage::Results) results_.volume(*r.survey, r.notes, r.VOLE);
      write_stage(out_, stage, r, s_->totals);
    }
    if (r.stage == RecordStage::Results) {
      size_for_county();
      results_.profile(r);
    }
    clock_.lap(times_->writing);
  }

  // After a profile's results: the files and the extras held in memory
  // make room for the whole county once its first profiles show how much.
  void size_for_county() {
    if (const std::optional<double> growth = sizing_.after_profile(in_.profile_count())) {
      out_.expect_growth(*growth);
      results_.expect_growth(*growth);
    }
  }

  CountySource& in_;
  FixedFiles out_;
  bool drops_records_;  // its files are none: a check's, a run's in memory without them
  bool pipelined_;
  bool chunked_;
  CountySizing sizing_;  // on the thread that writes the records, which alone counts the profiles
  Diagnostics& diagnostics_;
  RunOptions options_;
  Purpose purpose_;
  std::unique_ptr<RunState> s_;
  ProfileResults results_;  // on the thread that writes the records
  Stopwatch clock_;
  PhaseTimes* times_ = nullptr;
};

}  // namespace

void run_the_county(CountySource& in, const std::string& out_dir, const RunOptions& options, Purpose purpose,
                    Diagnostics& diagnostics, OutputSet* staged, ResultWriters extra, CountyOutcome& outcome) {
  CountyRun run(in, out_dir, options, purpose, diagnostics, staged, std::move(extra));
  run.execute(outcome);
}

}  // namespace dune
