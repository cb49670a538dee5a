// The list of a county's messages: the order of files and lines, repeated
// kinds shown a few times and then counted, implied decimals once per file.
#include "records/diagnostics.h"

#include <gtest/gtest.h>

namespace dune {
namespace {

const RepeatedKind kTab{"tab", "lines holding TAB characters"};

TEST(DiagnosticsTest, FilesInReadingOrderEachInLineOrderWholeFileMessagesFirst) {
  Diagnostics d;
  d.name_file("efact5.dat");
  d.name_file("COUNTY.100");
  d.name_file("COUNTY.IN");
  d.warning("COUNTY.IN", 9, "units", "nine");
  d.warning("COUNTY.100", 4, "parameter", "four");
  d.error("COUNTY.IN:3: three");
  d.error("COUNTY.IN: cannot open: No such file or directory");
  d.warning("COUNTY.IN", 3, "units", "also three");
  d.error("efact5.dat:2: two");
  EXPECT_EQ(d.render(),
            "dune-erosion: COUNTY.IN: cannot open: No such file or directory\n"
            "dune-erosion: efact5.dat:2: two\n"
            "dune-erosion: COUNTY.100:4: warning: four [parameter]\n"
            "dune-erosion: COUNTY.IN:3: three\n"
            "dune-erosion: COUNTY.IN:3: warning: also three [units]\n"
            "dune-erosion: COUNTY.IN:9: warning: nine [units]\n");
  EXPECT_EQ(d.errors(), 3);
  EXPECT_EQ(d.warnings(), 3);
  EXPECT_EQ(d.warning_lines(), (std::vector<std::string>{"COUNTY.100:4: warning: four [parameter]",
                                                         "COUNTY.IN:3: warning: also three [units]",
                                                         "COUNTY.IN:9: warning: nine [units]"}));
  // By name, in the order of the table of names.
  EXPECT_EQ(d.warnings_by_name(),
            (std::vector<std::pair<std::string, int>>{{"parameter", 1}, {"units", 2}}));
}

TEST(DiagnosticsTest, ARepeatedKindIsShownThreeTimesPerFileThenCounted) {
  Diagnostics d;
  for (long line = 1; line <= 40; ++line) d.warning("COUNTY.IN", line, kTab, "tab " + std::to_string(line));
  d.warning("COUNTY.100", 7, kTab, "tab in the parameters");
  d.warning("COUNTY.IN", 50, "units", "something else");
  EXPECT_EQ(d.render(),
            "dune-erosion: COUNTY.IN:1: warning: tab 1 [tab]\n"
            "dune-erosion: COUNTY.IN:2: warning: tab 2 [tab]\n"
            "dune-erosion: COUNTY.IN:3: warning: tab 3 [tab]\n"
            "dune-erosion: COUNTY.IN:3: warning: and 37 more lines holding TAB characters [tab]\n"
            "dune-erosion: COUNTY.IN:50: warning: something else [units]\n"
            "dune-erosion: COUNTY.100:7: warning: tab in the parameters [tab]\n");
  EXPECT_EQ(d.warnings(), 42);
  // Those only counted are counted under their name too.
  EXPECT_EQ(d.warnings_by_name(), (std::vector<std::pair<std::string, int>>{{"tab", 41}, {"units", 1}}));
}

// Every kind, named alone or with its words, is capped as the survey's
// are; and every message is one line, whatever its names hold.
TEST(DiagnosticsTest, EveryKindIsCappedAndEveryMessageIsOneLine) {
  Diagnostics d;
  for (int line = 2; line <= 6; ++line) {
    d.warning("dir\nx/monuments.csv", line, "monuments-file", "range \"\x1b]0;T\x07\" is not in the survey");
  }
  d.error("dir\nx/COUNTY.IN:3: columns 1-7: \"\xe9\" is not a number (F7.1: a number in its 7 columns with a decimal point, e.g. 8.0)");
  EXPECT_EQ(d.warnings(), 5);
  EXPECT_EQ(d.render(),
            "dune-erosion: dir\\nx/monuments.csv:2: warning: range \"\\x1B]0;T\\x07\" is not in the survey [monuments-file]\n"
            "dune-erosion: dir\\nx/monuments.csv:3: warning: range \"\\x1B]0;T\\x07\" is not in the survey [monuments-file]\n"
            "dune-erosion: dir\\nx/monuments.csv:4: warning: range \"\\x1B]0;T\\x07\" is not in the survey [monuments-file]\n"
            "dune-erosion: dir\\nx/monuments.csv:4: warning: and 2 more warnings of the kind [monuments-file]\n"
            "dune-erosion: dir\\nx/COUNTY.IN:3: columns 1-7: \"\\xE9\" is not a number (F7.1: a number in its 7 columns with a decimal point, e.g. 8.0)\n");
}

TEST(DiagnosticsTest, AWarningOfNoKnownKindIsAProgrammingError) {
  Diagnostics d;
  EXPECT_THROW(d.warning("COUNTY.IN", 1, "no-such-kind", "text"), std::logic_error);
  EXPECT_THROW(d.warning("COUNTY.IN", 1, RepeatedKind{"no-such-kind", "things"}, "text"), std::logic_error);
}

TEST(DiagnosticsTest, ImpliedDecimalsAreOneWarningPerFileAtTheFirst) {
  Diagnostics d;
  d.implied_decimals("COUNTY.100", 14, "\"11\" read as 1.1 (F7.1, columns 1-7)");
  d.warning("COUNTY.100", 20, "units", "later");
  d.implied_decimals("COUNTY.100", 30, "\"12\" read as 1.2 (F7.1, columns 8-14)");
  d.implied_decimals("COUNTY.IN", 5, "\"5\" read as 0.05 (F7.2, columns 9-15)");
  EXPECT_EQ(d.render(),
            "dune-erosion: COUNTY.100:14: warning: 2 real fields without a decimal point are read "
            "with implied decimals, the first \"11\" read as 1.1 (F7.1, columns 1-7); write the "
            "decimal point where the value is meant as it stands [implied-decimals]\n"
            "dune-erosion: COUNTY.100:20: warning: later [units]\n"
            "dune-erosion: COUNTY.IN:5: warning: a real field without a decimal point is read with "
            "implied decimals: \"5\" read as 0.05 (F7.2, columns 9-15); write the decimal point "
            "where the value is meant as it stands [implied-decimals]\n");
  EXPECT_EQ(d.warnings(), 3);
  EXPECT_EQ(d.warnings_by_name(), (std::vector<std::pair<std::string, int>>{{"implied-decimals", 2}, {"units", 1}}));
}

TEST(DiagnosticsTest, MergedMessagesAreThoseFoundInOnePlace) {
  // What `first` finds, then what `second` finds, in `one` alone: the same
  // messages as `second` taken in by `first`. Both find a repeated kind on
  // lines in and out of each other's order, implied decimals, errors, and
  // the second a file the first has not named.
  const auto find_first = [](Diagnostics& d) {
    d.name_file("COUNTY.100");
    d.name_file("COUNTY.IN");
    for (long line : {20, 40, 60}) d.warning("COUNTY.IN", line, kTab, "tab " + std::to_string(line));
    d.implied_decimals("COUNTY.IN", 41, "\"5\" as 0.05");
    d.error("COUNTY.IN:90: an error");
  };
  const auto find_second = [](Diagnostics& d) {
    for (long line : {10, 30, 70}) d.warning("COUNTY.IN", line, kTab, "tab " + std::to_string(line));
    d.warning("COUNTY.IN", 20, "units", "same line, found later");
    d.implied_decimals("COUNTY.IN", 11, "\"6\" as 0.06");
    d.implied_decimals("COUNTY.100", 3, "\"7\" as 0.7");
    d.warning("efact5.dat", 2, "efact-value", "factor");
    d.error("COUNTY.100:5: another error");
  };
  Diagnostics one, first, second;
  find_first(one);
  find_second(one);
  find_first(first);
  find_second(second);
  first.merge(second);
  EXPECT_EQ(first.render(), one.render());
  EXPECT_EQ(first.errors(), one.errors());
  EXPECT_EQ(first.warnings(), one.warnings());
  EXPECT_EQ(first.warnings_by_name(), one.warnings_by_name());
}

TEST(DiagnosticsTest, PiecesThatCountWhatWasShownBeforeMergeIntoTheMessagesOfOnePlace) {
  // A reading on another thread: each profile's messages in a piece of
  // their own, told what the pieces before found (count_beyond), merged in
  // order. Between the pieces the run finds warnings of its own, one of a
  // kind the pieces find too, so it is shown sooner than the pieces alone
  // would show it. A kind shown once, another three times, an error, and
  // a warning of another file.
  const RepeatedKind kOnce{"duplicate-range", "range names used twice", 1};
  const auto find_piece = [&](Diagnostics& d, int k) {
    d.warning("COUNTY.IN", 10L * k, kTab, "tab " + std::to_string(k));
    if (k % 2 == 0 && !d.counted("COUNTY.IN", kOnce)) d.warning("COUNTY.IN", 10L * k + 1, kOnce, "twice");
    if (k == 4) d.error("COUNTY.IN:42: an error");
    if (k % 3 == 0) d.warning("COUNTY.100", k, "units", "units " + std::to_string(k));
  };
  const auto find_between = [&](Diagnostics& d, int k) {
    if (k == 1) d.warning("COUNTY.IN", 15, kTab, "the run's own");
  };
  Diagnostics one, merged;
  for (Diagnostics* d : {&one, &merged}) {
    d->name_file("COUNTY.100");
    d->name_file("COUNTY.IN");
  }
  Diagnostics::KindCounts found;
  for (int k = 1; k <= 9; ++k) {
    find_piece(one, k);
    find_between(one, k);
    Diagnostics piece;
    piece.name_file("COUNTY.100");
    piece.name_file("COUNTY.IN");
    piece.count_beyond(found);
    find_piece(piece, k);
    piece.add_counts_to(found);
    merged.merge(piece);
    find_between(merged, k);
  }
  EXPECT_EQ(merged.render(), one.render());
  EXPECT_EQ(merged.errors(), one.errors());
  EXPECT_EQ(merged.warnings(), one.warnings());
  EXPECT_EQ(merged.warnings_by_name(), one.warnings_by_name());
  // The pieces beyond the first few word nothing of what is counted.
  Diagnostics late;
  late.name_file("COUNTY.IN");
  late.count_beyond(found);
  late.warning("COUNTY.IN", 500, kTab, "tab");
  EXPECT_EQ(late.render(), "");
  EXPECT_EQ(late.warnings(), 1);
}

}  // namespace
}  // namespace dune
