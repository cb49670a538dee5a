// Typed columns filled row by row: each column keeps its kind, texts are
// coded by their distinct values, a column left out keeps nothing, and a
// row of the wrong shape is refused.
#include "extras/result_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace dune::testing {
namespace {

// Drives ColumnTable through its chained calls and compares the vectors it stores with values
// worked out by hand. A row gives one value per entry of kColumns, in that order, and end_row()
// closes it. The four entries use each ColumnKind once, so c[0] to c[3] below are the text,
// integer, real and flag columns.
constexpr ColumnSpec kColumns[] = {
    {"name", ColumnKind::Text, "", ""},
    {"count", ColumnKind::Integer, "", ""},
    {"length_ft", ColumnKind::Real, "ft", ""},
    {"cut", ColumnKind::Flag, "", ""},
};

TEST(ColumnTableTest, EachColumnKeepsItsKindAndTextsAreCodedByTheirDistinctValues) {
  ColumnTable t(kColumns);
  t.text("R-1").integer(3).real(0.1).flag(true).end_row();
  // The 9.0 must not be stored: a NaN takes its place, so index 1 still means the second row in
  // every column.
  t.text("R-1").integer(4).real_if(false, 9.0).flag(false).end_row();
  t.text("R-2").integer(5).real(1.0 / 3.0).flag(false).end_row();
  t.text("R-1").integer(6).real(2.0).flag(true).end_row();
  auto& c = t.columns();
  EXPECT_EQ(t.rows(), 4u);
  EXPECT_EQ(c[0].texts, (std::vector<std::string>{"R-1", "R-2"}));
  // A code is the index into texts, given in order of first appearance: R-1, R-1, R-2, R-1 become
  // 0, 0, 1, 0.
  EXPECT_EQ(c[0].integers, (std::vector<std::int32_t>{0, 0, 1, 0}));
  EXPECT_EQ(c[1].integers, (std::vector<std::int32_t>{3, 4, 5, 6}));
  ASSERT_EQ(c[2].reals.size(), 4u);
  EXPECT_EQ(c[2].reals[0], 0.1f);  // held at the run's single precision
  EXPECT_TRUE(std::isnan(c[2].reals[1]));
  EXPECT_EQ(c[2].reals[2], static_cast<float>(1.0 / 3.0));
  EXPECT_EQ(c[3].flags, (std::vector<std::uint8_t>{1, 0, 0, 1}));
}

TEST(ColumnTableTest, AnAppendedTableKeepsItsValuesAndItsTextsAreCodedAnew) {
  ColumnTable t(kColumns);
  t.text("R-1").integer(1).real(0.5).flag(true).end_row();
  // R-2 comes first here but second in the joined table, so codes copied unchanged would give 0,
  // 0, 1 instead of 0, 1, 0.
  ColumnTable more(kColumns);
  more.text("R-2").integer(2).real(1.5).flag(false).end_row();
  more.text("R-1").integer(3).real_if(false, 0.0).flag(true).end_row();
  t.append(more);
  auto& c = t.columns();
  EXPECT_EQ(t.rows(), 3u);
  EXPECT_EQ(c[0].texts, (std::vector<std::string>{"R-1", "R-2"}));
  EXPECT_EQ(c[0].integers, (std::vector<std::int32_t>{0, 1, 0}));
  EXPECT_EQ(c[1].integers, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(c[2].reals[1], 1.5f);
  EXPECT_TRUE(std::isnan(c[2].reals[2]));
  EXPECT_EQ(c[3].flags, (std::vector<std::uint8_t>{1, 0, 1}));
  t.text("R-3").integer(4).real(2.0).flag(false).end_row();  // rows go on after an append
  // R-3 is the third distinct text, hence code 2. The reference c was taken before this row and
  // still sees it.
  EXPECT_EQ(c[0].integers.back(), 2);
}

TEST(ColumnTableTest, AClearedTableHoldsOnlyWhatIsFilledAfter) {
  ColumnTable t(kColumns);
  t.text("R-1").integer(1).real(0.5).flag(true).end_row();
  // If clear() kept the place within the row, the next text() would arrive where a real is due.
  t.text("R-2").integer(2);  // a row left half made
  t.clear();
  EXPECT_EQ(t.rows(), 0u);
  t.text("R-2").integer(3).real(1.5).flag(false).end_row();
  auto& c = t.columns();
  EXPECT_EQ(t.rows(), 1u);
  EXPECT_EQ(c[0].texts, (std::vector<std::string>{"R-2"}));  // coded afresh: no text of before
  EXPECT_EQ(c[0].integers, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(c[1].integers, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(c[2].reals, (std::vector<float>{1.5f}));
  EXPECT_EQ(c[3].flags, (std::vector<std::uint8_t>{0}));
}

TEST(ColumnTableTest, AColumnLeftOutKeepsNoValueButIsCheckedAsEveryOther) {
  ColumnTable t(kColumns);
  t.leave_out("name");
  t.leave_out("count");
  // Values for the left-out columns are still passed, since the order of calls does not change.
  t.text("R-1").integer(3).real(0.5).flag(true).end_row();
  t.text("R-2").integer(4).real(1.5).flag(false).end_row();
  auto& c = t.columns();
  EXPECT_EQ(t.rows(), 2u);
  EXPECT_TRUE(c[0].integers.empty() && c[0].texts.empty());
  EXPECT_TRUE(c[1].integers.empty());
  EXPECT_EQ(c[2].reals, (std::vector<float>{0.5f, 1.5f}));
  EXPECT_THROW(t.integer(1), std::logic_error);  // still a text first
  EXPECT_THROW(t.leave_out("depth"), std::logic_error);
}

TEST(ColumnTableTest, ARowOfTheWrongShapeIsRefused) {
  ColumnTable wrong_kind(kColumns);
  EXPECT_THROW(wrong_kind.integer(1), std::logic_error);
  ColumnTable short_row(kColumns);
  short_row.text("R-1").integer(1);
  EXPECT_THROW(short_row.end_row(), std::logic_error);
  ColumnTable long_row(kColumns);
  // All four columns are filled, so the extra flag must fail at once, without waiting for
  // end_row().
  long_row.text("R-1").integer(1).real(1.0).flag(false);
  EXPECT_THROW(long_row.flag(true), std::logic_error);
}

}  // namespace
}  // namespace dune::testing
