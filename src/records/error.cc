/*
 * Joins file, line and text into one message; the 24 extra bytes hold the separators and line
 * number.
 */
#include "records/error.h"

namespace dune {

std::string at_line(std::string_view file, long line, std::string_view text) {
  std::string message;
  message.reserve(file.size() + text.size() + 24);
  message.append(file);
  message.push_back(':');
  message.append(std::to_string(line));
  message.append(": ");
  message.append(text);
  return message;
}

}  // namespace dune
