// profiles.csv and contours.csv: the results of every profile as tables for
// a spreadsheet or a script. Comma-separated, CRLF line ends, one header row,
// text fields quoted where they need it, numbers in the shortest form that
// reads back to the value held (floats as floats, doubles as doubles).
//
//   profiles.csv  one row per profile: range, range number, A, peak storm
//                 tide, dune elevation, eroded volume, the highest contour
//                 still standing, the mean-sea-level contour before and after,
//                 the equilibrium placement of the run (legacy, conserving)
//   contours.csv  one row per contour of every profile: elevation, position
//                 before and after the storm, displacement, cut through or not
//
// Both files are created with the first profile (or at the end of a run
// without profiles), so that a run stopped before its first profile leaves
// none behind.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "results/results.h"
#include "records/output_file.h"

namespace dune {

class CsvTables : public ResultWriter {
 public:
  // The paths of profiles.csv and contours.csv, as messages name them; with
  // a set, both are staged there.
  CsvTables(std::string profiles_path, std::string contours_path, OutputSet* set = nullptr);
  void profile(const ProfileResult& r) override;
  bool writes_behind() const override { return true; }
  void finish(const RunResult& r) override;
  void expect_growth(double factor) override;

 private:
  void open();

  std::string profiles_path_, contours_path_;
  OutputSet* set_;
  std::unique_ptr<OutputFile> profiles_, contours_;
  long count_ = 0;  // profiles written
};

// One CSV text field, always valid UTF-8: a byte of `text` that is not
// UTF-8 is read as Latin-1 (text.h). It stands as it is, or in double quotes
// (quotes doubled) when it holds a comma, a quote, a carriage return or a
// line feed; one that starts like a formula (text.h) is
// written behind a single quote, in double quotes, so that a spreadsheet
// shows it as text and runs nothing: "=1+1" as "'=1+1".
std::string csv_field(std::string_view text);

}  // namespace dune
