#include "extras/csv_tables.h"

#include <cmath>
#include <utility>

#include "records/format.h"
#include "records/text.h"
#include "extras/markup.h"
#include "results/profile_columns.h"

namespace dune {
namespace {

// A header row: the names of the columns.
template <class Specs>
std::string header(const Specs& columns) {
  std::string line;
  for (const ColumnSpec& c : columns) {
    if (!line.empty()) line += ',';
    line += c.name;
  }
  return line + "\r\n";
}

// A row under construction.
class Row {
 public:
  Row& text(std::string_view s) { return field(csv_field(s)); }
  Row& integer(long long v) { return field(std::to_string(v)); }
  // Every value of a run is a single-precision value or a double formed
  // from them: its shortest single-precision decimal shows all it carries.
  // One that single precision cannot hold (NaN, or an infinity) is an empty
  // cell: no spreadsheet or CSV reader takes "nan" or "inf" as a number.
  Row& real(double v) { return std::isfinite(static_cast<float>(v)) ? field(shortest_single(v)) : empty(); }
  // A value that may not exist: empty when it does not.
  Row& real_if(bool exists, double v) { return exists ? real(v) : empty(); }
  Row& flag(bool v) { return integer(v ? 1 : 0); }
  Row& empty() { return field(""); }
  std::string done() {
    line_ += "\r\n";
    return std::move(line_);
  }

 private:
  Row& field(std::string_view s) {
    // The test is a flag and not an empty line, because a first field may itself be empty: the
    // fields "" and "a" must give ",a".
    if (!first_) line_ += ',';
    first_ = false;
    line_ += s;
    return *this;
  }
  std::string line_;
  bool first_ = true;
};

}  // namespace

std::string csv_field(std::string_view text) {
  std::string cell = text_for_files(text);
  const bool formula = starts_like_a_formula(cell);
  if (!formula && cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  // A cell a spreadsheet would take for a formula is text behind a quote
  // mark, and in double quotes, as OWASP's advice for CSV files has it.
  std::string quoted = formula ? "\"'" : "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

CsvTables::CsvTables(std::string profiles_path, std::string contours_path, OutputSet* set)
    : profiles_path_(std::move(profiles_path)),
      contours_path_(std::move(contours_path)),
      set_(set) {}

void CsvTables::open() {
  profiles_ = std::make_unique<OutputFile>(profiles_path_, profiles_path_, OutputFile::Open::Now, set_);
  contours_ = std::make_unique<OutputFile>(contours_path_, contours_path_, OutputFile::Open::Now, set_);
  profiles_->write(header(profile_columns()));
  contours_->write(header(kContourColumns));
}

void CsvTables::profile(const ProfileResult& r) {
  if (!profiles_) open();
  ++count_;
  Row p;
  profile_row(p, r, count_);
  profiles_->write(p.done());

  std::string rows;
  for (int J = 1; J <= contour_count(r.grid); ++J) {
    Row c;
    contour_row(c, r, count_, J);
    rows += c.done();
  }
  contours_->write(rows);
}

void CsvTables::expect_growth(double factor) {
  // Before the first profile both pointers are null and the call has no effect.
  for (OutputFile* f : {profiles_.get(), contours_.get()}) {
    if (f != nullptr) f->expect_growth(factor);
  }
}

void CsvTables::finish(const RunResult&) {
  if (!profiles_) open();
  profiles_->close();
  contours_->close();
}

}  // namespace dune
