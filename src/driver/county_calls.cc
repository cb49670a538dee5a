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
#include "driver/stop_signals.h"
#include "driver/the_run.h"

namespace dune {
namespace {

// Runs `work(options)`. Where a run in chunks failed (its writing, or its
// threads could not be started), `undo()` takes back what it made and
// `work` runs again from the start on one thread, with the messages said
// before it alone: its files and messages are then those of a run on one
// thread.
template <class Work, class Undo>
void alone_if_chunks_fail(RunOptions& options, Diagnostics& diagnostics, Work work, Undo undo) {
  const Diagnostics before = diagnostics;
  try {
    work(options);
  } catch (const ChunkedRunFailed&) {
    undo();
    diagnostics = before;
    options.cores = 1;
    options.chunk = 0;
    work(options);
  }
}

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

// A run whose files go to a folder: the folder made (for --out) and claimed
// (its lock, held to the end, past the files' last change), and at the end
// of a run that failed its files kept as partial files, or, when it wrote
// none, the lock and the folders made for it taken away again.
class FolderRun {
 public:
  OutputSet outputs;

  void claim(const std::string& out, bool make, Purpose purpose, Diagnostics& diagnostics) {
    if (make) made_.make(out);
    lock_ = claim_folder(out, purpose == Purpose::Run, diagnostics);
    claimed_ = true;  // the folder is this run's: its earlier partial files may go
  }
  // Runs `work(options)` in the folder claimed (see alone_if_chunks_fail):
  // the run on one thread that may follow takes the same claim (no other
  // run can take the folder in between), the chunked run's files thrown
  // away.
  template <class Work>
  void run(RunOptions& options, Diagnostics& diagnostics, Work work) {
    alone_if_chunks_fail(options, diagnostics, work, [&] {
      for (const std::string& path : outputs.paths()) std::remove(OutputSet::partial(path).c_str());
      outputs = OutputSet();
    });
  }

  // `staged`: the run was to write its files (not a check).
  void end(const std::string& inputs_dir, const std::string& out, const RunOptions& options,
           const std::vector<InputDigest>& inputs, bool staged, Diagnostics& diagnostics) {
    if (staged && claimed_ && diagnostics.errors() > 0) {
      keep_failed_outputs(inputs_dir, out, options, inputs, outputs, diagnostics);
      diagnostics.end_errors_with(outputs.kept_note());
    }
    if (diagnostics.errors() > 0 && outputs.paths().empty()) {
      lock_.reset();  // its file goes with it
      made_.take_away();
    }
  }

 private:
  MadeFolders made_;
  std::optional<FolderLock> lock_;
  bool claimed_ = false;
};

// A run a signal stopped: said in the messages, the signal in the outcome.
void interrupted(const std::string& out, const Interrupted& i, Diagnostics& diagnostics, CountyOutcome& outcome) {
  diagnostics.error((out.empty() ? std::string(".") : out) + ": interrupted");
  outcome.stop_signal = i.signal;
}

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
  FolderRun folder;
  OutputSet& outputs = folder.outputs;
  OutputSet* const staged = purpose == Purpose::Run ? &outputs : nullptr;
  const std::string& out = output_folder(dir, options);
  RunOptions run = options;
  std::vector<InputDigest> inputs;  // as the run read them
  try {
    folder.claim(out, staged != nullptr && !options.out.empty(), purpose, diagnostics);
    folder.run(run, diagnostics, [&](const RunOptions& this_run) {
      outcome = CountyOutcome();
      inputs.clear();
      stop_if_asked();
      {
        CountyInput in(dir, diagnostics, purpose == Purpose::Run ? OnError::Stop : OnError::ReadOn);
        if (needs_input_digests(out, this_run)) in.keep_digests(&inputs);
        ResultWriters extra = folder_extras(dir, out, this_run, staged, in, inputs, diagnostics);
        run_the_county(in, out, this_run, purpose, diagnostics, staged, std::move(extra), outcome);
      }  // every file of the run closed
      stop_if_asked();
      if (staged != nullptr) {
        complete_outputs(dir, out, this_run, inputs, outputs, diagnostics, outcome.parameters);
      } else if (diagnostics.errors() == 0) {
        warn_about_earlier_extras(dir, out, this_run, inputs, diagnostics);  // as the run would
      }
    });
  } catch (const Interrupted& i) {
    interrupted(out, i, diagnostics, outcome);
  } catch (const Reported&) {
  } catch (const Error& e) {
    diagnostics.error(e.what());
  }
  folder.end(dir, out, run, inputs, staged != nullptr, diagnostics);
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
  FolderRun folder;
  OutputSet& outputs = folder.outputs;
  const std::string& out = options.out;
  RunOptions run = options;
  try {
    folder.claim(out, true, Purpose::Run, diagnostics);
    folder.run(run, diagnostics, [&](const RunOptions& this_run) {
      outcome = CountyOutcome();
      stop_if_asked();
      {
        CountyFromMemory in(county, profiles, diagnostics);
        run_the_county(in, out, this_run, Purpose::Run, diagnostics, &outputs, memory_extras(this_run, nullptr, columns),
                       outcome);
      }  // every file of the run closed
      stop_if_asked();
      complete_outputs(out, out, this_run, {}, outputs, diagnostics, outcome.parameters);
    });
  } catch (const Interrupted& i) {
    interrupted(out, i, diagnostics, outcome);
  } catch (const Reported&) {
  } catch (const Error& e) {
    diagnostics.error(e.what());
  }
  folder.end(out, out, run, {}, true, diagnostics);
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
  RunOptions run = options;
  // The columns as given (empty), for a run on one thread after chunks that failed.
  const std::optional<ResultColumns> given =
      columns != nullptr && runs_in_chunks(options.cores, options.chunk) ? std::optional(*columns) : std::nullopt;
  try {
    alone_if_chunks_fail(run, diagnostics, [&](const RunOptions& this_run) {
      outcome = CountyOutcome();
      OutputSet held(files != nullptr ? *files : none);
      OutputSet* const staged = files != nullptr && purpose == Purpose::Run ? &held : nullptr;
      ResultWriters extra = memory_extras(this_run, staged, columns);
      CountyFromMemory in(county, profiles, diagnostics);
      run_the_county(in, "", this_run, purpose, diagnostics, staged, std::move(extra), outcome);
    }, [&] {
      if (files != nullptr) files->clear();
      if (given) *columns = *given;
    });
  } catch (const Error& e) {
    diagnostics.error(e.what());
  }
  conclude(diagnostics, outcome);
  return outcome;
}

}  // namespace dune
