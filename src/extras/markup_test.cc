#include "extras/markup.h"

#include <gtest/gtest.h>

#include <string>

namespace dune {
namespace {

// Text in an SVG or the page: markup escaped, and every control character
// (C0, DEL, C1 in UTF-8 or of Latin-1) the replacement character, which
// neither XML nor a terminal showing the file takes for anything else.
TEST(MarkupTest, EscapedTextHoldsNoControlCharacter) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"<R&\"'>", "&lt;R&amp;&quot;&#39;&gt;"},
      {"R\x1b]0;X\x07", "R" + kReplacement + "]0;X" + kReplacement},
      {"R\x7f", "R" + kReplacement},
      {"R\x9b" "1m", "R" + kReplacement + "1m"},
      {"R\xC2\x9B" "1m\xC2\x85", "R" + kReplacement + "1m" + kReplacement},
      {"R\xe9\xC2\xA0\xC3\xA9", "R\xC3\xA9\xC2\xA0\xC3\xA9"},
  };
  for (const Case& k : cases) EXPECT_EQ(escaped(k.text), k.shown) << k.text;
}

}  // namespace
}  // namespace dune
