#include "extras/markup.h"

#include <gtest/gtest.h>

#include <string>

namespace dune {
namespace {

TEST(MarkupTest, JsonStringsAreValidUtf8) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"COUNTY.IN:12: warning: \"R-4\"", "\"COUNTY.IN:12: warning: \\\"R-4\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {std::string("\n\t\x01\x7f\0", 5), "\"\\u000a\\u0009\\u0001\\u007f\\u0000\""},
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x8A", "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x8A\""},
      // A byte of another code page, a lone continuation byte, an overlong
      // form, a surrogate and a sequence cut short: each byte read as Latin-1.
      {"R-7\xE9", "\"R-7\xC3\xA9\""},
      {"\x80", "\"\\u0080\""},
      {"\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},
      {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\\u0080\""},
      {"\xE2\x82", "\"\xC3\xA2\\u0082\""},
      {"\xEF\xBF\xBF", "\"\xC3\xAF\xC2\xBF\xC2\xBF\""},  // U+FFFF, no character
      // C1 controls written in UTF-8 are escaped as those of Latin-1 are;
      // the letters beyond them stand as they are.
      {"\xC2\x85\xC2\x9B" "1m\xC2\xA0", "\"\\u0085\\u009b1m\xC2\xA0\""},
  };
  for (const Case& k : cases) EXPECT_EQ(json_string(k.text), k.json) << k.json;
}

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
