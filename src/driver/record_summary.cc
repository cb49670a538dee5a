/*
 * Puts a run's messages, file names and input digests into the form its record uses. Paths lose
 * the county folder in front, digests are sorted by the table of input files, and record_summary()
 * joins both with the words of the options. Lists taken by value are changed as copies, so the
 * caller's stay as they were.
 */
#include "driver/record_summary.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "driver/option_table.h"
#include "driver/run_record.h"

namespace dune {
namespace {

// `path` as the record names it: from the county's folder.
std::string relative(const std::string& dir, const std::string& path) {
  const std::string prefix = county_file(dir, "");
  // Only a prefix at the very start is cut: with the prefix "county/", "county/a.csv" becomes
  // "a.csv", while "see county/a.csv" stays whole.
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

}  // namespace

std::vector<std::string> relative_lines(const std::string& dir, std::vector<std::string> lines) {
  for (std::string& line : lines) line = relative(dir, line);
  return lines;
}

std::vector<std::string> relative_files(const std::string& dir, const OutputSet& outputs, const char* suffix) {
  std::vector<std::string> files;
  for (const std::string& path : outputs.paths()) files.push_back(relative(dir, path) + suffix);
  return files;
}

std::vector<InputDigest> in_record_order(std::vector<InputDigest> digests) {
  const auto rank = [](const InputDigest& d) {
    // A file not in the table ranks one past its last entry, so it sorts behind the listed ones.
    const auto at = std::find(std::begin(kInputFiles), std::end(kInputFiles), std::string_view(d.file));
    return at - std::begin(kInputFiles);
  };
  std::stable_sort(digests.begin(), digests.end(),
                   [&](const InputDigest& a, const InputDigest& b) { return rank(a) < rank(b); });
  return digests;
}

RunRecordSummary record_summary(const std::string& dir, const RunOptions& options,
                                const std::vector<InputDigest>& inputs, const Diagnostics& diagnostics) {
  RunRecordSummary summary{option_words(options), {},
                           relative_lines(dir, diagnostics.warning_lines())};
  for (const InputDigest& in : in_record_order(inputs)) {
    summary.inputs.emplace_back(in.file, in.sha256);
  }
  return summary;
}

}  // namespace dune
