// Errors that end a run: bad input, a missing file, a failed write.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace dune {

// An error that ends the run. what() is the whole message after the
// program's name, e.g. `COUNTY.100:14: columns 8-14: "1x.5" is not a number (F7.1)`.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A read that needed a line beyond the last line of its file.
class EndOfFile : public Error {
 public:
  EndOfFile(const std::string& message, std::string file, long line)
      : Error(message), file_(std::move(file)), line_(line) {}
  const std::string& file() const { return file_; }
  long line() const { return line_; }

 private:
  std::string file_;
  long line_;
};

// A field that cannot be read as the descriptor asks.
class BadField : public Error {
 public:
  using Error::Error;
};

// "FILE:LINE: text", the prefix of every input error.
std::string at_line(std::string_view file, long line, std::string_view text);

// "WHAT must be at most MOST, found VALUE": a count beyond the capacity of
// the table that holds it, in the form of every error (what was expected,
// what was found). The caller puts the place before it, and after it what
// the count was made of or what to do.
std::string beyond_capacity(std::string_view what, long long value, long long most);

}  // namespace dune
