// The table of the kinds of warning against the page that explains them.
#include "records/warning_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace dune {
namespace {

TEST(WarningNamesTest, EachKindIsNamedOnceAndExplainedInTheWarningsPage) {
  std::ifstream in(std::string(DUNE_SOURCE_DIR) + "/doc/warnings.md");
  std::stringstream page;
  page << in.rdbuf();
  std::set<std::string_view> seen;
  for (const WarningName& w : warning_names()) {
    SCOPED_TRACE(std::string(w.name));
    EXPECT_TRUE(seen.insert(w.name).second);
    EXPECT_NE(page.str().find("| `" + std::string(w.name) + "` |"), std::string::npos);
    EXPECT_EQ(known_warning_name(w.name).data(), w.name.data());
  }
  EXPECT_TRUE(known_warning_name("no-such-kind").empty());
}

}  // namespace
}  // namespace dune
