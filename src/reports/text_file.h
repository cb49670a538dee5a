// A text output file for the tables and plots: written through a buffer in
// whole records, every write and the close checked.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace dune {

class TextFile {
 public:
  // Creates, or empties, `path`; throws Error("NAME: cannot create: reason").
  // `name` is how messages name the file.
  TextFile(std::string path, std::string name);
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  // Hands the whole records buffered so far to the file, ignoring errors
  // (a run that ended on an error keeps what it had written); use close().
  ~TextFile();

  const std::string& name() const { return name_; }

  // One or more whole records. Throws Error("NAME: reason") when a write of
  // the buffer to the file fails.
  void write(std::string_view records);

  // Hands everything to the file and closes it; throws Error("NAME: reason")
  // when a write or the close fails.
  void close();

 private:
  void flush();

  std::string name_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace dune
