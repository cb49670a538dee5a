// The folder a run writes to, kept safe from a second run and from a crash.
//
// One run at a time: a run holds an advisory lock (flock) on the folder's
// lock file, dune-erosion.lock, from its start to its end; a second run of
// the folder, in another process or the same one, stops at once. The file
// holds the process id of the run that holds it; the run removes it as it
// ends (one killed leaves it, unlocked, for the next run to take).
//
// All or nothing: a run that completed puts its files in place by renaming
// each FILE.partial to FILE. Before the first rename it writes the list of
// them to dune-erosion.journal (on the disk before anything is renamed), and
// removes it after the last; a run that finds the journal finishes the
// renames of the run that was stopped among them before it does anything
// else.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "driver/run_options.h"
#include "records/output_file.h"

namespace dune {

// The lock of one folder, held for the object's life.
class FolderLock {
 public:
  // The lock of `dir`, for a run: the lock file is created (exclusively,
  // never through a link) when it is not there. Throws Error("DIR: another
  // run holds this folder (process N)") when another run holds it, or
  // Error("DIR/dune-erosion.lock: cannot lock: reason").
  static FolderLock for_run(const std::string& dir);
  // For a check, which writes nothing: throws as for_run() does when a run
  // holds the folder; creates no lock file and holds nothing once it returns.
  static void check_free(const std::string& dir);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  ~FolderLock();

 private:
  FolderLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void release();
  int fd_ = -1;
  std::string path_;
};

// Puts the staged files of `outputs`, all in `dir` or its plots folder and
// all closed, in place through the journal. Throws Error("PATH: cannot
// replace: reason") when a rename fails (the journal then stays, for the
// next run to finish what can be finished).
void replace_files(const std::string& dir, const OutputSet& outputs);

// Finishes the replacement a journal in `dir` records, when there is one:
// the one line to say so ("" when there was no journal). Throws Error
// naming the journal when it is not one this program wrote or a rename
// fails. The caller holds the folder's lock.
std::string finish_replacement(const std::string& dir);

// Whether `dir` holds a journal of an unfinished replacement.
bool has_journal(const std::string& dir);

// A file a run writes, as named from its folder: one of the eight, the
// tables, the map, the run record, plots/index.html or a plot.
bool is_run_file(std::string_view name);

}  // namespace dune
