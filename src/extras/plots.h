// plots/: an SVG of every profile, written as soon as the profile is done,
// and index.html (index_page.h) at the end of the run.
//
// Plot files are named by the profile's place in the survey and its range
// name, with anything but letters, digits, '.', '-' and '_' made '_':
// "001-R-1.svg". The folder is made with the first profile (or at the end of
// a run without profiles).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "extras/exaggeration.h"
#include "extras/index_page.h"
#include "extras/map_sites.h"
#include "results/results.h"
#include "records/output_file.h"

namespace dune {

// A plot's footer names the inputs by this many hexadecimal digits of their
// SHA-256 (48 bits: two files that differ share them once in 2^48).
constexpr std::size_t kDigestShown = 12;

// The plot footer's digest of what the profile's plot was made from:
// "COUNTY.IN lines 2–12  ·  COUNTY.IN 3f2a9c1b7d0e  ·  COUNTY.100 …  ·
// --placement=legacy".
std::string input_digest_line(const SurveyedProfile& p,
                              const std::vector<std::pair<std::string, std::string>>& inputs,
                              const std::vector<std::string>& model_options);

// "001-R-1.svg" for the first profile, range "R-1".
std::string plot_file_name(long number, std::string_view RNG);
// Whether `name` is one that plot_file_name gives.
bool is_plot_file_name(std::string_view name);

class PlotWriter : public ResultWriter {
 public:
  // `folder`: the path of the plots folder, as messages name it; with a
  // set, every file is staged there.
  PlotWriter(std::string folder, const Exaggeration& exaggeration, OutputSet* set = nullptr);
  // The page gets a plan view of the profiles the map placed (the map's
  // writer places each before this one sees it).
  void show_plan_view(std::shared_ptr<const MapSites> sites) {
    sites_ = std::move(sites);
    plan_view_ = true;
  }
  // Without the map, the page's county volume and its chart along the
  // shore from the monuments of monuments.csv alone (page_monuments.h).
  void show_county_volume(std::shared_ptr<const MapSites> sites) { sites_ = std::move(sites); }
  // Each plot's footer names what it was made from, so that a printed plot
  // can be traced: the profile's lines of COUNTY.IN, the first digits of the
  // inputs' SHA-256 (file, digest) and the options that change the model's
  // results.
  void show_provenance(std::vector<std::pair<std::string, std::string>> inputs,
                       std::vector<std::string> model_options) {
    inputs_ = std::move(inputs);
    model_options_ = std::move(model_options);
  }
  void profile(const ProfileResult& r) override;
  void finish(const RunResult& r) override;

 private:
  void make_folder();

  std::string folder_;  // the plots folder, as messages name it
  Exaggeration exaggeration_;
  OutputSet* set_;
  bool made_ = false;
  std::vector<IndexRow> rows_;
  std::shared_ptr<const MapSites> sites_;  // null: no monuments, no county volume
  bool plan_view_ = false;
  std::vector<std::pair<std::string, std::string>> inputs_;
  std::vector<std::string> model_options_;
};

}  // namespace dune
