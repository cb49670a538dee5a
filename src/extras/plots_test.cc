// The page's provenance when the inputs changed under a run: the plots'
// footers were given the inputs' digests as the run began, the run record
// those of the bytes the run read.
#include "extras/plots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/scratch_county.h"

namespace dune {
namespace {

TEST(PlotWriterTest, ThePageSaysWhichInputChangedUnderTheRun) {
  auto par = std::make_unique<StormParameters>();
  auto factors = std::make_unique<ErosionFactorTable>();
  const RunTotals totals;
  const std::string changed = "COUNTY.IN changed while the run read it";
  for (const char* read : {"1111", "2222"}) {
    testing::ScratchCounty dir;
    PlotWriter plots(dir.name("plots"), Exaggeration{});
    plots.show_provenance({{"COUNTY.IN", "1111"}, {"COUNTY.100", "3333"}}, {"--placement=legacy"});
    const RunRecordSummary record{{"--plot"}, {{"COUNTY.IN", read}, {"COUNTY.100", "3333"}}, {}};
    plots.finish(RunResult{*par, totals, *factors, PlacementRule::Legacy, &record});
    const std::string page = dir.read("plots/index.html");
    EXPECT_EQ(page.find(changed) != std::string::npos, std::string(read) == "2222") << read;
  }
}

}  // namespace
}  // namespace dune
