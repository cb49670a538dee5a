// The warning rule about slow response: where it speaks, and what it names.
#include "storm/placement.h"

#include <gtest/gtest.h>

namespace dune {
namespace {

TEST(SlowResponseWarningTest, OnlyBelowATenthOfTheWayAndOnlyForTheLegacyPlacement) {
  struct Case {
    float K, DT;
    PlacementRule rule;
    const char* rfac;  // as the warning shows it; nullptr: no warning
  };
  const Case cases[] = {
      {0.05f, 1.0f, PlacementRule::Legacy, "0.049"},
      {0.1f, 1.0f, PlacementRule::Legacy, "0.095"},
      {0.2f, 0.5f, PlacementRule::Legacy, "0.095"},  // the step counts, not K alone
      {0.2f, 1.0f, PlacementRule::Legacy, nullptr},
      {0.1f, 2.0f, PlacementRule::Legacy, nullptr},
      {0.0f, 1.0f, PlacementRule::Legacy, "0.000"},  // no response at all
      {0.05f, 1.0f, PlacementRule::Conserving, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "K " << k.K << " DT " << k.DT);
    const std::optional<std::string> w = slow_response_warning(k.K, k.DT, k.rule);
    ASSERT_EQ(w.has_value(), k.rfac != nullptr) << w.value_or("");
    if (!w) continue;
    EXPECT_NE(w->find(std::string("RFAC = 1 - exp(-K*DT) = ") + k.rfac), std::string::npos) << *w;
    EXPECT_NE(w->find("--placement=conserving"), std::string::npos) << *w;
  }
}

}  // namespace
}  // namespace dune
