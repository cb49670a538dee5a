// What a read line holds that its record does not read as the writer of the
// file probably meant: a value beside a blank field, characters between the
// fields or past the end of the record, blanks inside a number, and real
// fields whose implied decimals change their value. Fields that could not
// be read are reported as errors already and are not looked at again.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "records/diagnostics.h"
#include "records/format.h"

namespace dune {

// A field a read statement took from the line.
struct FieldRead {
  std::size_t start = 0;  // 0-based column
  const Descriptor* descriptor = nullptr;
  bool bad = false;  // reported as an error
  float real = 0.0f;  // the value read, for a real field
};

// Where a line's report goes: the file, the line and the list.
struct LineReport {
  Diagnostics& diagnostics;
  std::string_view file;
  long line;
};

// Inspects the lines of one file, reusing its buffers from line to line.
class LineChecker {
 public:
  LineChecker();
  ~LineChecker();
  LineChecker(LineChecker&&) noexcept;

  // One line read with `format` from its item `first_item` (the descriptor
  // at which the line began), given the fields read from it.
  void check(std::string_view line, const Format& format, std::size_t first_item,
               const std::vector<FieldRead>& fields, const LineReport& report);

 private:
  struct Buffers;
  std::unique_ptr<Buffers> buffers_;
};

// The kinds of warning the checks give, each repeated at most a few
// times per file.
extern const RepeatedKind kTabKind;

}  // namespace dune
