// An output file of whole lines: records are gathered in a buffer and
// handed to the file only whole, every write and the close are checked, and
// a write that fails (a full disk) leaves the file cut back to its last whole
// line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace dune {

class OutputFile {
 public:
  enum class Open {
    Now,           // created, or emptied, by the constructor
    AtFirstWrite,  // created, or emptied, by its first record
    Never,         // never created: its records are dropped (a check writes nothing)
  };
  // `name` is how messages name the file. Throws Error("NAME: cannot
  // create: reason") when the file is to be created now and cannot be.
  OutputFile(std::string path, std::string name, Open when = Open::Now);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  // Hands the records buffered so far to the file, ignoring errors (a run
  // that ended on an error keeps what it had written); use close().
  ~OutputFile();

  const std::string& name() const { return name_; }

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

 private:
  void open_file();
  void flush();
  // Hands the buffer to the file; the error number when that fails, after
  // cutting the file back to the last line end that reached it.
  int write_buffer();

  std::string path_;
  std::string name_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  std::size_t in_file_ = 0;  // bytes handed to the file so far, whole lines
  bool failed_ = false;      // a write failed and was reported; what follows is dropped
  bool closed_ = false;
  bool discard_ = false;
};

}  // namespace dune
