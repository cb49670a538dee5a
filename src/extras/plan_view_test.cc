/*
 * Tests the plan view as markup, not as a picture. One test builds three profiles, cuts the script
 * out of the section, parses the rest as XML and then picks the monuments, scale bar and north
 * arrow out of the element list. The other gives a county without monuments and looks for the
 * sentence shown in place of the drawing.
 */
#include "extras/plan_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/xml_checker.h"

namespace dune {
namespace {

using testing::Element;

// The survey runs from 50 ft landward of the monument to 1,500 ft seaward; std::nullopt for m
// leaves the profile without a place on the map.
MapProfile placed(const char* range, int IRNG, std::optional<Monument> m, const char* plot) {
  MapProfile p;
  p.range = range;
  p.IRNG = IRNG;
  p.monument = m;
  p.plot = plot;
  p.survey_start_ft = -50.0;
  p.survey_end_ft = 1500.0;
  return p;
}

// A missing attribute makes at() throw, so it fails the test instead of reading as zero.
double number(const Element& e, const char* attribute) {
  return std::strtod(e.attributes.at(attribute).c_str(), nullptr);
}

// Two monuments 2,000 ft apart on a north-south line, a third profile off
// the map: north up, each monument a link to its plot, and the scale bar's
// length drawn at the scale that puts the monuments where they are.
TEST(PlanViewTest, NorthUpAtTheScaleOfItsBar) {
  MapSites sites;
  sites.units_per_foot = 1.0;
  sites.unit_name = "US survey foot";
  sites.crs_name = "a grid";
  sites.profiles = {placed("R-1", 1, Monument{5000.0, 12000.0, 90.0}, "001-R-1.svg"),
                    placed("R-2", 2, std::nullopt, "002-R-2.svg"),
                    placed("R-3", 3, Monument{5000.0, 10000.0, 90.0}, "003-R-3.svg")};
  // The section as XML, without its script (HTML's script is not XML).
  std::string section = plan_view_section(sites);
  const std::size_t script = section.find("<script>");
  ASSERT_NE(script, std::string::npos);
  // The 9 is the length of the closing tag, which has to go with the script for the rest to parse.
  section.erase(script, section.find("</script>") + 9 - script);
  std::vector<Element> elements;
  ASSERT_EQ(testing::xml_problem(section, elements), "");

  std::vector<const Element*> dots;
  std::vector<std::string> links;
  const Element* bar = nullptr;
  const Element* bar_rect = nullptr;
  bool arrow = false;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Element& e = elements[i];
    if (e.name == "circle") {
      dots.push_back(&e);
      // Checked before the link is looked up, since i - 1 would wrap around at zero.
      ASSERT_GT(i, 0u);
      ASSERT_EQ(elements[i - 1].name, "a");
      links.push_back(elements[i - 1].attributes.at("href"));
    }
    if (e.attributes.count("id") && e.attributes.at("id") == "scale-bar") bar = &e;
    // Takes the first rect from the scale bar's element onward; rects drawn earlier are passed
    // over.
    if (bar && !bar_rect && e.name == "rect") bar_rect = &e;
    if (e.attributes.count("id") && e.attributes.at("id") == "north-arrow") arrow = true;
  }
  ASSERT_EQ(dots.size(), 2u);
  EXPECT_EQ(links, (std::vector<std::string>{"001-R-1.svg", "003-R-3.svg"}));
  EXPECT_EQ(dots[0]->attributes.at("data-range"), "R-1");
  EXPECT_EQ(number(*dots[0], "cx"), number(*dots[1], "cx"));
  const double down = number(*dots[1], "cy") - number(*dots[0], "cy");  // R-3 lies south
  ASSERT_GT(down, 0.0);
  ASSERT_TRUE(bar && bar_rect);
  EXPECT_TRUE(arrow);
  const double length = number(*bar, "data-length");
  // Scales the length to between 1 and 10, so a bar of 500 gives 500 / 100 = 5.
  const double mantissa = length / std::pow(10.0, std::floor(std::log10(length)));
  EXPECT_TRUE(mantissa == 1.0 || mantissa == 2.0 || mantissa == 5.0) << length;
  // down / 2000 is the drawing's units per foot as the monuments show it; the tolerance lets the
  // bar's drawn width be off by 0.1 unit over its whole length.
  EXPECT_NEAR(number(*bar_rect, "width") / length, down / 2000.0, 0.1 / length);
}

TEST(PlanViewTest, ACountyWithoutMonumentsSaysSo) {
  MapSites sites;
  sites.profiles = {placed("R-1", 1, std::nullopt, "001-R-1.svg")};
  const std::string s = plan_view_section(sites);
  EXPECT_EQ(s.find("<svg"), std::string::npos);
  EXPECT_NE(s.find("No profile has a monument on the map"), std::string::npos);
}

}  // namespace
}  // namespace dune
