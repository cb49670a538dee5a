// The XML checker of the plot tests catches what a browser would refuse.
#include "tests/xml_checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dune::testing {
namespace {

TEST(XmlCheckerTest, CatchesWhatABrowserWouldRefuseWhatABrowserWouldRefuse) {
  std::vector<Element> e;
  EXPECT_EQ(xml_problem("<?xml version=\"1.0\"?>\n<svg a=\"1\"><g/><text>A &amp; B</text></svg>\n", e), "");
  for (const char* bad : {"<svg><g></svg>", "<svg a=1/>", "<svg>A & B</svg>", "<svg/><svg/>",
                          "<svg a=\"1\" a=\"2\"/>", "<svg>\xE9</svg>", "<svg a=\"<\"/>"}) {
    EXPECT_NE(xml_problem(bad, e), "") << bad;
  }
}

}  // namespace
}  // namespace dune::testing
