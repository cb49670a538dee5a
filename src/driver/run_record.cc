#include "driver/run_record.h"

#include <nlohmann/json.hpp>

#include <algorithm>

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

}  // namespace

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

namespace {

// The record's JSON, or a discarded value when the text is none.
nlohmann::json parsed(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

// A file's name as the record writes it (json_string: Latin-1 bytes as
// their letters), read back.
std::string as_recorded(std::string_view file) {
  const nlohmann::json name = nlohmann::json::parse(json_string(file), nullptr, false);
  return name.is_string() ? name.get<std::string>() : std::string(file);
}

}  // namespace

std::string StoredRecord::sha256_of(std::string_view file) const {
  const nlohmann::json record = parsed(text);
  if (!record.is_object()) return "";
  const auto inputs = record.find("inputs");
  if (inputs == record.end() || !inputs->is_object()) return "";
  const auto entry = inputs->find(as_recorded(file));
  if (entry == inputs->end() || !entry->is_object()) return "";
  const auto sum = entry->find("sha256");
  return sum != entry->end() && sum->is_string() ? sum->get<std::string>() : "";
}

bool StoredRecord::lists(std::string_view file) const {
  const nlohmann::json record = parsed(text);
  if (!record.is_object()) return false;
  const auto files = record.find("files");
  if (files == record.end() || !files->is_array()) return false;
  const std::string name = as_recorded(file);
  return std::any_of(files->begin(), files->end(),
                     [&](const nlohmann::json& f) { return f.is_string() && f.get<std::string>() == name; });
}

}  // namespace dune
