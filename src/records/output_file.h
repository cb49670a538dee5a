// An output file of whole lines: records are gathered in a buffer and
// handed to the file only whole, every write and the close are checked, and
// a write that fails (a full disk) leaves the file cut back to its last whole
// line.
//
// The files of a run are staged in an OutputSet: each is written as
// PATH.partial and takes the place of PATH only when the whole run has
// completed, so that a run that fails leaves the earlier PATH as it was.
// A partial file is always one the run created itself: whatever was at
// PATH.partial before (a stale file, a link planted there) is removed, never
// written through, and the file is created anew, exclusively, without
// following a link; it reaches the disk before it takes its place (see
// driver/run_folder.h).
// A set can also hold its files in memory, for a run whose results stay in
// the process: the same records, the same bytes, kept by path.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dune {

// Output files held in memory: the text of each by its path, an entry for
// every file created.
using MemoryFiles = std::map<std::string, std::string>;

// The files of one run, each written beside the file it is to replace.
// Its files are opened and closed by one thread at a time.
class OutputSet {
 public:
  OutputSet() = default;
  // The files held in `memory` (which must outlive the set), not written.
  explicit OutputSet(MemoryFiles& memory) : memory_(&memory) {}
  MemoryFiles* memory() const { return memory_; }

  // Where the file for `path` is written until the run completes.
  static std::string partial(const std::string& path) { return path + ".partial"; }

  // Called by OutputFile: `path`.partial was created; it was closed cleanly.
  void created(const std::string& path);
  void closed(const std::string& path);

  // Throws std::logic_error when a file is still open: the files are put
  // in place (PATH.partial renamed to PATH, in the order they were
  // created; see driver/run_folder.h) only once all are closed.
  void require_closed() const;

  // The paths of the files created so far, in the order created.
  const std::vector<std::string>& paths() const { return paths_; }
  bool holds(std::string_view path) const;

  // How a message on a failed run ends: where this run's records are, and
  // that the earlier results were kept. Empty when the run created nothing.
  std::string kept_note() const;

 private:
  MemoryFiles* memory_ = nullptr;
  std::vector<std::string> paths_;
  std::vector<bool> closed_;                          // by index in paths_
  std::unordered_map<std::string, std::size_t> at_;  // index in paths_ of each path
};

class OutputFile {
 public:
  enum class Open {
    Now,           // created, or emptied, by the constructor
    AtFirstWrite,  // created, or emptied, by its first record
    Never,         // never created: its records are dropped (a check writes nothing)
  };
  // `name` is how messages name the file. Throws Error("NAME: cannot
  // create: reason") when the file is to be created now and cannot be, or
  // when `path` is a folder, Error("NAME.partial: cannot create: reason")
  // when what is in the partial file's place cannot be removed. With a set, the file is written as
  // `path`.partial and `set` renames it when the run completes; with a set
  // in memory, the file is its entry there.
  OutputFile(std::string path, std::string name, Open when = Open::Now,
             OutputSet* set = nullptr);
  // A file held in `into.text` (which must outlive it): every record is
  // edited straight into it, nothing is created, and close() only ends the
  // writing. For records made in one place and written to their file in
  // another.
  struct IntoText {
    std::string* text;
  };
  OutputFile(IntoText into, std::string name);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  // Hands the records buffered so far to the file, ignoring errors (a run
  // that ended on an error keeps what it had written); use close().
  ~OutputFile();

  const std::string& name() const { return name_; }
  // Its records are dropped (Open::Never): a writer need not make them.
  bool drops() const { return discard_; }

  // Where the next record is built; creates the file when that waited for
  // its first record. Throws std::logic_error after close().
  std::string& buffer();
  // Called after each whole record: hands the buffer to the file once it
  // is large. Throws Error("NAME: reason") when the write fails.
  void record_done();
  // One or more whole records.
  void write(std::string_view records) {
    buffer().append(records);
    record_done();
  }

  // Hands everything to the file and closes it; throws Error("NAME:
  // reason") when a write or the close fails.
  void close();

  // The file is expected to grow to about `factor` times what it holds now:
  // a file held in memory makes room for that once, instead of being copied
  // to a larger place every time it outgrows its own, which holds up its
  // writer each time. Nothing for a file on disk.
  void expect_growth(double factor);

 private:
  void open_file();
  void flush();
  // Hands the buffer to the file; the error number when that fails, after
  // cutting the file back to the last line end that reached it.
  int write_buffer();
  // A staged file's bytes handed to it since the last call, started on
  // their way to the disk (the sync before it takes its place then waits
  // for less).
  void send_to_disk();

  std::string path_;
  std::string name_;
  bool is_open() const { return fd_ >= 0 || text_ != nullptr; }

  OutputSet* set_;
  int fd_ = -1;
  std::string* text_ = nullptr;  // the file's entry in the set's memory, once created
  std::string buffer_;
  std::size_t in_file_ = 0;  // bytes handed to the file so far, whole lines
  std::size_t on_its_way_ = 0;  // of those, started on their way to the disk
  bool failed_ = false;      // a write failed and was reported; what follows is dropped
  bool closed_ = false;
  bool discard_ = false;
  bool into_text_ = false;  // records edited straight into *text_
};

}  // namespace dune
