// The plot of a profile on grids made by hand: the shaded areas against
// areas worked out on paper, and what the plot says of a profile whose
// result is not a result.
#include "extras/profile_svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/xml_checker.h"

namespace dune {
namespace {

// Shoelace area of polygons, square feet.
double area(const std::vector<ProfilePoints>& polygons) {
  double total = 0;
  for (const ProfilePoints& p : polygons) {
    double twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const auto& [x0, z0] = p[i];
      const auto& [x1, z1] = p[(i + 1) % p.size()];
      twice += x0 * z1 - x1 * z0;
    }
    total += std::abs(twice) / 2;
  }
  return total;
}

// Contours from +10 ft down to -8 ft on a 1 on 10 face, XPRE = 100 ft at
// the top; `move` gives each contour's move, seaward positive.
std::unique_ptr<WorkingGrid> face(double (*move)(double z)) {
  auto g = std::make_unique<WorkingGrid>();
  g->IDUNE = 10;
  g->NELM = 19;
  for (int J = 1; J <= g->NELM; ++J) {
    const double z = 11 - J;
    g->HA(J) = static_cast<float>(-z);
    g->XPRE(J) = static_cast<float>(100 + 10 * (J - 1));
    g->XA(J) = static_cast<float>(g->XPRE(J) + move(z));
    g->DIST(J) = static_cast<float>(move(z));
    g->XINIT(J) = g->XPRE(J);
    g->HINIT(J) = static_cast<float>(z);
  }
  g->NINIT = g->NELM;
  return g;
}

TEST(ProfileSvgTest, ShadedAreasOfKnownSize) {
  struct Case {
    const char* what;
    double (*move)(double z);
    int ITOP;
    double eroded, deposited;  // ft²
  } cases[] = {
      // 10 bands of 20 ft between +10 and 0 ft, and a triangle of 20 x 1 / 2
      // down to the -1 ft contour that stayed.
      {"a face retreating 20 ft down to the datum", [](double z) { return z >= 0 ? -20.0 : 0.0; }, 1,
       210.0, 0.0},
      // The band from 0 to -1 ft splits where the profiles cross, a third
      // of the way down from the -1 ft contour: triangles of 20 x 2/3 / 2 and
      // 10 x 1/3 / 2; then four bands of 10 ft and a last triangle of 5.
      {"and a deposit of 10 ft from -1 to -5 ft",
       [](double z) { return z >= 0 ? -20.0 : z >= -5 ? 10.0 : 0.0; }, 1, 200.0 + 20.0 / 3,
       10.0 / 6 + 40.0 + 5.0},
      // Contours +10 and +9 ft cut through, with no landward face: their
      // widths are taken from the landward end of the initial profile at
      // 100 ft, 0 and 10 ft; +8 ft stands where it was. Two triangles of
      // 10 x 1 / 2.
      {"a dune cut through", [](double) { return 0.0; }, 3, 10.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto g = face(c.move);
    const ShadedAreas a = shaded_areas(*g, c.ITOP, 100.0);
    EXPECT_NEAR(area(a.eroded), c.eroded, 1e-9);
    EXPECT_NEAR(area(a.deposited), c.deposited, 1e-9);
  }
}

struct Plot {
  std::unique_ptr<WorkingGrid> g;
  std::unique_ptr<SurveyedProfile> survey = std::make_unique<SurveyedProfile>();
  std::unique_ptr<StormParameters> par = std::make_unique<StormParameters>();
  StormSeries series;
  SedimentBalance balance;

  explicit Plot(double (*move)(double z)) : g(face(move)) {
    survey->header.RNG = "R-5     ";
    survey->header.NPA = 2;
    survey->XIN(1) = 0.0f;
    survey->HIN(1) = 10.0f;
    survey->XIN(2) = 280.0f;
    survey->HIN(2) = -25.0f;
    series.IRNG = 5;
    series.NT = 10;
    series.WTL = 9.0;
    par->TITLE1 = "SOUTH SHORE STUDY        ";
  }
  std::string svg(double VOLE) const {
    const ProfileFigures f = profile_figures(*survey, *g, series, VOLE, 1);
    return profile_svg(ProfileResult{*survey, *g, series, balance, 0.1f, VOLE, 1, *par, f},
                       Exaggeration{});
  }
};

// A profile that eroded: shaded, its limit marked, its retreats dimensioned,
// the study named; one whose volume is NaN or negative never reads as a
// profile where nothing moved.
TEST(ProfileSvgTest, WhatThePlotSays) {
  const Plot eroded([](double z) { return z >= -2 ? -20.0 : 0.0; });
  const std::string svg = eroded.svg(8.0);
  std::vector<testing::Element> elements;
  ASSERT_EQ(testing::xml_problem(svg, elements), "");
  for (const char* id : {"eroded-area", "erosion-limit", "retreat-plus8", "retreat-msl", "flags"}) {
    EXPECT_NE(svg.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
  }
  for (const char* text : {"SOUTH SHORE STUDY", "landward limit of erosion 80.0 ft, +10 ft",
                           "+8 ft retreat 20.0 ft", "+8 ft contour retreated 20.0 ft", ">no flags<",
                           "sand balance, yd\u00b3/ft: eroded above the datum",
                           "dune-erosion " DUNE_EROSION_VERSION}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }

  // A datum contour that advanced reads as an advance, never as a negative retreat.
  const std::string advanced = Plot([](double z) { return z >= 1 ? -20.0 : 15.0; }).svg(8.0);
  EXPECT_NE(advanced.find("datum contour advanced 15.0 ft seaward"), std::string::npos);
  EXPECT_EQ(advanced.find("retreat \u2212"), std::string::npos);
  EXPECT_EQ(advanced.find("retreat -"), std::string::npos);

  const Plot still([](double) { return 0.0; });
  EXPECT_NE(still.svg(0.0).find("No contour moved"), std::string::npos);
  for (double VOLE : {std::numeric_limits<double>::quiet_NaN(), -1.0}) {
    const std::string bad = still.svg(VOLE);
    EXPECT_EQ(bad.find("No contour moved"), std::string::npos) << VOLE;
    EXPECT_NE(bad.find("No valid eroded profile"), std::string::npos) << VOLE;
    EXPECT_NE(bad.find("volume NaN or negative"), std::string::npos) << VOLE;
  }
}

}  // namespace
}  // namespace dune
