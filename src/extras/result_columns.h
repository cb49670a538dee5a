// The results of a run as typed columns in memory, for the Python package's
// arrays: the two tables of results/profile_columns.h, each column of one kind whatever
// the data (whole numbers as int32, reals as single precision with NaN where
// a value does not exist, flags as bytes 0/1, texts as codes into their
// distinct values), and the surveyed, initial and eroded profiles' points as
// the profile files hold them. Filled on the thread that writes the run's
// records, without the interpreter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "results/results.h"
#include "results/profile_columns.h"

namespace dune {

// A table of typed columns, filled a row at a time through the sink of
// results/profile_columns.h.
class ColumnTable {
 public:
  struct Column {
    const ColumnSpec* spec = nullptr;
    bool left_out = false;               // its values checked, not kept (leave_out)
    std::vector<std::int32_t> integers;  // Integer: the values; Text: each row's code into `texts`
    std::vector<float> reals;            // Real: NaN where there is none
    std::vector<std::uint8_t> flags;     // Flag: 0 or 1
    std::vector<std::string> texts;      // Text: the distinct texts, by code
    std::unordered_map<std::string, std::int32_t> codes;
  };

  // `specs`: the columns, each a ColumnSpec (kept by address).
  template <class Specs>
  explicit ColumnTable(const Specs& specs) {
    for (const ColumnSpec& s : specs) columns_.emplace_back().spec = &s;
  }

  ColumnTable& text(std::string_view s);
  ColumnTable& integer(long long v);
  ColumnTable& real(double v);
  ColumnTable& real_if(bool exists, double v) { return real(exists ? v : kNone); }
  ColumnTable& flag(bool v);
  // Ends a row: every column must have had its value (std::logic_error).
  void end_row();
  // The rows of `more`, a table of the same columns, after these: its texts'
  // codes made codes into this table's texts.
  void append(const ColumnTable& more);

  // Room for `rows` rows in all, made at once.
  void reserve(std::size_t rows);
  // The values of the column `name` are checked as rows are made, not
  // kept: the caller makes them (std::logic_error for no such column).
  void leave_out(std::string_view name);
  // No row and no text left, the room made for them kept: a table filled
  // again and again (each scenario of an ensemble) allocates once.
  void clear();

  std::size_t rows() const { return rows_; }
  std::vector<Column>& columns() { return columns_; }

 private:
  static constexpr double kNone = __builtin_nan("");
  // The next column of the row, which must be of `kind` (std::logic_error).
  Column& next(ColumnKind kind);

  std::vector<Column> columns_;
  std::size_t at_ = 0;  // the column the row's next value is for
  std::size_t rows_ = 0;
};

// Points of one kind of profile for every profile: profile k's are
// x[offsets[k]] .. x[offsets[k + 1] - 1], and z alike.
struct ProfilePoints {
  // Only the offsets: the points are held elsewhere (by the caller, who
  // has the profiles), x and z stay empty.
  bool counted_only = false;
  std::vector<float> x, z;
  std::vector<std::int64_t> offsets{0};
  void add(const float* xs, const float* zs, int n);
  // Room for `factor` times the points and profiles held now.
  void expect_growth(double factor);
  // point(I) -> (x, z), I from 1 to n.
  template <class Point>
  void add(int n, Point point) {
    if (counted_only) {
      offsets.push_back(offsets.back() + n);
      return;
    }
    for (int I = 1; I <= n; ++I) {
      const auto [xi, zi] = point(I);
      x.push_back(xi);
      z.push_back(zi);
    }
    offsets.push_back(static_cast<std::int64_t>(x.size()));
  }
};

struct ResultColumns {
  bool profiles_only = false;  // the profiles' table only: no contours, no points
  bool points_only = false;    // the profiles' points only: no table
  ColumnTable profiles{profile_columns()};
  ColumnTable contours{kContourColumns};
  ProfilePoints surveyed;  // SURVEY.DAT's points: as read, down to -20 ft
  ProfilePoints initial;   // INITIAL.DAT's: the levelled profile
  ProfilePoints eroded;    // ERODED.DAT's: the standing contours, down to 20 ft deep
  // Each profile's rows of the contours' table: profile k's are rows
  // contour_offsets[k] .. contour_offsets[k + 1] - 1.
  std::vector<std::int64_t> contour_offsets{0};
  // Leaves out the contours' profile, range and contour: each row's are its
  // profile's own and its number from 1, which contour_offsets give.
  void count_contours();
};

// Fills a ResultColumns with every profile of a run.
class ResultColumnsWriter : public ResultWriter {
 public:
  explicit ResultColumnsWriter(ResultColumns& into) : into_(into) {}
  void profile(const ProfileResult& r) override;
  bool writes_behind() const override { return true; }
  void finish(const RunResult&) override {}
  // Room made at once for the county, as the files make theirs: a county of
  // 100,000 profiles is not held in vectors that doubled their way there.
  void expect_growth(double factor) override;

 private:
  ResultColumns& into_;
  long count_ = 0;  // profiles so far
};

}  // namespace dune
