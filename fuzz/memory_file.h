// The fuzz input as an open file, for the readers that take a FILE*.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace dune::fuzzing {

// A read-only stream over a private copy of the input. The copy must
// outlive the reader the stream is handed to: declare it first.
class MemoryBytes {
 public:
  MemoryBytes(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {
    bytes_.push_back(0);  // fmemopen wants a buffer, also for an empty input
  }
  // A new stream over the bytes, nullptr if the C library has none.
  std::FILE* open() { return fmemopen(bytes_.data(), bytes_.size() - 1, "r"); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace dune::fuzzing
