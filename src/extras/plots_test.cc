// The plots' parts that stand alone: the XML checker the run tests use, and
// the recession of a contour as the page shows it.
#include "extras/plots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/xml_checker.h"

namespace dune::testing {
namespace {

TEST(PlotsTest, TheCheckerCatchesWhatABrowserWouldRefuse) {
  std::vector<Element> e;
  EXPECT_EQ(xml_problem("<?xml version=\"1.0\"?>\n<svg a=\"1\"><g/><text>A &amp; B</text></svg>\n", e), "");
  for (const char* bad : {"<svg><g></svg>", "<svg a=1/>", "<svg>A & B</svg>", "<svg/><svg/>",
                          "<svg a=\"1\" a=\"2\"/>", "<svg>\xE9</svg>", "<svg a=\"<\"/>"}) {
    EXPECT_NE(xml_problem(bad, e), "") << bad;
  }
}

// The table's recession of a contour: by elevation, cut through above the
// highest standing contour, none where the grid has no such contour.
TEST(PlotsTest, RecessionOfAContour) {
  auto g = std::make_unique<WorkingGrid>();
  g->NELM = 3;  // contours at +9, +8 and +7 ft
  for (int J = 1; J <= 3; ++J) {
    g->HA(J) = static_cast<float>(J - 10);
    g->DIST(J) = -10.5f * static_cast<float>(J);
  }
  using Kind = Recession::Kind;
  const struct {
    int ITOP;
    float elevation;
    Kind kind;
    float feet;
  } cases[] = {
      {1, 8.0f, Kind::Moved, 21.0f},  {2, 8.0f, Kind::Moved, 21.0f}, {3, 8.0f, Kind::CutThrough, 0.0f},
      {1, 0.0f, Kind::None, 0.0f},    {1, 7.0f, Kind::Moved, 31.5f},
  };
  for (const auto& c : cases) {
    const Recession r = recession_at(*g, c.ITOP, c.elevation);
    EXPECT_EQ(r.kind, c.kind) << c.ITOP << " " << c.elevation;
    EXPECT_EQ(r.feet, c.feet) << c.ITOP << " " << c.elevation;
  }
}

}  // namespace
}  // namespace dune::testing
