#include "driver/source_lines.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <string_view>

namespace dune {
namespace {

constexpr std::size_t kShownColumns = 100;  // of a long line, around the columns named

// Line `number` of `path`, or false when the file cannot be read that far.
bool line_of(const std::string& path, long number, std::string& line) {
  std::ifstream in(path, std::ios::binary);
  for (long n = 1; in && std::getline(in, line); ++n) {
    if (n == number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
      return true;
    }
  }
  return false;
}

// A byte as one column of the terminal: what is not printable ASCII as '?'
// (a TAB, which is one column in the record, as a blank).
char shown(char c) {
  if (c == '\t') return ' ';
  return c >= 0x20 && c < 0x7F ? c : '?';
}

// The two lines under a message: "  14 | the line" and "     |   ^^^^".
std::string source_and_caret(long number, const std::string& line, std::size_t first, std::size_t last) {
  // A long line is shown from a little before the columns named.
  std::size_t from = 0;
  if (last > kShownColumns) from = std::min(first > 10 ? first - 10 : 0, line.size());
  const std::string_view part = std::string_view(line).substr(std::min(from, line.size()), kShownColumns);
  std::string text;
  for (char c : part) text += shown(c);
  const std::string gutter = std::to_string(number);
  std::string out = " " + gutter + " | " + (from > 0 ? "..." : "") + text + "\n";
  out += ' ';
  out.append(gutter.size(), ' ');
  out += " | ";
  if (from > 0) out += "   ";
  const std::size_t begin = first - 1 - from;
  const std::size_t end = std::min(last - from, begin + kShownColumns);
  out += std::string(begin, ' ') + std::string(end > begin ? end - begin : 1, '^') + "\n";
  return out;
}

}  // namespace

std::string with_source_lines(const std::string& messages) {
  // The file and line of the message, and the first columns it names of
  // that line (not those of another file it refers to, which follow a
  // "FILE:LINE: " of their own).
  static const std::regex located(R"(^dune-erosion: (.+?):(\d+): (.*)$)");
  static const std::regex columns(R"(\bcolumns? (\d+)(?:-(\d+))?)");
  static const std::regex other_place(R"(:\d+: )");
  std::string out;
  std::size_t at = 0;
  while (at < messages.size()) {
    const std::size_t end = messages.find('\n', at);
    const std::string line = messages.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? messages.size() : end + 1;
    out += line + "\n";
    std::smatch m, c;
    if (!std::regex_match(line, m, located)) continue;
    const std::string text = m[3].str();
    if (!std::regex_search(text, c, columns)) continue;
    if (std::regex_search(text.substr(0, static_cast<std::size_t>(c.position(0))), other_place)) continue;
    const long number = std::stol(m[2].str());
    const std::size_t first = std::stoul(c[1].str());
    const std::size_t last = c[2].matched ? std::stoul(c[2].str()) : first;
    std::string source;
    if (first == 0 || last < first || !line_of(m[1].str(), number, source)) continue;
    out += source_and_caret(number, source, first, last);
  }
  return out;
}

}  // namespace dune
