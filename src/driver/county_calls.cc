#include "driver/county_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "driver/chunked_run.h"
#include "driver/county_in_memory.h"
#include "driver/county_input.h"
#include "driver/run_extras.h"
#include "driver/run_folder.h"
#include "driver/run_outputs.h"
#include "driver/the_run.h"

namespace dune {
namespace {

// Where a run writes: --out, or the county's own folder.
const std::string& output_folder(const std::string& dir, const RunOptions& options) {
  return options.out.empty() ? dir : options.out;
}

// The folders made for --out, from the outermost: each part of its name
// that was not there. A run that fails before it creates a file there
// takes them away again, so that a missing input leaves no empty folder
// behind; rmdir takes away only an empty folder (never a link, nor one
// another process has put a file in since).
class MadeFolders {
 public:
  MadeFolders() = default;
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;

  // Throws Error("DIR: cannot create the folder: reason").
  void make(const std::string& dir) {
    std::filesystem::path so_far;
    for (const std::filesystem::path& part : std::filesystem::path(dir)) {
      so_far /= part;
      if (part.empty()) continue;  // a name that ends in a slash
      if (::mkdir(so_far.c_str(), 0777) == 0) {
        made_.push_back(so_far.string());
        continue;
      }
      const int error = errno;
      struct stat st;
      if (error == EEXIST && ::stat(so_far.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
      throw Error(dir + ": cannot create the folder: " + std::strerror(error == EEXIST ? ENOTDIR : error));
    }
  }

  // The folders made, innermost first, as far as each is empty.
  void take_away() {
    for (auto at = made_.rbegin(); at != made_.rend() && ::rmdir(at->c_str()) == 0; ++at) {
    }
    made_.clear();
  }

 private:
  std::vector<std::string> made_;
};

// The end of every run: the messages and the status.
void conclude(const Diagnostics& diagnostics, CountyOutcome& outcome) {
  outcome.status = diagnostics.errors() > 0 ? 1 : 0;
  outcome.warnings = diagnostics.warnings();
  outcome.warning_lines = diagnostics.warning_lines();
  outcome.warnings_by_name = diagnostics.warnings_by_name();
  outcome.messages = diagnostics.render();
}

}  // namespace

CountyOutcome run_county(const std::string& dir, const RunOptions& options, Purpose purpose) {
  CountyOutcome outcome;
  Diagnostics diagnostics;
  OutputSet outputs;
  OutputSet* const staged = purpose == Purpose::Run ? &outputs : nullptr;
  const std::string& out = output_folder(dir, options);
  std::vector<InputDigest> inputs;  // as the run read them
  MadeFolders made;
  std::optional<FolderLock> lock;  // held to the end, past the files' last change
  bool claimed = false;            // the folder is this run's: its earlier partial files may go
  try {
    if (staged != nullptr && !options.out.empty()) made.make(out);
    lock = claim_folder(out, purpose == Purpose::Run, diagnostics);
    claimed = true;
    stop_if_asked();
    {
      CountyInput in(dir, diagnostics, purpose == Purpose::Run ? OnError::Stop : OnError::ReadOn);
      if (needs_input_digests(out, options)) in.keep_digests(&inputs);
      ResultWriters extra = folder_extras(dir, out, options, staged, in, inputs, diagnostics);
      run_the_county(in, out, options, purpose, diagnostics, staged, std::move(extra), outcome);
    }  // every file of the run closed
    stop_if_asked();
    if (staged != nullptr) {
      complete_outputs(dir, out, options, inputs, outputs, diagnostics, outcome.parameters);
    } else if (diagnostics.errors() == 0) {
      warn_about_earlier_extras(out, options, inputs, diagnostics);  // as the run would
    }
  } catch (const Interrupted& i) {
    diagnostics.error((out.empty() ? std::string(".") : out) + ": interrupted");
    outcome.stop_signal = i.signal;
  } catch (const ChunkedRunFailed&) {
    // The run on one thread, from the start, stops where this one did and
    // says why: its files, in place of those written so far, and its messages.
    for (const std::string& path : outputs.paths()) std::remove(OutputSet::partial(path).c_str());
    lock.reset();
    RunOptions alone = options;
    alone.cores = 1;
    alone.chunk = 0;
    return run_county(dir, alone, purpose);
  } catch (const Reported&) {
  } catch (const Error& e) {
    diagnostics.error(e.what());
  }
  if (staged != nullptr && claimed && diagnostics.errors() > 0) {
    keep_failed_outputs(dir, out, options, inputs, outputs, diagnostics);
    diagnostics.end_errors_with(outputs.kept_note());
  }
  if (diagnostics.errors() > 0 && outputs.paths().empty()) {
    lock.reset();  // its file goes with it
    made.take_away();
  }
  conclude(diagnostics, outcome);
  return outcome;
}

CountyOutcome run_county(const CountyInMemory& county, const RunOptions& options, MemoryFiles& files) {
  ListedProfiles profiles(county.profiles);
  return run_county(county, profiles, options, &files);
}

namespace {

// A county in memory run into the folder options.out: its eight files
// written and put in place there as a run of a folder puts its own (the
// folder's lock, partial files, the journal), none held in memory.
CountyOutcome run_into_folder(const CountyInMemory& county, ProfileSupply& profiles, const RunOptions& options,
                              ResultColumns* columns) {
  CountyOutcome outcome;
  Diagnostics diagnostics;
  diagnostics.name_file(kMemoryParameters);
  diagnostics.name_file(kMemorySurvey);
  OutputSet outputs;
  const std::string& out = options.out;
  MadeFolders made;
  std::optional<FolderLock> lock;  // held to the end, past the files' last change
  bool claimed = false;
  try {
    made.make(out);
    lock = claim_folder(out, true, diagnostics);
    claimed = true;
    stop_if_asked();
    {
      CountyFromMemory in(county, profiles, diagnostics);
      run_the_county(in, out, options, Purpose::Run, diagnostics, &outputs, memory_extras(options, nullptr, columns),
                     outcome);
    }  // every file of the run closed
    stop_if_asked();
    complete_outputs(out, out, options, {}, outputs, diagnostics, outcome.parameters);
  } catch (const Interrupted& i) {
    diagnostics.error(out + ": interrupted");
    outcome.stop_signal = i.signal;
  } catch (const Reported&) {
  } catch (const Error& e) {
    diagnostics.error(e.what());
  }
  if (claimed && diagnostics.errors() > 0) {
    keep_failed_outputs(out, out, options, {}, outputs, diagnostics);
    diagnostics.end_errors_with(outputs.kept_note());
  }
  if (diagnostics.errors() > 0 && outputs.paths().empty()) {
    lock.reset();  // its file goes with it
    made.take_away();
  }
  conclude(diagnostics, outcome);
  return outcome;
}

}  // namespace

CountyOutcome run_county(const CountyInMemory& county, ProfileSupply& profiles, const RunOptions& options,
                         MemoryFiles* files, ResultColumns* columns, Purpose purpose) {
  if (!options.out.empty() && purpose == Purpose::Run) return run_into_folder(county, profiles, options, columns);
  CountyOutcome outcome;
  Diagnostics diagnostics;
  diagnostics.name_file(kMemoryParameters);
  diagnostics.name_file(kMemorySurvey);
  MemoryFiles none;
  OutputSet held(files != nullptr ? *files : none);
  OutputSet* const staged = files != nullptr && purpose == Purpose::Run ? &held : nullptr;
  try {
    ResultWriters extra = memory_extras(options, staged, columns);
    CountyFromMemory in(county, profiles, diagnostics);
    run_the_county(in, "", options, purpose, diagnostics, staged, std::move(extra), outcome);
  } catch (const Error& e) {
    diagnostics.error(e.what());
  }
  conclude(diagnostics, outcome);
  return outcome;
}

}  // namespace dune
