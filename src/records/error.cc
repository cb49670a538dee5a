/*
 * Words error messages as plain strings; the checking and the throwing stay with the caller.
 */
#include "records/error.h"

namespace dune {

std::string at_line(std::string_view file, long line, std::string_view text) {
  std::string message;
  // 3 bytes of punctuation and at most 20 of a 64-bit number fit in 24, so no append reallocates.
  message.reserve(file.size() + text.size() + 24);
  message.append(file);
  message.push_back(':');
  message.append(std::to_string(line));
  message.append(": ");
  message.append(text);
  return message;
}

std::string beyond_capacity(std::string_view what, long long value, long long most) {
  std::string message(what);
  // The limit is written before the value, the reverse of the parameters' order.
  message.append(" must be at most ");
  message.append(std::to_string(most));
  message.append(", found ");
  message.append(std::to_string(value));
  return message;
}

}  // namespace dune
