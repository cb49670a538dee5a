#include "driver/county_run.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "driver/county_in_memory.h"
#include "driver/county_input.h"
#include "driver/record_queue.h"
#include "driver/result_warnings.h"
#include "driver/run_outputs.h"
#include "driver/slot_ring.h"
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
#include "extras/map_file.h"
#include "extras/plots.h"
#include "extras/profile_figures.h"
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
      : report(create(dir, kEightFiles[0], staged)),
        survey(create(dir, kEightFiles[1], staged)),
        initial(create(dir, kEightFiles[2], staged)),
        eroded(create(dir, kEightFiles[3], staged)),
        avalue(create(dir, kEightFiles[4], staged)),
        volume(create(dir, kEightFiles[5], staged)),
        tout(create(dir, kEightFiles[6], staged)),
        fort2(create(dir, kEightFiles[7], staged, RecordWriter::Open::AtFirstWrite)) {}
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
  void expect_growth(double factor) {
    for (RecordWriter* w : {&report, &survey, &initial, &eroded, &avalue, &volume, &tout, &fort2}) {
      w->expect_growth(factor);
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

// The writing of a pipelined run failed: where, and the error.
struct WritingFailed {
  RecordQueue::Failure failure;
};

// A pipelined run failed otherwise: its messages are those of the run
// repeated on one thread.
struct PipelineFailed {};

// A profile read ahead of the model.
struct ReadProfile {
  SurveyedProfile survey;
  ProfileNotes notes;
};
constexpr std::size_t kReadAhead = 64;  // profiles

// A run repeated to learn its messages stops here: before the records of
// `stage` of its profile number `profile`.
struct StopAt {
  long profile = 0;
  RecordStage stage = RecordStage::None;
};
struct Stopped {};

// The cores this process may run on (a container or `taskset` may allow
// fewer than the machine has).
unsigned cores_allowed() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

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
  // The county from `in`, its files written to `out_dir` (staged, or held
  // in memory, in `staged`). `stop`: a run repeated for its messages stops there.
  CountyRun(CountySource& in, const std::string& out_dir, const RunOptions& options, Purpose purpose,
            Diagnostics& diagnostics, OutputSet* staged,
            std::vector<std::unique_ptr<ResultWriter>> extra,
            std::optional<StopAt> stop = std::nullopt)
      : in_(in),
        out_(out_dir, staged),
        pipelined_(options.pipelined && purpose == Purpose::Run && staged != nullptr &&
                   std::all_of(extra.begin(), extra.end(), [](const auto& w) { return w->writes_behind(); }) &&
                   !options.timed),
        stop_(stop),
        results_(diagnostics, in),
        diagnostics_(diagnostics),
        placement_(options.placement),
        options_(options),
        scenario_(options.scenario),
        purpose_(purpose),
        s_(std::make_unique<RunState>()),
        extra_(std::move(extra)),
        clock_(options.timed) {
    live_.survey = &s_->survey;
    live_.g = &s_->grid;
  }

  void execute(CountyOutcome& outcome) {
    times_ = &outcome.times;
    start_up();
    if (pipelined_) {
      run_pipelined();
    } else {
      while (in_.next_profile(s_->survey)) {
        clock_.lap(times_->reading);
        process_profile();
      }
    }
    if (in_.county_code_read()) results().county(s_->totals.NPROF, s_->totals.TOTVOL);
    if (written_diagnostics_) diagnostics_.merge(*written_diagnostics_);
    if (s_->totals.NPROF > 1.0) {
      write_totals(out_.report, s_->par.TITLE1, s_->efact, s_->totals);
      write_tout_separator(out_.tout);
    }
    if (!extra_.empty()) {
      // A county in memory has no input files to record.
      const std::optional<RunRecordSummary> record =
          in_.folder() ? std::optional(record_summary(*in_.folder(), options_, diagnostics_)) : std::nullopt;
      for (auto& w : extra_) {
        w->finish(RunResult{s_->par, s_->totals, s_->factors, placement_, record ? &*record : nullptr});
      }
    }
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
    apply_settings(scenario_, false, s.par, diagnostics_, on_error());
    write_fort2_heading(out_.fort2, s.par.HBW, placement_);
    in_.read_tables(s.par);
    apply_settings(scenario_, true, s.par, diagnostics_, on_error());
    if (purpose_ == Purpose::Check) advise_on_response();
    s.A = s.par.A;
    s.efact = s.par.efact;

    write_profile_file_titles(out_.survey, out_.initial, out_.eroded);
    write_report_heading(out_.report, s.par, placement_, scenario_.description());
    in_.read_county_code();
    clock_.lap(times_->reading);
  }

  OnError on_error() const { return purpose_ == Purpose::Run ? OnError::Stop : OnError::ReadOn; }

  // Advice of a check, not a problem of the input: where the placement in
  // use responds too slowly to the storm, on the line of K.
  void advise_on_response() {
    constexpr long kLineOfK = 4;
    if (!in_.model_inputs_read() || !(s_->par.K > 0.0f)) return;  // a rate of 0 is warned about
    const std::optional<std::string> slow = slow_response_warning(s_->par.K, s_->par.DT, placement_);
    if (slow) diagnostics_.warning(in_.parameters_name(), kLineOfK, *slow);
  }

  // Three threads: this one runs the model, one reads the profiles ahead of
  // it, one writes their records behind it. The warnings about the results
  // are looked at on the writing thread, in diagnostics of its own taken in
  // at the end. A run that fails throws PipelineFailed (WritingFailed when
  // the writing failed first), for its messages to be found again.
  void run_pipelined() {
    // Where each of the three threads has a core, the reading and the
    // writing look for work again by themselves, on a short sleep, so that
    // the model's thread never makes a call to wake them; on fewer cores
    // their looking would take turns from the model, and they sleep until
    // woken.
    const Waits helpers = cores_allowed() >= 3 ? Waits::Polling : Waits::Sleeping;
    written_diagnostics_ = std::make_unique<Diagnostics>();
    written_results_ = std::make_unique<ResultWarnings>(*written_diagnostics_, in_);
    queue_ = std::make_unique<RecordQueue>([this](const ProfileRecords& r, RecordStage stage) {
      write_stage(stage, r);
      if (stage == RecordStage::Results) {
        // The figures of the profile are worked out here, off the model's
        // thread; the counts of its flags are read once this thread has ended.
        StormSeries series;
        series.IRNG = r.IRNG;
        series.WTL = r.WTL;
        series.NT = r.NT;
        written_results_->volume(*r.survey, r.notes, r.VOLE);
        profile_results(*r.survey, *r.g, series, r.balance, r.A, r.VOLE, r.ITOP, r.notes, *written_results_);
      }
    }, helpers);
    // The model waits for one profile, the reading (which is faster) for
    // three quarters of the ring.
    reads_ = std::make_unique<SlotRing<ReadProfile>>(kReadAhead, 1, kReadAhead / 4 * 3, Waits::Sleeping,
                                                     helpers);
    std::thread reader([this] { read_all(); });
    try {
      while (ReadProfile* read = reads_->to_take()) {
        take_profile_read(read->survey, s_->survey);
        notes_ = read->notes;
        reads_->give_back();
        process_profile();
      }
    } catch (...) {
      reads_->stop();
      reader.join();
      end_writing();
      throw PipelineFailed();
    }
    reader.join();
    end_writing();
    if (read_failed_) throw PipelineFailed();
  }

  // The reading thread: the profiles one after the other into the ring.
  void read_all() {
    try {
      while (ReadProfile* slot = reads_->to_fill()) {
        if (!in_.next_profile(slot->survey)) break;
        slot->notes = in_.notes();
        reads_->hand_over();
      }
    } catch (...) {
      read_failed_ = true;
    }
    reads_->close();
  }

  ResultWarnings& results() { return written_results_ ? *written_results_ : results_; }
  const ProfileNotes& notes() const { return reads_ ? notes_ : in_.notes(); }

  // The records of the profiles: written here, or handed to the writing
  // thread of a pipelined run.
  void process_profile() {
    ++profiles_;
    if (!queue_) {
      process_profile(nullptr);
      return;
    }
    ProfileCopy* copy = queue_->next();
    if (copy == nullptr) throw Stopped();  // the writing failed; end_writing() says how
    try {
      process_profile(copy);
    } catch (...) {
      if (copy->records.stage != RecordStage::None) queue_->hand_over();
      throw;
    }
    queue_->hand_over();
  }

  void process_profile(ProfileCopy* copy) {
    RunState& s = *s_;
    WorkingGrid& g = s.grid;
    const ProfileHeader& h = s.survey.header;

    records(RecordStage::Survey, copy, [&](ProfileCopy& c) { c.take_survey(s.totals.NPROF, s.survey); });
    s.totals.NPROF += 1.0;
    clear_grid(g);
    clock_.lap(times_->writing);

    if (!in_.attempt([&] { condition_profile(g, s.survey, in_.survey_name()); })) return;
    clock_.lap(times_->preparation);
    // A check does not run the model on what it could not read (a run
    // always can: it stops at an error).
    if (purpose_ == Purpose::Check && !in_.model_inputs_read()) return;
    records(RecordStage::Initial, copy, [&](ProfileCopy& c) { c.take_initial(g); });
    clock_.lap(times_->writing);
    if (s.par.IAFIT == 1) s.A = calca(g, g.NELM, s.par.A);
    set_up_storm(s.par, h, g, s.series, scenario_.storm_tide_offset);
    clock_.lap(times_->preparation);

    const EquilibriumShape shape =
        equilibrium_shape(s.A, s.par.XMD, s.par.K, s.par.DT, s.par.HBW);
    int ITOP = run_storm(g, s.series, shape, s.A, s.par.XMD, s.carried, placement_);
    const ErosionFactorResult factor =
        apply_erosion_factor(g, s.factors, ITOP, s.carried, s.efact);
    const SedimentBalance balance =
        trim_and_balance(g, s.par.XMD, ITOP, factor.treated, factor.AREA1, s.carried);
    clock_.lap(times_->storm);
    live_.balance = balance;
    live_.efact = s.efact;
    records(RecordStage::Fort2, copy, [&](ProfileCopy& c) { c.take_fort2(balance, s.efact); });
    clock_.lap(times_->writing);
    const double VOLE = eroded_volume(g, ITOP);
    s.totals.TOTVOL += VOLE;
    if (copy == nullptr) results_.volume(s.survey, notes(), VOLE);
    clock_.lap(times_->storm);

    live_.A = s.A;
    live_.VOLE = VOLE;
    live_.ITOP = ITOP;
    live_.IRNG = s.series.IRNG;
    live_.WTL = s.series.WTL;
    records(RecordStage::Results, copy, [&](ProfileCopy& c) {
      c.take_results(g, s.A, VOLE, ITOP, s.series);
      c.take_notes(notes());
    });
    // A pipelined run works them out on the writing thread.
    if (copy == nullptr) profile_results(s.survey, g, s.series, balance, s.A, VOLE, ITOP, notes(), results_);
    clock_.lap(times_->writing);
  }

  // The figures of a profile's results, the warnings about its flags and
  // its extras: from the run's own state, or on the writing thread of a
  // pipelined run from its copied records (`warnings` then its own).
  void profile_results(const SurveyedProfile& survey, const WorkingGrid& g, const StormSeries& series,
                       const SedimentBalance& balance, float A, double VOLE, int ITOP, const ProfileNotes& notes,
                       ResultWarnings& warnings) {
    const ProfileFigures figures = profile_figures(survey, g, series, VOLE, ITOP);
    flag_counts_.add(figures.flags);
    warnings.flags(survey, notes, figures);
    for (auto& w : extra_) {
      w->profile(ProfileResult{survey, g, series, balance, A, VOLE, ITOP, s_->par, figures, placement_});
    }
  }

  // The records of one stage of the current profile: copied for the writing
  // thread (`take` copies what they show), or written now from the run's
  // own state.
  template <class Take>
  void records(RecordStage stage, ProfileCopy* copy, Take take) {
    if (copy != nullptr) {
      take(*copy);
      return;
    }
    if (stop_ && stop_->profile == profiles_ && stop_->stage == stage) throw Stopped();
    live_.NPROF = s_->totals.NPROF;
    write_stage(stage, live_);
  }

  // The records of one stage of a profile, in the order a run writes them.
  void write_stage(RecordStage stage, const ProfileRecords& r) {
    const ProfileHeader& h = r.survey->header;
    switch (stage) {
      case RecordStage::None:
        break;
      case RecordStage::Survey:
        write_spacing_line(out_.report, r.NPROF);
        write_survey_record(out_.survey, *r.survey);
        break;
      case RecordStage::Initial:
        write_initial_record(out_.initial, h, *r.g);
        break;
      case RecordStage::Fort2:
        write_fort2_record(out_.fort2, h.RNG, r.balance, r.efact);
        break;
      case RecordStage::Results:
        write_volume_line(out_.volume, h.RNG, *r.g, r.VOLE);
        write_avalue_line(out_.avalue, h.RNG, r.A);
        // The writing thread sums SUMX, SUMD and NSUM; the run only NPROF and TOTVOL.
        write_profile_block(out_.report, out_.tout, *r.g,
                            ProfileBlock{h.RNG, r.IRNG, r.WTL, r.VOLE, r.ITOP}, s_->totals);
        write_eroded_record(out_.eroded, h, *r.g, r.ITOP);
        make_room_for_the_county();
        break;
    }
  }

  // Files held in memory, for a county whose size is known: once its first
  // profiles are written, each file makes room for the whole county, with
  // a quarter to spare, by what those took.
  void make_room_for_the_county() {
    constexpr std::size_t kSizingProfiles = 32;
    if (++profiles_written_ != kSizingProfiles) return;
    const std::size_t county = in_.profile_count();
    if (county <= kSizingProfiles) return;
    const double factor = 1.25 * static_cast<double>(county) / kSizingProfiles;
    out_.expect_growth(factor);
    for (auto& w : extra_) w->expect_growth(factor);
  }

  // Waits for the writing thread to write what it was handed; throws
  // WritingFailed when it could not.
  void end_writing() {
    if (!queue_) return;
    queue_->finish();
    const std::optional<RecordQueue::Failure> failure = queue_->failure();
    queue_.reset();
    if (failure) throw WritingFailed{*failure};
  }

  CountySource& in_;
  OutputFiles out_;
  bool pipelined_;
  std::optional<StopAt> stop_;
  long profiles_ = 0;         // profiles handled so far, the current one included
  std::size_t profiles_written_ = 0;  // by write_stage(), whose thread alone counts them
  ProfileRecords live_;       // the current profile's records from the run's own state
  std::unique_ptr<RecordQueue> queue_;
  // A pipelined run: the profiles read ahead (each read into its slot and
  // taken from there into the run's profile, whose points beyond those read
  // keep those of earlier profiles, as in a run on one thread), whether the
  // reading failed, the notes of the profile being modelled, and the
  // warnings about results.
  std::unique_ptr<SlotRing<ReadProfile>> reads_;
  bool read_failed_ = false;
  ProfileNotes notes_;
  std::unique_ptr<Diagnostics> written_diagnostics_;
  std::unique_ptr<ResultWarnings> written_results_;
  ResultWarnings results_;
  Diagnostics& diagnostics_;
  PlacementRule placement_;
  RunOptions options_;
  const Scenario& scenario_;
  Purpose purpose_;
  std::unique_ptr<RunState> s_;
  std::vector<std::unique_ptr<ResultWriter>> extra_;
  Stopwatch clock_;
  PhaseTimes* times_ = nullptr;
  FlagCounts flag_counts_;
};

// Where a run writes: --out, or the county's own folder.
const std::string& output_folder(const std::string& dir, const RunOptions& options) {
  return options.out.empty() ? dir : options.out;
}

// The folder of --out, made when it is not there yet.
void make_folder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw Error(dir + ": cannot create the folder: " + ec.message());
}

// The end of every run: the messages and the status.
void conclude(const Diagnostics& diagnostics, CountyOutcome& outcome) {
  outcome.status = diagnostics.errors() > 0 ? 1 : 0;
  outcome.warnings = diagnostics.warnings();
  outcome.warning_lines = diagnostics.warning_lines();
  outcome.messages = diagnostics.render();
}

// The messages of a run on one thread that fails where a pipelined run did,
// whose reading and model may have gone on a few profiles further: the run
// repeated on one thread, writing nothing, to its error or to `stop`, where
// the pipelined run's writing failed.
Diagnostics messages_until(const std::string& dir, const RunOptions& options,
                           std::optional<StopAt> stop) {
  Diagnostics diagnostics;
  RunOptions sequential = options;
  sequential.pipelined = false;
  CountyOutcome ignored;
  try {
    CountyInput in(dir, diagnostics, OnError::Stop);
    CountyRun run(in, output_folder(dir, options), sequential, Purpose::Run, diagnostics, nullptr, {}, stop);
    run.execute(ignored);
  } catch (const Stopped&) {
  } catch (const Reported&) {
  } catch (const Error& e) {
    diagnostics.error(e.what());
  }
  return diagnostics;
}

}  // namespace

CountyOutcome run_county(const std::string& dir, const RunOptions& options, Purpose purpose) {
  CountyOutcome outcome;
  Diagnostics diagnostics;
  OutputSet outputs;
  OutputSet* const staged = purpose == Purpose::Run ? &outputs : nullptr;
  const std::string& out = output_folder(dir, options);
  try {
    {
      CountyInput in(dir, diagnostics, purpose == Purpose::Run ? OnError::Stop : OnError::ReadOn);
      if (staged != nullptr && !options.out.empty()) make_folder(out);
      std::vector<std::unique_ptr<ResultWriter>> extra;
      if (staged != nullptr && options.csv) {
        extra.push_back(std::make_unique<CsvTables>(county_file(out, kProfilesTable),
                                                    county_file(out, kContoursTable), staged));
      }
      // Before the plots: the page's plan view draws the profiles it placed.
      const auto sites = std::make_shared<MapSites>();
      if (options.map.on) {
        extra.push_back(std::make_unique<MapWriter>(
            options.map,
            MapWriter::Files{county_file(dir, kMonumentsTable),
                             staged != nullptr ? county_file(out, kMapFile) : "",
                             in.survey_name(), staged != nullptr && options.plot},
            diagnostics, sites, staged));
      }
      if (staged != nullptr && options.plot) {
        auto plots = std::make_unique<PlotWriter>(county_file(out, kPlotsFolder),
                                                  options.exaggeration, staged);
        if (options.map.on) plots->show_plan_view(sites);
        extra.push_back(std::move(plots));
      }
      CountyRun run(in, out, options, purpose, diagnostics, staged, std::move(extra));
      run.execute(outcome);
    }  // every file of the run closed
    if (staged != nullptr) {
      complete_outputs(dir, out, options, outputs, diagnostics);
    } else if (diagnostics.errors() == 0) {
      warn_about_earlier_extras(dir, out, options, diagnostics);  // as the run would
    }
  } catch (const WritingFailed& f) {
    diagnostics = messages_until(dir, options, StopAt{f.failure.profile, f.failure.stage});
    diagnostics.error(f.failure.message);
  } catch (const PipelineFailed&) {
    diagnostics = messages_until(dir, options, std::nullopt);
  } catch (const Reported&) {
  } catch (const Error& e) {
    diagnostics.error(e.what());
  }
  if (staged != nullptr && diagnostics.errors() > 0) {
    keep_failed_outputs(dir, out, options, outputs, diagnostics);
    diagnostics.end_errors_with(outputs.kept_note());
  }
  conclude(diagnostics, outcome);
  return outcome;
}

CountyOutcome run_county(const CountyInMemory& county, const RunOptions& options, MemoryFiles& files) {
  ListedProfiles profiles(county.profiles);
  return run_county(county, profiles, options, files);
}

CountyOutcome run_county(const CountyInMemory& county, ProfileSupply& profiles, const RunOptions& options,
                         MemoryFiles& files) {
  CountyOutcome outcome;
  Diagnostics diagnostics;
  diagnostics.name_file(kMemoryParameters);
  diagnostics.name_file(kMemorySurvey);
  OutputSet held(files);
  try {
    std::vector<std::unique_ptr<ResultWriter>> extra;
    if (options.csv) extra.push_back(std::make_unique<CsvTables>(kProfilesTable, kContoursTable, &held));
    CountyFromMemory in(county, profiles, diagnostics);
    CountyRun run(in, "", options, Purpose::Run, diagnostics, &held, std::move(extra));
    run.execute(outcome);
  } catch (const Error& e) {
    diagnostics.error(e.what());
  } catch (const PipelineFailed&) {
    // The messages of the run on one thread, as for a county's files.
    RunOptions sequential = options;
    sequential.pipelined = false;
    return run_county(county, profiles, sequential, files);
  } catch (const WritingFailed& f) {
    diagnostics.error(f.failure.message);
  }
  conclude(diagnostics, outcome);
  return outcome;
}

}  // namespace dune
