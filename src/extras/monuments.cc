#include "extras/monuments.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "extras/markup.h"
#include "records/error.h"
#include "records/format.h"
#include "records/record_file.h"

namespace dune {
namespace {

const RepeatedKind kBadRow{"monuments-file", "rows of monuments.csv that cannot be used"};

std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The fields of one CSV line: separated by commas, a field in double quotes
// may hold commas and doubled quotes.
std::vector<std::string> fields(std::string_view line) {
  // Starts with one empty field, so out.back() exists from the first character; a comma opens the
  // next, and a trailing comma leaves an empty last field.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote has to be tested before the closing one: inside quotes, "" adds one
      // quote character and the field goes on. A quote that is never closed runs to the end of the
      // line.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        out.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  // Quoted fields are trimmed as well, so blanks inside the quotes at either end are lost.
  for (std::string& f : out) f = std::string(trimmed(f));
  return out;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The whole text must be used up, so "7071x0.625" is refused. strtod also accepts "nan" and "inf",
// which is why monument_problem() tests for finite values.
bool number(const std::string& text, double& v) {
  char* end = nullptr;
  v = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

// The positions in this list are the indices that read_monuments() passes to field(): 0 is the
// range, 3 the azimuth.
constexpr std::array<const char*, 4> kColumns = {"range", "easting", "northing", "azimuth"};

// Where each of the four columns stands in the header row; nothing when one
// is missing.
std::optional<std::array<std::size_t, 4>> columns(const std::vector<std::string>& header) {
  std::array<std::size_t, 4> at{};
  for (std::size_t k = 0; k < kColumns.size(); ++k) {
    // Case is ignored, and the first of two columns with the same name is used.
    const auto it = std::find_if(header.begin(), header.end(),
                                 [&](const std::string& h) { return lower(h) == kColumns[k]; });
    if (it == header.end()) return std::nullopt;
    at[k] = static_cast<std::size_t>(it - header.begin());
  }
  return at;
}

}  // namespace

std::string monument_problem(double easting, double northing, double azimuth_deg) {
  if (!std::isfinite(easting) || !std::isfinite(northing)) return "the easting or northing is not a number";
  if (easting == 0.0 && northing == 0.0) return "the easting and northing are both 0: no position is given";
  // The negated form also catches NaN, which fails both comparisons. 0 and 360 are both accepted.
  if (!(azimuth_deg >= 0.0 && azimuth_deg <= 360.0)) {
    return "the azimuth " + fixed(azimuth_deg, 2) + " is not between 0 and 360 degrees";
  }
  return "";
}

auto MonumentTable::row_of(std::string_view range) const -> decltype(by_range)::const_iterator {
  const std::size_t first = range.find_first_not_of(' ');
  return first == std::string_view::npos ? by_range.end() : by_range.find(range.substr(first));
}

MonumentTable read_monuments(const std::string& path, const std::string& name,
                             Diagnostics& diagnostics, std::vector<InputDigest>* digests) {
  MonumentTable table;
  diagnostics.name_file(name);
  std::optional<RecordReader> in;
  try {
    in.emplace(RecordReader::open(path, name));
  } catch (const Error&) {
    // A file there that is not one to read from (a FIFO, a folder) is an
    // error; one that is missing or unreadable leaves the map without it.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw;
    diagnostics.warning(name, 0, "monuments-file",
                        "cannot be opened: no profile is on the map (give monuments.csv beside "
                        "the inputs, or --monuments-from-header)");
    return table;
  }
  if (digests != nullptr) in->keep_digest();
  // The digest of the file as read, on every way out from here.
  struct Digest {
    RecordReader& in;
    std::vector<InputDigest>* digests;
    ~Digest() {
      if (digests == nullptr) return;
      try {
        digests->push_back(in.finish_digest("monuments.csv"));
      } catch (const Error&) {
        // A file that cannot be read to its end has no digest to record.
      }
    }
  } digest{*in, digests};
  table.read = true;
  std::string_view line;
  std::optional<std::array<std::size_t, 4>> at;
  // A byte-order mark that a spreadsheet's UTF-8 export may begin with, and
  // carriage returns before the line feeds, are taken off by the reader.
  while (in->read_text_line(line)) {
    const long number_of_line = in->line_number();
    if (trimmed(line).empty()) continue;
    const std::vector<std::string> f = fields(line);
    if (!at) {
      at = columns(f);
      if (!at) {
        diagnostics.warning(name, number_of_line, "monuments-file",
                            "the first row must name the columns range, easting, northing and "
                            "azimuth: no profile is on the map");
        return table;
      }
      continue;
    }
    const auto field = [&](std::size_t k) { return (*at)[k] < f.size() ? f[(*at)[k]] : std::string(); };
    const std::string range = field(0);
    Monument m;
    std::string problem;
    if (range.empty()) {
      problem = "no range name";
    } else if (!number(field(1), m.easting) || !number(field(2), m.northing) ||
               !number(field(3), m.azimuth_deg)) {
      problem = "the easting, northing and azimuth must be numbers, found \"" + field(1) +
                "\", \"" + field(2) + "\", \"" + field(3) + "\"";
    } else {
      problem = monument_problem(m.easting, m.northing, m.azimuth_deg);
    }
    if (problem.empty() && table.line_of.count(range)) {
      problem = "range \"" + range + "\" is given on line " +
                std::to_string(table.line_of.find(range)->second) + " already";
    }
    if (!problem.empty()) {
      diagnostics.warning(name, number_of_line, kBadRow, problem + ": the row is not used");
      continue;
    }
    table.by_range.emplace(range, m);
    table.line_of.emplace(range, number_of_line);
  }
  if (!at) diagnostics.warning(name, 0, "monuments-file", "is empty: no profile is on the map");
  return table;
}

HeaderMonument header_monument(const ProfileHeader& h) {
  const Monument m{h.real1, h.real2, h.real3};
  std::string problem = monument_problem(m.easting, m.northing, m.azimuth_deg);
  if (!problem.empty()) return {std::nullopt, problem + " on header line 1"};
  return {m, ""};
}

}  // namespace dune
