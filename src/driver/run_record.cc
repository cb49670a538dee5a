/*
 * Turns a run's record into JSON text and answers questions about a record stored earlier. The two
 * directions meet in as_recorded: an input's name goes through the same conversion when it becomes
 * a key and when it is looked up, so a name that the conversion changes is still found. Reading
 * takes text that is not JSON, or a member of the wrong type, as no answer rather than as an
 * error.
 */
#include "driver/run_record.h"

#include <algorithm>

#include "extras/json_values.h"
#include "records/program.h"

namespace dune {
namespace {

Json text_list(const std::vector<std::string>& items) {
  Json list = Json::array();
  for (const std::string& item : items) list.push_back(json_text(item));
  return list;
}

// A file's name as the record holds it (json_text).
std::string as_recorded(std::string_view file) { return json_text(file).get<std::string>(); }

// The record's JSON, or a discarded value when the text is none.
Json parsed(const std::string& text) { return Json::parse(text, nullptr, false); }

}  // namespace

// Members appear in the file in the order they are assigned here, so moving an assignment changes
// the record's bytes.
std::string run_record_json(const RunRecord& record) {
  Json r = Json::object();
  r["program"] = kProgramName;
  r["version"] = DUNE_EROSION_VERSION;
  r["options"] = text_list(record.options);
  Json inputs = Json::object();
  for (const InputDigest& in : record.inputs) {
    Json digest = Json::object();
    digest["bytes"] = in.bytes;
    digest["sha256"] = in.sha256;
    inputs[as_recorded(in.file)] = std::move(digest);
  }
  r["inputs"] = std::move(inputs);
  r["parameters"] = text_list(record.parameters);
  r["files"] = text_list(record.files);
  r["warnings"] = text_list(record.warnings);
  // The names only where there are warnings: a record of a run without
  // any stays as it always was.
  if (!record.warning_names.empty()) {
    Json names = Json::object();
    for (const auto& [name, count] : record.warning_names) names[name] = count;
    r["warning_names"] = std::move(names);
  }
  // The errors alone decide the status; without one, the "errors" member is left out, not written
  // empty.
  r["status"] = record.errors.empty() ? "complete" : "failed";
  if (!record.errors.empty()) r["errors"] = text_list(record.errors);
  return json_dump(r, 2) + "\n";
}

// Parses the whole text on each call. The "" does not tell a broken record from one that lacks
// this input.
std::string StoredRecord::sha256_of(std::string_view file) const {
  const Json record = parsed(text);
  if (!record.is_object()) return "";
  const auto inputs = record.find("inputs");
  if (inputs == record.end() || !inputs->is_object()) return "";
  const auto entry = inputs->find(as_recorded(file));
  if (entry == inputs->end() || !entry->is_object()) return "";
  const auto sum = entry->find("sha256");
  return sum != entry->end() && sum->is_string() ? sum->get<std::string>() : "";
}

bool StoredRecord::lists(std::string_view file) const {
  const Json record = parsed(text);
  if (!record.is_object()) return false;
  const auto files = record.find("files");
  if (files == record.end() || !files->is_array()) return false;
  const std::string name = as_recorded(file);
  // Whole entries are compared: "COUNTY.dn1" is not found where only "COUNTY.dn1.partial" is
  // listed.
  return std::any_of(files->begin(), files->end(),
                     [&](const Json& f) { return f.is_string() && f.get<std::string>() == name; });
}

}  // namespace dune
