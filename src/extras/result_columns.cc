/*
 * Turns each profile's result into typed columns and flat point arrays held in memory. A row is
 * built by handing its values over in column order and then ending it; a cursor shared by the
 * value methods ties each value to its column. The writer numbers the profiles, fills the tables
 * and then the points, and two mode flags cut either half short. Offsets recorded after each
 * profile say which contour rows and points belong to it.
 */
#include "extras/result_columns.h"

#include <stdexcept>
#include <utility>

#include "reports/profile_files.h"

namespace dune {

// The bounds test comes first, so the column is not read past the end. The cursor moves on even
// for a left-out column, which keeps later values in step.
ColumnTable::Column& ColumnTable::next(ColumnKind kind) {
  if (at_ >= columns_.size() || columns_[at_].spec->kind != kind) {
    throw std::logic_error("a table row's value of the wrong kind or one too many, column " + std::to_string(at_));
  }
  return columns_[at_++];
}

ColumnTable& ColumnTable::text(std::string_view s) {
  Column& c = next(ColumnKind::Text);
  if (c.left_out) return *this;
  // Rows repeat the text of the row before more often than not.
  if (!c.integers.empty() && c.texts[static_cast<std::size_t>(c.integers.back())] == s) {
    c.integers.push_back(c.integers.back());
    return *this;
  }
  // A new text's code is the length of `texts` before it is added, so code and position agree:
  // rows A, A, B give codes 0, 0, 1 and texts A, B.
  const auto [it, added] = c.codes.try_emplace(std::string(s), static_cast<std::int32_t>(c.texts.size()));
  if (added) c.texts.emplace_back(s);
  c.integers.push_back(it->second);
  return *this;
}

ColumnTable& ColumnTable::integer(long long v) {
  Column& c = next(ColumnKind::Integer);
  if (!c.left_out) c.integers.push_back(static_cast<std::int32_t>(v));
  return *this;
}

ColumnTable& ColumnTable::real(double v) {
  // Every real of a run is held in single precision, or formed in double
  // from such values and written at single precision.
  next(ColumnKind::Real).reals.push_back(static_cast<float>(v));
  return *this;
}

ColumnTable& ColumnTable::flag(bool v) {
  next(ColumnKind::Flag).flags.push_back(v ? 1 : 0);
  return *this;
}

void ColumnTable::end_row() {
  if (at_ != columns_.size()) throw std::logic_error("a table row ended at column " + std::to_string(at_));
  at_ = 0;
  // Counted here rather than taken from a column's length, since a left-out column may hold
  // nothing.
  ++rows_;
}

void ColumnTable::append(const ColumnTable& more) {
  if (more.columns_.size() != columns_.size()) throw std::logic_error("tables of other columns appended");
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    Column& c = columns_[k];
    const Column& m = more.columns_[k];
    c.reals.insert(c.reals.end(), m.reals.begin(), m.reals.end());
    c.flags.insert(c.flags.end(), m.flags.begin(), m.flags.end());
    if (c.spec->kind != ColumnKind::Text) {
      c.integers.insert(c.integers.end(), m.integers.begin(), m.integers.end());
      continue;
    }
    // Translates the other table's codes into this one's: with texts A, B here and B, C there,
    // `code` is 1, 2, and its rows 0, 1, 0 are appended as 1, 2, 1.
    std::vector<std::int32_t> code(m.texts.size());
    for (std::size_t t = 0; t < m.texts.size(); ++t) {
      const auto [it, added] = c.codes.try_emplace(m.texts[t], static_cast<std::int32_t>(c.texts.size()));
      if (added) c.texts.push_back(m.texts[t]);
      code[t] = it->second;
    }
    for (std::int32_t v : m.integers) c.integers.push_back(code[static_cast<std::size_t>(v)]);
  }
  rows_ += more.rows_;
}

void ColumnTable::reserve(std::size_t rows) {
  for (Column& c : columns_) {
    if (c.left_out) continue;
    switch (c.spec->kind) {
      case ColumnKind::Text:
      case ColumnKind::Integer: c.integers.reserve(rows); break;
      case ColumnKind::Real: c.reals.reserve(rows); break;
      case ColumnKind::Flag: c.flags.reserve(rows); break;
    }
  }
}

// Texts and codes must go together, or a remembered code would point past the end of `texts`.
// Columns left out stay so.
void ColumnTable::clear() {
  for (Column& c : columns_) {
    c.integers.clear();
    c.reals.clear();
    c.flags.clear();
    c.texts.clear();
    c.codes.clear();
  }
  at_ = 0;
  rows_ = 0;
}

void ColumnTable::leave_out(std::string_view name) {
  for (Column& c : columns_) {
    if (c.spec->name == name) {
      c.left_out = true;
      return;
    }
  }
  throw std::logic_error("no column " + std::string(name) + " to leave out");
}

// Call before the first row: values already held are not removed.
void ResultColumns::count_contours() {
  for (const char* name : {"profile", "range", "contour"}) contours.leave_out(name);
}

void ProfilePoints::expect_growth(double factor) {
  x.reserve(static_cast<std::size_t>(static_cast<double>(x.size()) * factor));
  z.reserve(x.capacity());
  offsets.reserve(static_cast<std::size_t>(static_cast<double>(offsets.size()) * factor));
}

// Scales what is held so far, so it is of use only after some profiles have been written.
void ResultColumnsWriter::expect_growth(double factor) {
  const auto times = [factor](std::size_t n) { return static_cast<std::size_t>(static_cast<double>(n) * factor); };
  into_.profiles.reserve(times(into_.profiles.rows()));
  if (into_.profiles_only) return;
  into_.contours.reserve(times(into_.contours.rows()));
  into_.contour_offsets.reserve(times(into_.contour_offsets.size()));
  for (ProfilePoints* p : {&into_.surveyed, &into_.initial, &into_.eroded}) p->expect_growth(factor);
}

void ProfilePoints::add(const float* xs, const float* zs, int n) {
  add(n, [&](int I) { return std::pair(xs[I - 1], zs[I - 1]); });
}

void ResultColumnsWriter::profile(const ProfileResult& r) {
  ++count_;
  if (!into_.points_only) {
    profile_row(into_.profiles, r, count_);
    into_.profiles.end_row();
    if (into_.profiles_only) return;
    for (int J = 1; J <= contour_count(r.grid); ++J) {
      contour_row(into_.contours, r, count_, J);
      into_.contours.end_row();
    }
    // Two profiles of 19 and 12 contours give offsets 0, 19, 31; one without contours repeats the
    // last offset.
    into_.contour_offsets.push_back(static_cast<std::int64_t>(into_.contours.rows()));
  }
  const SurveyedProfile& s = r.survey;
  const WorkingGrid& g = r.grid;
  into_.surveyed.add(&s.XIN(1), &s.HIN(1), survey_record_points(s));
  into_.initial.add(&g.XINIT(1), &g.HINIT(1), g.NINIT);
  const int ITOP = r.ITOP;
  // Both ends count: ITOP 3 and last contour 21 make 19 points, K = 1 being contour 3. HA is
  // positive downward, hence the sign change to elevation.
  into_.eroded.add(eroded_record_last(g, ITOP) - ITOP + 1,
                   [&](int K) { return std::pair(g.XA(ITOP + K - 1), -g.HA(ITOP + K - 1)); });
}

}  // namespace dune
