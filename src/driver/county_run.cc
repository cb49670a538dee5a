#include "driver/county_run.h"

#include <chrono>
#include <memory>
#include <sstream>
#include <vector>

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
#include "reports/profile_files.h"
#include "reports/report.h"
#include "extras/results.h"
#include "reports/summary_files.h"
#include "storm/erosion_factor.h"
#include "storm/placement.h"
#include "storm/scarp_balance.h"
#include "storm/storm_state.h"
#include "storm/time_stepping.h"
#include "storm/volume.h"

namespace dune {
namespace {

constexpr char kProgram[] = "dune-erosion";

struct InputFiles {
  RecordReader survey, parameters, factors;
  explicit InputFiles(const std::string& dir)
      : survey(open(dir, "COUNTY.IN")),
        parameters(open(dir, "COUNTY.100")),
        factors(open(dir, "efact5.dat")) {}
  static RecordReader open(const std::string& dir, const char* file) {
    const std::string path = county_file(dir, file);
    return RecordReader::open(path, path);
  }
};

struct OutputFiles {
  RecordWriter report, survey, initial, eroded, avalue, volume, tout, fort2;
  explicit OutputFiles(const std::string& dir)
      : report(create(dir, "COUNTY.dn1")),
        survey(create(dir, "SURVEY.DAT")),
        initial(create(dir, "INITIAL.DAT")),
        eroded(create(dir, "ERODED.DAT")),
        avalue(create(dir, "AVALUE.OUT")),
        volume(create(dir, "VOLUME.OUT")),
        tout(create(dir, "t.out")),
        fort2(create(dir, "fort.2", RecordWriter::Open::AtFirstWrite)) {}
  static RecordWriter create(const std::string& dir, const char* file,
                             RecordWriter::Open when = RecordWriter::Open::Now) {
    const std::string path = county_file(dir, file);
    return RecordWriter(path, path, when);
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
  CountyRun(const std::string& dir, PlacementRule placement, std::ostream& err,
            std::vector<std::unique_ptr<ResultWriter>> extra, bool timed)
      : in_(dir),
        out_(dir),
        placement_(placement),
        err_(err),
        s_(std::make_unique<RunState>()),
        extra_(std::move(extra)),
        clock_(timed) {}

  void execute(CountyOutcome& outcome) {
    times_ = &outcome.times;
    start_up();
    SurveyReader survey(in_.survey);
    survey.read_county_code();
    std::string why_not;
    while (survey.read_first_header(s_->survey, why_not)) {
      survey.read_rest(s_->survey);
      clock_.lap(times_->reading);
      process_profile();
    }
    if (!why_not.empty()) {
      err_ << kProgram << ": " << why_not << ": not a profile header; the survey ends here\n";
    }
    if (s_->totals.NPROF > 1.0) {
      write_totals(out_.report, s_->par.TITLE1, s_->efact, s_->totals);
      write_tout_separator(out_.tout);
    }
    for (auto& w : extra_) w->finish(RunResult{s_->par, s_->totals, s_->factors, placement_});
    in_.survey.close();
    in_.parameters.close();
    out_.close();
    clock_.lap(times_->writing);
    outcome.profiles = s_->totals.NPROF;
    outcome.total_volume = s_->totals.TOTVOL;
    outcome.flags = flag_counts_;
  }

 private:
  void start_up() {
    RunState& s = *s_;
    read_erosion_factors(in_.factors, s.factors);
    in_.factors.close();

    read_titles(in_.parameters, s.par);
    write_tout_heading(out_.tout, s.par.TITLE1);
    read_coefficients(in_.parameters, s.par);
    write_fort2_heading(out_.fort2, s.par.HBW, placement_);
    read_tables(in_.parameters, s.par);
    s.A = s.par.A;
    s.efact = s.par.efact;

    write_profile_file_titles(out_.survey, out_.initial, out_.eroded);
    write_report_heading(out_.report, s.par, placement_);
    clock_.lap(times_->reading);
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

    condition_profile(g, s.survey, in_.survey.name());
    clock_.lap(times_->preparation);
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
    clock_.lap(times_->storm);

    write_volume_line(out_.volume, h.RNG, g, VOLE);
    write_avalue_line(out_.avalue, h.RNG, s.A);
    write_profile_block(out_.report, out_.tout, g,
                        ProfileBlock{h.RNG, s.series.IRNG, s.series.WTL, VOLE, ITOP}, s.totals);
    write_eroded_record(out_.eroded, h, g, ITOP);
    const ProfileFigures figures = profile_figures(s.survey, g, s.series, VOLE, ITOP);
    flag_counts_.add(figures.flags);
    warn_about_flags(figures);
    for (auto& w : extra_) {
      w->profile(
          ProfileResult{s.survey, g, s.series, balance, s.A, VOLE, ITOP, s.par, figures, placement_});
    }
    clock_.lap(times_->writing);
  }

  // The one place where a profile's severe flags become run warnings.
  void warn_about_flags(const ProfileFigures& figures) {
    const std::string at = std::string(in_.survey.name()) + ":" +
                           std::to_string(s_->survey.first_line) + ": warning: " +
                           std::string(without_trailing_blanks(s_->survey.header.RNG)) + ": ";
    for (const std::string& text : severe_flag_texts(figures)) {
      err_ << kProgram << ": " << at << text << "\n";
    }
  }

  InputFiles in_;
  OutputFiles out_;
  PlacementRule placement_;
  std::ostream& err_;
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

CountyOutcome run_county(const std::string& dir, const RunOptions& options) {
  CountyOutcome outcome;
  std::ostringstream err;
  try {
    std::vector<std::unique_ptr<ResultWriter>> extra;
    if (options.csv) {
      extra.push_back(std::make_unique<CsvTables>(county_file(dir, "profiles.csv"),
                                                  county_file(dir, "contours.csv")));
    }
    if (options.plot) extra.push_back(std::make_unique<PlotWriter>(county_file(dir, "plots"),
                                                                  options.exaggeration));
    CountyRun run(dir, options.placement, err, std::move(extra), options.timed);
    run.execute(outcome);
  } catch (const Error& e) {
    err << kProgram << ": " << e.what() << "\n";
    outcome.status = 1;
  }
  outcome.messages = err.str();
  return outcome;
}

}  // namespace dune
