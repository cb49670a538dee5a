#include "driver/run_record.h"

#include <charconv>
#include <fstream>

#include "storm/placement.h"
#include "records/program.h"

namespace dune {
namespace {

// "[", the items one a line, "]".
std::string json_list(const std::vector<std::string>& items) {
  if (items.empty()) return "[]";
  std::string s = "[\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    s += "    " + json_string(items[i]) + (i + 1 < items.size() ? ",\n" : "\n");
  }
  return s + "  ]";
}

// Where the value of `key` starts in `text` at or after `from`, past the
// colon and blanks; npos when the key is not there.
std::size_t value_of(std::string_view text, std::string_view key, std::size_t from = 0) {
  const std::string quoted = json_string(key);
  std::size_t at = text.find(quoted, from);
  if (at == std::string_view::npos) return at;
  at = text.find_first_not_of(" \t\r\n", at + quoted.size());
  if (at == std::string_view::npos || text[at] != ':') return std::string_view::npos;
  return text.find_first_not_of(" \t\r\n", at + 1);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> input_file_digests(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* file : kInputFiles) {
    std::ifstream in(county_file(dir, file), std::ios::binary);
    if (!in) continue;
    Sha256 digest;
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
      digest.add(buf, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) continue;
    out.emplace_back(file, digest.hex());
  }
  return out;
}

std::string run_record_json(const RunRecord& record) {
  std::string s = "{\n";
  s += "  \"program\": " + json_string(kProgramName) + ",\n";
  s += "  \"version\": " + json_string(DUNE_EROSION_VERSION) + ",\n";
  s += "  \"options\": " + json_list(record.options) + ",\n";
  s += "  \"inputs\": {";
  for (std::size_t i = 0; i < record.inputs.size(); ++i) {
    const InputDigest& in = record.inputs[i];
    s += (i == 0 ? "\n" : ",\n");
    s += "    " + json_string(in.file) + ": {\"bytes\": " + std::to_string(in.bytes) +
         ", \"sha256\": " + json_string(in.sha256) + "}";
  }
  s += record.inputs.empty() ? "},\n" : "\n  },\n";
  s += "  \"parameters\": " + json_list(record.parameters) + ",\n";
  s += "  \"files\": " + json_list(record.files) + ",\n";
  s += "  \"warnings\": " + json_list(record.warnings) + ",\n";
  // The names only where there are warnings: a record of a run without
  // any stays as it always was.
  if (!record.warning_names.empty()) {
    s += "  \"warning_names\": {";
    for (std::size_t i = 0; i < record.warning_names.size(); ++i) {
      s += (i == 0 ? "" : ", ") + json_string(record.warning_names[i].first) + ": " +
           std::to_string(record.warning_names[i].second);
    }
    s += "},\n";
  }
  if (record.errors.empty()) {
    s += "  \"status\": \"complete\"\n";
  } else {
    s += "  \"status\": \"failed\",\n";
    s += "  \"errors\": " + json_list(record.errors) + "\n";
  }
  return s + "}\n";
}

std::string StoredRecord::sha256_of(std::string_view file) const {
  const std::size_t inputs = value_of(text, "inputs");
  if (inputs == std::string::npos) return "";
  const std::size_t entry = value_of(text, file, inputs);
  if (entry == std::string::npos) return "";
  const std::size_t sum = value_of(text, "sha256", entry);
  if (sum == std::string::npos || text.compare(sum, 1, "\"") != 0) return "";
  const std::size_t end = text.find('"', sum + 1);
  return end == std::string::npos ? "" : text.substr(sum + 1, end - sum - 1);
}

bool StoredRecord::lists(std::string_view file) const {
  const std::size_t files = value_of(text, "files");
  if (files == std::string::npos || text[files] != '[') return false;
  const std::size_t end = text.find(']', files);
  const std::size_t at = text.find(json_string(file), files);
  return at != std::string::npos && at < end;
}

}  // namespace dune
