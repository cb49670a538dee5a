// What a read line holds that its record does not read as meant, line by
// line through the reader, with the exact warnings.
#include "records/line_checks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "records/record_file.h"

namespace dune {
namespace {

// Reads `text` with one statement of `format` taking `values` reals (or
// integers, for an I format), reporting to a list; returns what it says.
std::string checked(const char* format, const std::string& text, int values) {
  Diagnostics d;
  std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  RecordReader in("F", f);
  in.report_to(&d);
  const Format fmt(format);
  ReadStatement s = in.begin(fmt, "the record");
  for (int i = 0; i < values; ++i) {
    if (std::string(format).find('I') != std::string::npos) {
      std::int32_t v;
      s.get(v);
    } else {
      float v;
      s.get(v);
    }
  }
  s.finish();
  return d.render();
}

TEST(LineChecksTest, WhatALineHoldsBesideItsFields) {
  struct Case {
    const char* format;
    std::string line;
    int values;
    std::string warning;  // after "dune-erosion: F:1: warning: ", "" for none
  };
  const Case cases[] = {
      // A label beside its value, and a value in its field.
      {"(20X,F10.4)", "K RATE PER HOUR         0.1000", 1, ""},
      {"(20X,F10.4)", "K RATE PER HOUR 0.20", 1,
       "columns 21-30 are blank and read as 0, but columns 17-20 hold \"0.20\": a value out of "
       "its columns? [out-of-columns]"},
      {"(20X,F10.4)", "K                       0.1000 ft", 1,
       "columns 32-33 hold \"ft\", past the end of the record (30 columns), where nothing is read [past-record]"},
      {"(20X,I10)", "NHYD                      1 2", 1,
       "columns 21-30: \"1 2\" has blanks inside the number and reads as 12 (I10): values out of "
       "their columns? [blanks-inside]"},
      // Between the distance and the elevation of a point.
      {"(5(F7.1,1X,F7.2))", "  -50.0    8.62", 2, ""},
      {"(5(F7.1,1X,F7.2))", "  -50.05   8.62", 2,
       "column 8 between two fields holds \"5\", where the record reads nothing: a value out of "
       "its columns? [between-fields]"},
      {"(5(F7.1,1X,F7.2))", "  -50.0        ", 2, ""},  // a blank elevation beside blanks
      // Within the record but beyond the values read: the record's own checks say more.
      {"(10F7.1)", "   10.2   10.3   10.4", 2, ""},
      // Implied decimals: only where they change the value.
      {"(10F7.1)", "     11", 1,
       "a real field without a decimal point is read with implied decimals: \"11\" read as 1.1 "
       "(F7.1, columns 1-7); write the decimal point where the value is meant as it stands [implied-decimals]"},
      {"(10F7.1)", "      0", 1, ""},
      {"(I4)", "  21", 1, ""},
      // A text record holds what it likes after its field.
      {"(A3)", "EXC EXAMPLE COUNTY", 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    std::string line = k.line + "\n";
    if (std::string(k.format) == "(A3)") {
      Diagnostics d;
      std::FILE* f = fmemopen(line.data(), line.size(), "r");
      RecordReader in("F", f);
      in.report_to(&d);
      std::string code(3, ' ');
      in.read(Format(k.format), "the county code", code);
      EXPECT_EQ(d.render(), "");
      continue;
    }
    EXPECT_EQ(checked(k.format, line, k.values),
              k.warning.empty() ? "" : "dune-erosion: F:1: warning: " + k.warning + "\n");
  }
}

TEST(LineChecksTest, RawBytesOfALine) {
  // A TAB anywhere, and a byte-order mark skipped before the first column.
  EXPECT_EQ(checked("(20X,F10.4)", "K\t                      0.1000\n", 1),
            "dune-erosion: F:1: warning: a TAB character in column 2: a TAB is one column here, "
            "not a move to the next field, so what follows it is read from other columns than it "
            "shows in; the columns are fixed: write blanks (see doc/F.md) [tab]\n");
  EXPECT_EQ(checked("(I4)", "\xEF\xBB\xBF  21\n", 1),
            "dune-erosion: F:1: warning: the file starts with a UTF-8 byte-order mark; it is "
            "skipped, and the columns counted from the character after it [byte-order-mark]\n");
}

TEST(LineChecksTest, ABadFieldIsNotLookedAtAgain) {
  Diagnostics d;
  std::string text = "K                       0 1x00\n";  // blanks inside, and a letter
  std::FILE* f = fmemopen(text.data(), text.size(), "r");
  RecordReader in("F", f);
  in.report_to(&d);
  std::vector<std::string> problems;
  in.collect_bad_fields(&problems);
  float v;
  in.read(Format("(20X,F10.4)"), "K", v);
  EXPECT_EQ(problems.size(), 1u);
  EXPECT_EQ(d.render(), "");
}

}  // namespace
}  // namespace dune
