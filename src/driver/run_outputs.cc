#include "driver/run_outputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "driver/run_folder.h"
#include "driver/record_summary.h"
#include "driver/run_record.h"
#include "extras/plots.h"
#include "records/error.h"
#include "records/record_file.h"
#include "records/text.h"

namespace dune {
namespace {

bool writes_extras(const RunOptions& options) {
  for (const ExtraOutput& e : kExtraOutputs) {
    if (e.asked(options)) return true;
  }
  return false;
}

// A file, or a link, but not a folder.
bool file_at(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The record an earlier run left, when it is a regular file of a record's
// size: a link, a FIFO or a device planted in its place is no record (and
// is neither followed nor waited on).
std::optional<StoredRecord> stored_record(const std::string& path) {
  constexpr off_t kLargestRecord = 64 << 20;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<StoredRecord> record;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestRecord) {
    record.emplace();
    record->text.resize(static_cast<std::size_t>(st.st_size));
    const ssize_t n = ::pread(fd, record->text.data(), record->text.size(), 0);
    record->text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  ::close(fd);
  return record;
}

// Why an extra the run did not write may not belong to its results, or ""
// when the record says it comes from the same inputs.
std::string earlier_extra_problem(const std::optional<StoredRecord>& record,
                                  const std::string& record_name, const std::string& listed,
                                  bool reads_monuments, const std::vector<InputDigest>& inputs) {
  if (!record) return "made by an earlier run, and no " + record_name + " says from which inputs";
  if (!record->lists(listed)) return "made by an earlier run than the one " + record_name + " records";
  std::string changed;
  for (const InputDigest& in : inputs) {
    if (in.file == kMonumentsTable && !reads_monuments) continue;
    if (record->sha256_of(in.file) == in.sha256) continue;
    changed += (changed.empty() ? "" : " and ") + in.file;
  }
  if (changed.empty()) return "";
  return "made by an earlier run from another " + changed + " (" + record_name + ")";
}

// monuments.csv beside the inputs as it is now, for a run that did not read
// it: its digest, or none ("") where it is gone or cannot be read.
InputDigest monuments_now(const std::string& inputs_dir) {
  InputDigest now{kMonumentsTable, 0, ""};
  try {
    now.sha256 = RecordReader::open(county_file(inputs_dir, kMonumentsTable), kMonumentsTable).whole_file_sha256();
  } catch (const Error&) {
  }
  return now;
}

}  // namespace

void warn_about_earlier_extras(const std::string& inputs_dir, const std::string& dir, const RunOptions& options,
                               const std::vector<InputDigest>& inputs, Diagnostics& diagnostics) {
  struct Extra {
    std::string listed;    // as the record lists it
    std::string shown;     // as the warning names it
    const char* option;    // the option that writes it
    bool written;          // by this run
    bool reads_monuments;  // made from monuments.csv too, where its run read it
  };
  std::vector<Extra> extras;
  for (const ExtraOutput& e : kExtraOutputs) {
    extras.push_back(Extra{e.file, county_file(dir, e.shown), e.option, e.asked(options), e.reads_monuments});
  }
  const std::string record_name = county_file(dir, kRunRecordFile);
  std::optional<std::optional<StoredRecord>> record;
  std::vector<InputDigest> read = in_record_order(inputs);
  bool monuments = std::any_of(read.begin(), read.end(), [](const InputDigest& d) { return d.file == kMonumentsTable; });
  for (const Extra& e : extras) {
    if (e.written || !file_at(county_file(dir, e.listed.c_str()))) continue;
    if (!record) record = stored_record(record_name);
    // A page or map made from monuments.csv is compared with it as it is
    // now, also by a run that does not read it.
    if (e.reads_monuments && !monuments && *record && !(*record)->sha256_of(kMonumentsTable).empty()) {
      read.push_back(monuments_now(inputs_dir));
      monuments = true;
    }
    const std::string problem = earlier_extra_problem(*record, record_name, e.listed, e.reads_monuments, read);
    if (problem.empty()) continue;
    diagnostics.warning(e.shown, 0, "stale-extras",
                        problem + "; rerun with " + e.option + " to bring it up to date");
  }
}

namespace {

void write_record(const std::string& dir, OutputSet& outputs, const RunRecord& record) {
  const std::string path = county_file(dir, kRunRecordFile);
  OutputFile file(path, path, OutputFile::Open::Now, &outputs);
  file.write(run_record_json(record));
  file.close();
}

// Calls `f` with the plots folder, opened, and the name of each of its
// entries, if there is one. A link in the folder's place is not followed:
// what it points to is no plot of this folder's, even when named as one.
void for_each_in_plots(const std::string& dir, const std::function<void(int, const std::string&)>& f) {
  const int fd = ::open(county_file(dir, kPlotsFolder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* const folder = ::fdopendir(fd);
  if (folder == nullptr) {
    ::close(fd);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(folder)) names.emplace_back(e->d_name);
  for (const std::string& name : names) f(::dirfd(folder), name);
  ::closedir(folder);
}

void remove_stale_partial(const std::string& path, const OutputSet& outputs) {
  if (outputs.holds(path)) return;
  const std::string partial = OutputSet::partial(path);
  if (file_at(partial)) ::unlink(partial.c_str());
}

void remove_stale_partials(const std::string& dir, const OutputSet& outputs) {
  for (const char* file : kEightFiles) remove_stale_partial(county_file(dir, file), outputs);
  for (const ExtraOutput& e : kExtraOutputs) remove_stale_partial(county_file(dir, e.file), outputs);
  remove_stale_partial(county_file(dir, kRunRecordFile), outputs);
  const std::string folder = county_file(dir, kPlotsFolder) + "/";
  constexpr std::string_view kPartial = ".partial";
  for_each_in_plots(dir, [&](int plots, const std::string& name) {
    if (name.size() <= kPartial.size() || name.substr(name.size() - kPartial.size()) != kPartial) {
      return;
    }
    const std::string file = name.substr(0, name.size() - kPartial.size());
    if (is_plot_file_name(file) && !outputs.holds(folder + file)) ::unlinkat(plots, name.c_str(), 0);
  });
}

// The plots of profiles this run did not draw: an earlier survey had more.
void remove_undrawn_plots(const std::string& dir, const OutputSet& outputs) {
  const std::string folder = county_file(dir, kPlotsFolder) + "/";
  for_each_in_plots(dir, [&](int plots, const std::string& name) {
    // unlinkat without AT_REMOVEDIR leaves a folder of that name alone.
    if (is_plot_file_name(name) && !outputs.holds(folder + name)) ::unlinkat(plots, name.c_str(), 0);
  });
}

}  // namespace

std::optional<FolderLock> claim_folder(const std::string& dir, bool run, Diagnostics& diagnostics) {
  if (!run && !has_journal(dir)) {
    FolderLock::check_free(dir);
    return std::nullopt;
  }
  std::optional<FolderLock> lock(FolderLock::for_run(dir));
  const std::string finished = finish_replacement(dir);
  if (!finished.empty()) diagnostics.warning(county_file(dir, kJournalFile), 0, "finished-replacement", finished);
  return lock;
}

std::string write_files(const std::string& dir, const MemoryFiles& files) {
  const FolderLock lock = FolderLock::for_run(dir);
  const std::string finished = finish_replacement(dir);
  OutputSet staged;
  try {
    for (const auto& [name, text] : files) {
      const std::string path = county_file(dir, name.c_str());
      if (!is_run_file(name)) throw Error(path + ": not a file of a run");
      OutputFile file(path, path, OutputFile::Open::Now, &staged);
      file.write(text);
      file.close();
    }
    replace_files(dir, staged);
  } catch (const Error& e) {
    // Before its journal, nothing was renamed; after it, the next writer
    // or run finishes what can be finished.
    if (!has_journal(dir)) {
      for (const std::string& path : staged.paths()) ::unlink(OutputSet::partial(path).c_str());
    }
    throw Error(std::string(e.what()) + "; the earlier files are kept");
  }
  return finished.empty() ? "" : one_line(county_file(dir, kJournalFile)) + ": warning: " + finished;
}

void complete_outputs(const std::string& inputs_dir, const std::string& dir, const RunOptions& options,
                      const std::vector<InputDigest>& inputs, OutputSet& outputs, Diagnostics& diagnostics,
                      const std::vector<std::string>& parameters) {
  warn_about_earlier_extras(inputs_dir, dir, options, inputs, diagnostics);
  if (writes_extras(options)) {
    write_record(dir, outputs,
                 RunRecord{option_words(options), in_record_order(inputs), relative_files(dir, outputs, ""),
                           relative_lines(inputs_dir, diagnostics.warning_lines()), {},
                           diagnostics.warnings_by_name(), parameters});
  }
  replace_files(dir, outputs);
  if (options.plot) remove_undrawn_plots(dir, outputs);
  remove_stale_partials(dir, outputs);
}

void keep_failed_outputs(const std::string& inputs_dir, const std::string& dir, const RunOptions& options,
                         const std::vector<InputDigest>& inputs, OutputSet& outputs,
                         const Diagnostics& diagnostics) {
  if (writes_extras(options) && !outputs.paths().empty()) {
    const RunRecord record{option_words(options), in_record_order(inputs),
                           relative_files(dir, outputs, ".partial"),
                           relative_lines(inputs_dir, diagnostics.warning_lines()),
                           relative_lines(inputs_dir, diagnostics.error_lines()),
                           diagnostics.warnings_by_name()};
    try {
      write_record(dir, outputs, record);
    } catch (const Error&) {
      // The run's own message says what failed; a record cut short is no record.
      ::unlink(OutputSet::partial(county_file(dir, kRunRecordFile)).c_str());
    }
  }
  remove_stale_partials(dir, outputs);
}

bool needs_input_digests(const std::string& dir, const RunOptions& options) {
  if (writes_extras(options)) return true;
  for (const ExtraOutput& e : kExtraOutputs) {
    if (file_at(county_file(dir, e.file))) return true;
  }
  return false;
}

std::string output_folder_problem(const std::string& dir) {
  const std::string folder = dir.empty() ? "." : dir;
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return "";
  return folder + ": the run cannot create its files in this folder: " + std::strerror(errno);
}

}  // namespace dune
