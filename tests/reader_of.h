// A RecordReader over text held in an anonymous temporary file, for the
// tests of the readers.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "records/record_file.h"

namespace dune::testing {

inline RecordReader reader_of(std::string_view content, std::string name = "COUNTY.IN") {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) throw std::runtime_error("tmpfile failed");
  std::fwrite(content.data(), 1, content.size(), f);
  std::rewind(f);
  return RecordReader(std::move(name), f);
}

}  // namespace dune::testing
