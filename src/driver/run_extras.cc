#include "driver/run_extras.h"

#include <sys/stat.h>

#include <optional>

#include "driver/option_table.h"
#include "driver/record_summary.h"
#include "extras/csv_tables.h"
#include "extras/map_file.h"
#include "extras/page_monuments.h"
#include "extras/plots.h"

namespace dune {

ResultWriters folder_extras(const std::string& dir, const std::string& out, const RunOptions& options,
                            OutputSet* staged, const CountyInput& in, std::vector<InputDigest>& inputs,
                            Diagnostics& diagnostics) {
  ResultWriters extra;
  if (staged != nullptr && options.csv) {
    extra.push_back(
        std::make_unique<CsvTables>(county_file(out, kProfilesTable), county_file(out, kContoursTable), staged));
  }
  // Before the plots: the page's plan view draws the profiles it placed.
  const auto sites = std::make_shared<MapSites>();
  if (options.map.on) {
    extra.push_back(std::make_unique<MapWriter>(
        options.map,
        MapWriter::Files{county_file(dir, kMonumentsTable), staged != nullptr ? county_file(out, kMapFile) : "",
                         in.survey_name(), staged != nullptr && options.plot, in.digests() ? &inputs : nullptr},
        diagnostics, sites, staged));
  }
  // Without the map the page still turns the report's sum into the
  // county's volume when monuments.csv stands beside the inputs (a file,
  // or a link to one, as the map would read it; anything else is not a
  // table of monuments, and the page goes without).
  const std::string monuments = county_file(dir, kMonumentsTable);
  struct stat st;
  const bool page_monuments = staged != nullptr && options.plot && !options.map.on &&
                              ::stat(monuments.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (page_monuments) {
    extra.push_back(std::make_unique<PageMonuments>(monuments, diagnostics, sites,
                                                    in.digests() ? &inputs : nullptr));
  }
  if (staged != nullptr && options.plot) {
    auto plots = std::make_unique<PlotWriter>(county_file(out, kPlotsFolder), options.exaggeration, staged);
    if (options.map.on) plots->show_plan_view(sites);
    if (page_monuments) plots->show_county_volume(sites);
    plots->show_provenance(in.current_digests(), model_option_words(options));
    extra.push_back(std::move(plots));
  }
  return extra;
}

ResultWriters memory_extras(const RunOptions& options, OutputSet* staged, ResultColumns* columns) {
  ResultWriters extra;
  if (options.csv && staged != nullptr) {
    extra.push_back(std::make_unique<CsvTables>(kProfilesTable, kContoursTable, staged));
  }
  if (columns != nullptr) extra.push_back(std::make_unique<ResultColumnsWriter>(*columns));
  return extra;
}

void finish_extras(ResultWriters& extra, RunResult result, const CountySource& in, const RunOptions& options,
                   const Diagnostics& diagnostics) {
  if (extra.empty()) return;
  // A county in memory has no input files to record.
  const std::optional<RunRecordSummary> record =
      in.folder() ? std::optional(record_summary(*in.folder(), options,
                                                 in.digests() ? *in.digests() : std::vector<InputDigest>{},
                                                 diagnostics))
                  : std::nullopt;
  result.record = record ? &*record : nullptr;
  for (auto& w : extra) w->finish(result);
}

}  // namespace dune
