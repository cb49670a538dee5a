#include "records/line_checks.h"

#include <memory>
#include <string>

namespace dune {

const RepeatedKind kTabKind{"tab", "lines holding TAB characters"};

namespace {

const RepeatedKind kBesideKind{"out-of-columns", "blank fields beside characters"};
const RepeatedKind kBetweenKind{"between-fields", "lines holding characters between their fields"};
const RepeatedKind kPastKind{"past-record", "lines holding characters past the end of their record"};
const RepeatedKind kCutKind{"implied-decimals", "lines that end inside a number"};
const RepeatedKind kInsideKind{"blanks-inside", "fields with blanks inside the number"};

// What each column of a line is to its record.
enum class Column : char {
  Label,    // skipped columns before the first field: free for a label
  Between,  // skipped columns between two fields
  Field,    // a field the statement read
  Unread,   // a field of the layout the statement did not reach
  Past,     // beyond the end of the record
};

struct Layout {
  std::vector<Column>& columns;  // one per column of the line, at least
  bool ends_in_number = false;   // the record's last field is numeric
};

bool numeric(const Descriptor& d) {
  return d.kind == Descriptor::Kind::Integer || d.kind == Descriptor::Kind::Real;
}

// The columns of the line as the format lays them out from `first_item` to
// the next '/' or the end, with the first `fields_read` fields read.
Layout lay_out(std::string_view line, const Format& format, std::size_t first_item,
               std::size_t fields_read, std::vector<Column>& columns) {
  columns.clear();
  Layout layout{columns};
  std::vector<Column>& c = layout.columns;
  bool seen_field = false;
  std::size_t fields = 0;
  const std::vector<Descriptor>& items = format.items();
  for (std::size_t i = first_item; i < items.size(); ++i) {
    const Descriptor& d = items[i];
    if (d.kind == Descriptor::Kind::NewLine) break;
    if (d.kind == Descriptor::Kind::Skip) {
      c.insert(c.end(), static_cast<std::size_t>(d.width), seen_field ? Column::Between : Column::Label);
    } else if (d.is_data()) {
      c.insert(c.end(), static_cast<std::size_t>(d.width),
               fields++ < fields_read ? Column::Field : Column::Unread);
      seen_field = true;
      layout.ends_in_number = numeric(d);
    }
  }
  // Skipped columns after the last field end the record as well.
  for (std::size_t i = c.size(); i-- > 0 && c[i] == Column::Between;) c[i] = Column::Past;
  if (c.size() < line.size()) c.resize(line.size(), Column::Past);
  return layout;
}

bool blank(char ch) { return ch == ' '; }
// What ends a word that a value out of its columns may be: a blank or a TAB.
bool separator(char ch) { return ch == ' ' || ch == '\t'; }

// Characters as a warning quotes them: at most a few dozen, on one line.
std::string excerpt(std::string_view text) {
  constexpr std::size_t kMost = 24;
  if (text.size() <= kMost) return shown_field(text);
  return shown_field(text.substr(0, kMost)) + "...";
}

bool is_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool skipped(Column c) { return c == Column::Label || c == Column::Between || c == Column::Past; }

std::string columns_named(std::size_t from, std::size_t to) {  // 0-based, to exclusive
  if (to == from + 1) return "column " + std::to_string(from + 1);
  return "columns " + std::to_string(from + 1) + "-" + std::to_string(to);
}

// The run of characters in skipped columns that touches [start, end) on
// its left (dir < 0) or on its right (dir > 0); empty when there is none.
std::pair<std::size_t, std::size_t> touching(std::string_view line, const Layout& layout,
                                             std::size_t start, std::size_t end, int dir) {
  const std::vector<Column>& c = layout.columns;
  if (dir < 0) {
    std::size_t a = start;
    while (a > 0 && a - 1 < line.size() && skipped(c[a - 1]) && !separator(line[a - 1])) --a;
    return {a, start};
  }
  std::size_t b = end;
  while (b < line.size() && skipped(c[b]) && !separator(line[b])) ++b;
  return {end, b};
}

class LineCheck {
 public:
  LineCheck(std::string_view line, const Format& format, std::size_t first_item,
                 const std::vector<FieldRead>& fields, const LineReport& report,
                 std::vector<Column>& columns, std::vector<bool>& cited)
      : line_(line),
        fields_(fields),
        report_(report),
        layout_(lay_out(line, format, first_item, fields.size(), columns)),
        cited_(cited) {
    cited_.assign(line.size(), false);
  }

  void run() {
    for (const FieldRead& f : fields_) {
      if (f.bad) return;  // its error says enough about this line
    }
    for (const FieldRead& f : fields_) {
      if (!numeric(*f.descriptor)) continue;
      const std::string_view text = field_text(f);
      if (is_blank(text)) {
        blank_beside_characters(f);
      } else if (!blanks_inside(f, text)) {
        implied_decimals(f, text);
      }
    }
    characters_where_nothing_is_read();
  }

 private:
  std::string_view field_text(const FieldRead& f) const {
    if (f.start >= line_.size()) return {};
    return line_.substr(f.start, static_cast<std::size_t>(f.descriptor->width));
  }

  void warn(const RepeatedKind& kind, const std::string& text) {
    report_.diagnostics.warning(report_.file, report_.line, kind, text + two_byte_letter());
  }

  // A letter of two bytes (UTF-8) takes two columns of the record: every
  // field after it stands a column to the right of where it shows. The
  // likely cause of values out of their columns on such a line.
  std::string two_byte_letter() const {
    for (std::size_t i = 0; i + 1 < line_.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line_[i]);
      const unsigned char next = static_cast<unsigned char>(line_[i + 1]);
      if (c >= 0xC2 && c <= 0xDF && next >= 0x80 && next <= 0xBF) {
        return " (column " + std::to_string(i + 1) + " holds \"" + std::string(line_.substr(i, 2)) +
               "\", a letter of two bytes: it takes two columns, and the fields after it move one column)";
      }
    }
    return "";
  }

  void blank_beside_characters(const FieldRead& f) {
    const std::size_t end = f.start + static_cast<std::size_t>(f.descriptor->width);
    auto run = touching(line_, layout_, f.start, end, -1);
    if (run.first == run.second) run = touching(line_, layout_, f.start, end, +1);
    if (run.first == run.second) return;
    for (std::size_t i = run.first; i < run.second; ++i) cited_[i] = true;
    warn(kBesideKind, columns_named(f.start, end) + " are blank and read as 0, but " +
                          columns_named(run.first, run.second) + " hold" +
                          (run.second - run.first == 1 ? "s" : "") + " \"" +
                          excerpt(line_.substr(run.first, run.second - run.first)) +
                          "\": a value out of its columns?");
  }

  // True when the number has blanks inside it (and is warned about).
  bool blanks_inside(const FieldRead& f, std::string_view text) {
    const std::string_view t = text.substr(text.find_first_not_of(' '),
                                           text.find_last_not_of(' ') - text.find_first_not_of(' ') + 1);
    if (t.find(' ') == std::string_view::npos) return false;
    const std::size_t end = f.start + static_cast<std::size_t>(f.descriptor->width);
    std::string value = f.descriptor->kind == Descriptor::Kind::Real
                            ? shortest_decimal(f.real)
                            : std::string(t.begin(), t.end());
    if (f.descriptor->kind == Descriptor::Kind::Integer) std::erase(value, ' ');
    warn(kInsideKind, columns_named(f.start, end) + ": \"" + shown_field(t) +
                          "\" has blanks inside the number and reads as " + value + " (" +
                          descriptor_name(*f.descriptor) + "): values out of their columns?");
    return true;
  }

  void implied_decimals(const FieldRead& f, std::string_view text) {
    const Descriptor& d = *f.descriptor;
    if (d.kind != Descriptor::Kind::Real || d.decimals == 0 || f.real == 0.0f) return;
    if (text.find('.') != std::string_view::npos) return;
    const std::size_t end = f.start + static_cast<std::size_t>(d.width);
    std::string what = "\"";
    what += shown_field(text);
    what += "\" read as " + shortest_decimal(f.real) + " (" + descriptor_name(d) + ", " +
            columns_named(f.start, end) + ")";
    // A line that ends inside the field is not a value written without its
    // point, but likely a file cut short: the advice to write the point
    // would mislead.
    if (line_.size() < end) {
      warn(kCutKind, columns_named(f.start, end) + ": \"" + shown_field(text) + "\" reads as " +
                         shortest_decimal(f.real) + " (" + descriptor_name(d) +
                         "), but the line ends inside the field: is the file cut short? a number "
                         "fills its field to the last column");
      return;
    }
    report_.diagnostics.implied_decimals(report_.file, report_.line, what);
  }

  // Characters between two fields, or past the end of a record whose last
  // field is a number, that no blank field above has explained.
  void characters_where_nothing_is_read() {
    const std::vector<Column>& c = layout_.columns;
    bool between_done = false, past_done = false;
    for (std::size_t i = 0; i < line_.size(); ++i) {
      if (blank(line_[i]) || cited_[i]) continue;
      if (c[i] == Column::Between && !between_done) {
        std::size_t j = i;
        while (j < line_.size() && c[j] == Column::Between && !blank(line_[j])) ++j;
        warn(kBetweenKind, columns_named(i, j) + " between two fields hold" +
                               (j - i == 1 ? "s" : "") + " \"" + excerpt(line_.substr(i, j - i)) +
                               "\", where the record reads nothing: a value out of its columns?");
        between_done = true;
      } else if (c[i] == Column::Past && layout_.ends_in_number && !past_done) {
        const std::size_t last = line_.find_last_not_of(' ') + 1;
        warn(kPastKind, columns_named(i, last) + " hold" + (last - i == 1 ? "s" : "") + " \"" +
                            excerpt(line_.substr(i, last - i)) +
                            "\", past the end of the record (" + std::to_string(record_width()) +
                            " columns), where nothing is read");
        past_done = true;
      }
    }
  }

  std::size_t record_width() const {
    std::size_t n = layout_.columns.size();
    while (n > 0 && layout_.columns[n - 1] == Column::Past) --n;
    return n;
  }

  std::string_view line_;
  const std::vector<FieldRead>& fields_;
  const LineReport& report_;
  Layout layout_;
  std::vector<bool>& cited_;  // columns a warning has named already
};

}  // namespace

struct LineChecker::Buffers {
  std::vector<Column> columns;
  std::vector<bool> cited;
};

LineChecker::LineChecker() : buffers_(std::make_unique<Buffers>()) {}
LineChecker::~LineChecker() = default;
LineChecker::LineChecker(LineChecker&&) noexcept = default;

namespace {

// A line with nothing to warn about, as most are: blanks wherever no field
// was read, and every number read without blanks inside it, not blank, and
// with its point where implied decimals would change it. (A line with a
// field that could not be read is not looked at either.)
bool nothing_to_warn_about(std::string_view line, const std::vector<FieldRead>& fields) {
  std::size_t at = 0;
  const auto blank_up_to = [&](std::size_t end) {
    for (; at < end && at < line.size(); ++at) {
      if (line[at] != ' ') return false;
    }
    return true;
  };
  for (const FieldRead& f : fields) {
    if (f.bad) return true;
    const Descriptor& d = *f.descriptor;
    const std::size_t end = f.start + static_cast<std::size_t>(d.width);
    if (!blank_up_to(f.start) || end > line.size()) return false;
    at = end;
    if (!numeric(d)) continue;
    const std::string_view text = line.substr(f.start, end - f.start);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    if (text.find(' ', first) < text.find_last_not_of(' ')) return false;
    if (d.kind == Descriptor::Kind::Real && d.decimals != 0 && f.real != 0.0f &&
        text.find('.') == std::string_view::npos) {
      return false;
    }
  }
  return blank_up_to(line.size());
}

}  // namespace

void LineChecker::check(std::string_view line, const Format& format, std::size_t first_item,
                            const std::vector<FieldRead>& fields, const LineReport& report) {
  if (fields.empty() || nothing_to_warn_about(line, fields)) return;
  LineCheck(line, format, first_item, fields, report, buffers_->columns, buffers_->cited).run();
}

}  // namespace dune
