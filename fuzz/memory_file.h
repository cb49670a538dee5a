// The fuzz input as an open file, for the readers that take a FILE*.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace dune::fuzzing {

// A read-only stream over a private copy of the bytes (the copy outlives
// the stream). An empty input is an empty file.
class MemoryFile {
 public:
  MemoryFile(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {
    if (size == 0) bytes_.push_back(0);
    file_ = fmemopen(bytes_.data(), size == 0 ? 0 : size, "r");
    if (file_ == nullptr) file_ = std::tmpfile();
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  // The stream, handed over to its reader, which closes it.
  std::FILE* release() { return std::exchange(file_, nullptr); }
  ~MemoryFile() {
    if (file_ != nullptr) std::fclose(file_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::FILE* file_ = nullptr;
};

}  // namespace dune::fuzzing
