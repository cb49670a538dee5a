// plots/: an SVG of every profile, written as soon as the profile is done,
// and index.html at the end of the run: the run's titles and parameters,
// its totals, and a table of every profile linking to its plot, sorted by
// a click on a column heading. The page holds its style and script itself
// and needs nothing but the SVG files beside it.
//
// Plot files are named by the profile's place in the survey and its range
// name, with anything but letters, digits, '.', '-' and '_' made '_':
// "001-R-1.svg". The folder is made with the first profile (or at the end of
// a run without profiles).
#pragma once

#include <string>
#include <vector>

#include "extras/exaggeration.h"
#include "extras/results.h"

namespace dune {

// A contour's retreat for the table: its distance eroded (DIST) with the
// sign turned, landward positive, as the engineer reads "recession".
struct Recession {
  enum class Kind { None, CutThrough, Moved } kind = Kind::None;
  float feet = 0.0f;  // -DIST, when Moved
};

// What the page keeps of a profile.
struct IndexRow {
  std::string range;  // the name as shown
  std::string plot;   // file name of the SVG
  int IRNG = 0;
  float A = 0.0f;
  double WTL = 0.0;
  int IDUNE = 0;
  double VOLE = 0.0;
  Recession plus8, msl;  // the +8 ft and the mean-sea-level contour
};

// The recession of the contour at `elevation` ft: none when the grid has no
// such contour, cut through when it lies above the highest one standing.
Recession recession_at(const WorkingGrid& g, int ITOP, float elevation);

// "001-R-1.svg" for the first profile, range "R-1".
std::string plot_file_name(long number, std::string_view RNG);

std::string index_page(const RunResult& run, const std::vector<IndexRow>& rows);

class PlotWriter : public ResultWriter {
 public:
  // `folder`: the path of the plots folder, as messages name it.
  PlotWriter(std::string folder, const Exaggeration& exaggeration);
  void profile(const ProfileResult& r) override;
  void finish(const RunResult& r) override;

 private:
  void make_folder();

  std::string folder_;  // the plots folder, as messages name it
  Exaggeration exaggeration_;
  bool made_ = false;
  std::vector<IndexRow> rows_;
};

}  // namespace dune
