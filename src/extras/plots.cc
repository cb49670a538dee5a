/*
 * Writes one SVG per profile as its result arrives, then an index page at the end. Each profile
 * call draws and closes its plot, then keeps an index row in memory; finish turns the collected
 * rows into the page. The inputs' digests and the sites are kept by the writer, so they have to be
 * set before the calls that use them. Both calls create the folder if none has yet.
 */
#include "extras/plots.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "records/error.h"
#include "records/format.h"
#include "records/output_file.h"
#include "extras/index_page.h"
#include "extras/plan_view.h"
#include "extras/profile_svg.h"

namespace dune {
namespace {

bool kept_in_plot_name(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

// The lines of COUNTY.IN a profile's record takes: its two header lines,
// the spare line and its coordinate lines, five points a line (one line
// for none).
std::string record_lines(const SurveyedProfile& p) {
  const long n = std::clamp(p.header.NPA, 0, SurveyedProfile::kPoints);
  const long last = p.first_line + 2 + (n == 0 ? 1 : (n + 4) / 5);
  return std::to_string(p.first_line) + "\u2013" + std::to_string(last);
}

}  // namespace

std::string input_digest_line(const SurveyedProfile& p,
                              const std::vector<std::pair<std::string, std::string>>& inputs,
                              const std::vector<std::string>& model_options) {
  std::string s = p.first_line > 0 ? "COUNTY.IN lines " + record_lines(p) : std::string("in memory");
  for (const auto& [file, sha256] : inputs) {
    // A digest shorter than kDigestShown is shown whole.
    s += "  \u00b7  " + file + " " + sha256.substr(0, kDigestShown);
  }
  if (!model_options.empty()) {
    // One trailing space only, as each option brings its own leading space.
    s += "  \u00b7 ";
    for (const std::string& o : model_options) s += " " + o;
  }
  return s;
}

std::string plot_file_name(long number, std::string_view RNG) {
  std::string name = std::to_string(number);
  // Pads to three digits: 7 becomes 007, while 1000 keeps its four.
  if (name.size() < 3) name.insert(0, 3 - name.size(), '0');
  name += '-';
  const std::string_view shown = without_trailing_blanks(RNG);
  // Different ranges can end up with the same text here; the number in front keeps their files
  // apart.
  for (char c : shown) name += kept_in_plot_name(c) ? c : '_';
  if (shown.empty()) name += "profile";
  return name + ".svg";
}

bool is_plot_file_name(std::string_view name) {
  std::size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  constexpr std::string_view kSvg = ".svg";
  // The size test demands at least one character between the dash and the suffix, and keeps the
  // substr calls below in range.
  if (digits < 3 || name.size() <= digits + 1 + kSvg.size() || name[digits] != '-' ||
      name.substr(name.size() - kSvg.size()) != kSvg) {
    return false;
  }
  const std::string_view range = name.substr(digits + 1, name.size() - digits - 1 - kSvg.size());
  return std::all_of(range.begin(), range.end(), kept_in_plot_name);
}

PlotWriter::PlotWriter(std::string folder, const Exaggeration& exaggeration, OutputSet* set)
    : folder_(std::move(folder)), exaggeration_(exaggeration), set_(set) {}

void PlotWriter::make_folder() {
  made_ = true;
  if (::mkdir(folder_.c_str(), 0777) == 0) return;
  // Saved before lstat, which may overwrite errno.
  const int error = errno;
  struct stat st;
  // A link in the folder's place is not followed: the plots would go
  // wherever it points.
  if (error == EEXIST && ::lstat(folder_.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) throw Error(folder_ + ": cannot create: a link stands in its place (not followed)");
    if (S_ISDIR(st.st_mode)) return;
  }
  throw Error(folder_ + ": cannot create: " + std::strerror(error));
}

void PlotWriter::profile(const ProfileResult& r) {
  if (!made_) make_folder();
  // Counts from 1 and relies on rows_ growing by one per finished plot.
  const long number = static_cast<long>(rows_.size()) + 1;
  IndexRow row = index_row(r, number, plot_file_name(number, r.survey.header.RNG));
  const std::string path = folder_ + "/" + row.plot;
  OutputFile svg(path, path, OutputFile::Open::Now, set_);
  svg.write(profile_svg(r, exaggeration_,
                        input_digest_line(r.survey, inputs_, model_options_)));
  svg.close();
  // Added only after the close, so a plot whose writing threw gets no row.
  rows_.push_back(std::move(row));
}

void PlotWriter::finish(const RunResult& r) {
  if (!made_) make_folder();
  const std::string path = folder_ + "/index.html";
  OutputFile page(path, path, OutputFile::Open::Now, set_);
  const CountyVolume county = sites_ ? county_volume(*sites_) : CountyVolume{};
  // The digests the plots were given at the start against those the run
  // took of the bytes it read.
  std::vector<std::string> changed;
  if (r.record != nullptr) {
    for (const auto& given : inputs_) {
      const auto& read = r.record->inputs;
      // File and digest must both match, so an input absent from the run's record counts as
      // changed too.
      if (std::find(read.begin(), read.end(), given) == read.end()) changed.push_back(given.first);
    }
  }
  page.write(index_page(r, rows_, sites_ && plan_view_ ? plan_view_section(*sites_) : "",
                        sites_ ? &county : nullptr, changed));
  page.close();
}

}  // namespace dune
