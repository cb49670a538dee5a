#include "driver/county_run.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "driver/county_input.h"
#include "driver/result_warnings.h"
#include "driver/run_outputs.h"
#include "profile/conditioning.h"
#include "profile/dean_fit.h"
#include "profile/grid.h"
#include "profile/storm_setup.h"
#include "records/erosion_factors.h"
#include "records/format.h"
#include "records/parameters.h"
#include "records/record_file.h"
#include "records/survey.h"
#include "extras/csv_tables.h"
#include "extras/plots.h"
#include "extras/results.h"
#include "reports/profile_files.h"
#include "reports/report.h"
#include "reports/summary_files.h"
#include "storm/erosion_factor.h"
#include "storm/placement.h"
#include "storm/scarp_balance.h"
#include "storm/storm_state.h"
#include "storm/time_stepping.h"
#include "storm/volume.h"

namespace dune {
namespace {


struct OutputFiles {
  RecordWriter report, survey, initial, eroded, avalue, volume, tout, fort2;
  // Staged in the run's set (see run_outputs.h); a check, without a set,
  // writes nothing: its records are dropped.
  OutputFiles(const std::string& dir, OutputSet* staged)
      : report(create(dir, "COUNTY.dn1", staged)),
        survey(create(dir, "SURVEY.DAT", staged)),
        initial(create(dir, "INITIAL.DAT", staged)),
        eroded(create(dir, "ERODED.DAT", staged)),
        avalue(create(dir, "AVALUE.OUT", staged)),
        volume(create(dir, "VOLUME.OUT", staged)),
        tout(create(dir, "t.out", staged)),
        fort2(create(dir, "fort.2", staged, RecordWriter::Open::AtFirstWrite)) {}
  static RecordWriter create(const std::string& dir, const char* file, OutputSet* staged,
                             RecordWriter::Open when = RecordWriter::Open::Now) {
    const std::string path = county_file(dir, file);
    return RecordWriter(path, path, staged != nullptr ? when : RecordWriter::Open::Never, staged);
  }
  void close() {
    for (RecordWriter* w : {&report, &survey, &initial, &eroded, &avalue, &volume, &tout, &fort2}) {
      w->close();
    }
  }
};

// Everything a run holds: the tables read once, the profile being worked
// on, the state carried from profile to profile and the totals.
struct RunState {
  ErosionFactorTable factors;
  StormParameters par;
  float A = 0.0f;      // the Dean parameter in use: the file's, or the last fitted one
  float efact = 0.0f;  // the file's, then the factor of the last contour treated
  SurveyedProfile survey;
  WorkingGrid grid;
  StormSeries series;
  CarriedIndices carried;
  RunTotals totals;
};

// Adds the time since the last lap to one phase; reads the clock only when
// it is on.
class Stopwatch {
 public:
  explicit Stopwatch(bool on) : on_(on) {
    if (on_) last_ = std::chrono::steady_clock::now();
  }
  void lap(double& phase) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    phase += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }

 private:
  bool on_;
  std::chrono::steady_clock::time_point last_;
};

class CountyRun {
 public:
  CountyRun(const std::string& dir, const RunOptions& options, Purpose purpose,
            Diagnostics& diagnostics, OutputSet* staged,
            std::vector<std::unique_ptr<ResultWriter>> extra)
      : in_(dir, diagnostics, purpose == Purpose::Run ? OnError::Stop : OnError::ReadOn),
        out_(dir, staged),
        results_(diagnostics, in_.survey_name()),
        diagnostics_(diagnostics),
        placement_(options.placement),
        purpose_(purpose),
        s_(std::make_unique<RunState>()),
        extra_(std::move(extra)),
        clock_(options.timed) {}

  void execute(CountyOutcome& outcome) {
    times_ = &outcome.times;
    start_up();
    while (in_.next_profile(s_->survey)) {
      clock_.lap(times_->reading);
      process_profile();
    }
    if (in_.county_code_read()) results_.county(s_->totals.NPROF, s_->totals.TOTVOL);
    if (s_->totals.NPROF > 1.0) {
      write_totals(out_.report, s_->par.TITLE1, s_->efact, s_->totals);
      write_tout_separator(out_.tout);
    }
    for (auto& w : extra_) w->finish(RunResult{s_->par, s_->totals, s_->factors, placement_});
    in_.close();
    out_.close();
    clock_.lap(times_->writing);
    outcome.profiles = s_->totals.NPROF;
    outcome.total_volume = s_->totals.TOTVOL;
    outcome.flags = flag_counts_;
  }

 private:
  void start_up() {
    RunState& s = *s_;
    in_.read_erosion_factors(s.factors);

    in_.read_titles(s.par);
    write_tout_heading(out_.tout, s.par.TITLE1);
    in_.read_coefficients(s.par);
    write_fort2_heading(out_.fort2, s.par.HBW, placement_);
    in_.read_tables(s.par);
    if (purpose_ == Purpose::Check) advise_on_response();
    s.A = s.par.A;
    s.efact = s.par.efact;

    write_profile_file_titles(out_.survey, out_.initial, out_.eroded);
    write_report_heading(out_.report, s.par, placement_);
    in_.read_county_code();
    clock_.lap(times_->reading);
  }

  // Advice of a check, not a problem of the input: where the placement in
  // use responds too slowly to the storm, on the line of K.
  void advise_on_response() {
    constexpr long kLineOfK = 4;
    if (!in_.model_inputs_read() || !(s_->par.K > 0.0f)) return;  // a rate of 0 is warned about
    const std::optional<std::string> slow = slow_response_warning(s_->par.K, s_->par.DT, placement_);
    if (slow) diagnostics_.warning(in_.parameters_name(), kLineOfK, *slow);
  }

  void process_profile() {
    RunState& s = *s_;
    WorkingGrid& g = s.grid;
    const ProfileHeader& h = s.survey.header;

    write_spacing_line(out_.report, s.totals.NPROF);
    s.totals.NPROF += 1.0;
    clear_grid(g);
    write_survey_record(out_.survey, s.survey);
    clock_.lap(times_->writing);

    if (!in_.attempt([&] { condition_profile(g, s.survey, in_.survey_name()); })) return;
    clock_.lap(times_->preparation);
    // A check does not run the model on what it could not read.
    if (!in_.model_inputs_read()) return;
    write_initial_record(out_.initial, h, g);
    clock_.lap(times_->writing);
    if (s.par.IAFIT == 1) s.A = calca(g, g.NELM, s.par.A);
    set_up_storm(s.par, h, g, s.series);
    clock_.lap(times_->preparation);

    const EquilibriumShape shape =
        equilibrium_shape(s.A, s.par.XMD, s.par.K, s.par.DT, s.par.HBW);
    int ITOP = run_storm(g, s.series, shape, s.A, s.par.XMD, s.carried, placement_);
    const ErosionFactorResult factor =
        apply_erosion_factor(g, s.factors, ITOP, s.carried, s.efact);
    const SedimentBalance balance =
        trim_and_balance(g, s.par.XMD, ITOP, factor.treated, factor.AREA1, s.carried);
    clock_.lap(times_->storm);
    write_fort2_record(out_.fort2, h.RNG, balance, s.efact);
    clock_.lap(times_->writing);
    const double VOLE = eroded_volume(g, ITOP);
    s.totals.TOTVOL += VOLE;
    results_.volume(s.survey, in_.notes(), VOLE);
    clock_.lap(times_->storm);

    write_volume_line(out_.volume, h.RNG, g, VOLE);
    write_avalue_line(out_.avalue, h.RNG, s.A);
    write_profile_block(out_.report, out_.tout, g,
                        ProfileBlock{h.RNG, s.series.IRNG, s.series.WTL, VOLE, ITOP}, s.totals);
    write_eroded_record(out_.eroded, h, g, ITOP);
    const ProfileFigures figures = profile_figures(s.survey, g, s.series, VOLE, ITOP);
    flag_counts_.add(figures.flags);
    results_.flags(s.survey, in_.notes(), figures);
    for (auto& w : extra_) {
      w->profile(
          ProfileResult{s.survey, g, s.series, balance, s.A, VOLE, ITOP, s.par, figures, placement_});
    }
    clock_.lap(times_->writing);
  }

  CountyInput in_;
  OutputFiles out_;
  ResultWarnings results_;
  Diagnostics& diagnostics_;
  PlacementRule placement_;
  Purpose purpose_;
  std::unique_ptr<RunState> s_;
  std::vector<std::unique_ptr<ResultWriter>> extra_;
  Stopwatch clock_;
  PhaseTimes* times_ = nullptr;
  FlagCounts flag_counts_;
};

}  // namespace

std::string county_file(const std::string& dir, const char* file) {
  if (dir.empty() || dir == ".") return file;
  return dir.back() == '/' ? dir + file : dir + "/" + file;
}

CountyOutcome run_county(const std::string& dir, const RunOptions& options, Purpose purpose) {
  CountyOutcome outcome;
  Diagnostics diagnostics;
  OutputSet outputs;
  OutputSet* const staged = purpose == Purpose::Run ? &outputs : nullptr;
  try {
    {
      std::vector<std::unique_ptr<ResultWriter>> extra;
      if (staged != nullptr && options.csv) {
        extra.push_back(std::make_unique<CsvTables>(county_file(dir, kProfilesTable),
                                                    county_file(dir, kContoursTable), staged));
      }
      if (staged != nullptr && options.plot) {
        extra.push_back(std::make_unique<PlotWriter>(county_file(dir, kPlotsFolder),
                                                     options.exaggeration, staged));
      }
      CountyRun run(dir, options, purpose, diagnostics, staged, std::move(extra));
      run.execute(outcome);
    }  // every file of the run closed
    if (staged != nullptr) complete_outputs(dir, options, outputs, diagnostics);
  } catch (const Reported&) {
  } catch (const Error& e) {
    diagnostics.error(e.what());
  }
  if (staged != nullptr && diagnostics.errors() > 0) {
    keep_failed_outputs(dir, options, outputs, diagnostics);
    diagnostics.end_errors_with(outputs.kept_note());
  }
  outcome.status = diagnostics.errors() > 0 ? 1 : 0;
  outcome.warnings = diagnostics.warnings();
  outcome.warning_lines = diagnostics.warning_lines();
  outcome.messages = diagnostics.render();
  return outcome;
}

}  // namespace dune
