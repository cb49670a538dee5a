// The eight files of a run as one object, made from the table of their
// names (kEightFiles), and the records a profile writes to them by stage.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "driver/profile_records.h"
#include "records/output_file.h"
#include "records/record_file.h"
#include "reports/report.h"

namespace dune {

class FixedFiles {
 public:
  // By their place in kEightFiles.
  enum File { Report, Survey, Initial, Eroded, Avalue, Volume, Tout, Fort2 };

  // Opened in the order of the table, fort.2 at its first record. Staged in
  // the run's set (see run_outputs.h); without a set (a check) nothing is
  // written: the records are dropped.
  FixedFiles(const std::string& dir, OutputSet* staged);

  // The records edited into `texts`, one for each file by its place in the
  // table, nothing created: records made apart from the run's files.
  static constexpr std::size_t kFiles = Fort2 + 1;
  using Texts = std::array<std::string, kFiles>;
  using Ends = std::array<std::size_t, kFiles>;  // a place in each of Texts
  explicit FixedFiles(Texts& texts);

  RecordWriter& operator[](File f) { return files_[f]; }

  void close();
  // See OutputFile::expect_growth.
  void expect_growth(double factor);

 private:
  std::vector<RecordWriter> files_;
};

// Files held in memory, for a county whose size is known: once its first
// profiles are written, each file is to make room for the whole county,
// with a quarter to spare, by what those took.
class CountySizing {
 public:
  // After each profile's records, `county` the county's profiles (0 where
  // not known): the factor its files are to grow by (expect_growth), once,
  // after the profile that ends the sizing.
  std::optional<double> after_profile(std::size_t county);

 private:
  static constexpr std::size_t kSizingProfiles = 32;
  std::size_t profiles_written_ = 0;
};

// The records of one stage of a profile, in the order a run writes them.
// The report's block adds the profile's contours to SUMX, SUMD and NSUM of
// `totals`.
void write_stage(FixedFiles& out, RecordStage stage, const ProfileRecords& r, RunTotals& totals);

}  // namespace dune
