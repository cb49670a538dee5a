// What a run makes of its profiles' results beyond their records, on the
// thread that writes the records: the warnings about the results, how many
// profiles carry each flag, and the extras (tables, map, plots) given each
// profile; at the county's end its own warnings and the extras finished.
#pragma once

#include "driver/chunked_run.h"
#include "driver/county_source.h"
#include "driver/profile_records.h"
#include "driver/result_warnings.h"
#include "driver/run_extras.h"
#include "driver/run_options.h"
#include "records/diagnostics.h"
#include "records/parameters.h"
#include "results/flags.h"
#include "results/profile_figures.h"

namespace dune {

class ProfileResults {
 public:
  // The warnings name profiles as `source` does; `parameters` are the
  // run's, as its tables are read.
  ProfileResults(Diagnostics& diagnostics, const CountySource& source, const RunOptions& options,
                 const StormParameters& parameters, ResultWriters extra);

  bool has_extras() const { return !extra_.empty(); }

  // The eroded volume of a profile, looked at before the records that show it.
  void volume(const SurveyedProfile& p, const ProfileNotes& notes, double VOLE) { warnings_.volume(p, notes, VOLE); }
  // A profile whose records are all written: its figures, its flags
  // counted and warned about, the extras given it.
  void profile(const ProfileRecords& r);
  // A profile taken from a chunk, whose figures were made there; `behind`:
  // its records as the extras take them (null without extras).
  void taken(const ApartProfile& p, const ProfileRecords* behind);
  // The extras' files are expected to grow (ResultWriter::expect_growth).
  void expect_growth(double factor);

  // The county's end, when its county-code line was read: NPROF profiles,
  // TOTVOL their total volume; then the scenario's warnings.
  void county(double NPROF, double TOTVOL);
  // The extras' end (finish_extras), once the inputs are read to their ends.
  void finish(const RunTotals& totals, const ErosionFactorTable& factors);

  // Read once the thread that writes the records has ended.
  const FlagCounts& flag_counts() const { return flag_counts_; }

 private:
  void give_to_extras(const ProfileRecords& r, const ProfileFigures& figures);

  ResultWarnings warnings_;
  Diagnostics& diagnostics_;
  const CountySource& source_;
  const RunOptions& options_;
  const StormParameters& parameters_;
  ResultWriters extra_;
  FlagCounts flag_counts_;
};

}  // namespace dune
