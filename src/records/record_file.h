// Files of fixed-column records: a reader that walks a Format over the lines
// of an input file, and a buffered writer that turns values into lines.
//
// A read statement starts at column 1 of the next line and takes one value
// per data descriptor; when the values run out it performs the '/' and nX
// met up to the next data descriptor or the final parenthesis and skips the
// rest of its line; when the final parenthesis is reached and values remain
// it goes on at the next line from the format's reversion point. A statement
// always consumes at least one line.
//
// The writer takes whole records of compiled layouts (layout.h): each is
// edited into the file's buffer in one piece, so a file never holds part of
// a record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/diagnostics.h"
#include "records/error.h"
#include "records/format.h"
#include "records/input_digest.h"
#include "records/layout.h"
#include "records/line_checks.h"
#include "records/output_file.h"

namespace dune {

class RecordReader;

// The longest line a file of records may hold, far beyond any record: a
// longer one means the file is not text (a file of NUL bytes, a sparse
// file), and no line is held whole beyond it, whatever the file holds.
inline constexpr std::size_t kLongestLine = std::size_t{1} << 16;

// One read statement in progress. Obtained from RecordReader::begin().
class ReadStatement {
 public:
  // Each takes the next data descriptor of the format, which must be of the
  // matching kind (I for integers, F for reals, A for text); a mismatch is a
  // programming error (std::logic_error).
  void get(std::int32_t& value);
  void get(float& value);
  // A character variable whose length L is value.size(): Aw with w >= L
  // stores the rightmost L bytes of the field, with w < L the w bytes
  // followed by L - w blanks.
  void get(std::string& value);
  // Ends the statement: performs the control descriptors up to the next data
  // descriptor or the final parenthesis (a '/' moves to the next line), then
  // leaves the rest of the line unread.
  void finish();

 private:
  friend class RecordReader;
  ReadStatement(RecordReader& reader, const Format& format, std::string_view what);
  // Performs control descriptors up to the next data descriptor, reverting
  // at the final parenthesis; returns the descriptor taken.
  const Descriptor& next_data();
  void next_line();
  // Hands the fields read from the current line to the reader's checks.
  void leave_line();
  std::string_view field(int width);
  // Throws BadField, or hands the message to the reader's problems.
  void bad_field(std::size_t column, const Descriptor& d, std::string_view field,
                 FieldStatus status);

  RecordReader& reader_;
  const Format& format_;
  std::string_view what_;
  std::size_t item_ = 0;
  std::size_t column_ = 0;
  std::size_t line_item_ = 0;  // the descriptor at which the current line began
};

class RecordReader {
 public:
  // `name` is how messages name the file, e.g. "COUNTY.IN" or
  // "tampa/COUNTY.IN". Takes ownership of `file`.
  RecordReader(std::string name, std::FILE* file);
  // Opens `path` for reading; throws Error("NAME: cannot open: reason")
  // when it is missing, unreadable or a folder, and Error("NAME: ...: not a
  // regular file") when it is a FIFO, a device or a socket, which a run
  // could wait on for ever or read without end.
  static RecordReader open(const std::string& path, std::string name);
  RecordReader(RecordReader&& other) noexcept;
  RecordReader& operator=(RecordReader&&) = delete;
  ~RecordReader();

  const std::string& name() const { return name_; }
  // Number of the line read last (1-based; 0 before the first line).
  long line_number() const { return line_number_; }

  // Starts a read statement on the next line. `what` names the record for
  // the message when the file ends: "unexpected end of file: <what>"; it
  // must outlive the statement. Throws EndOfFile when there is no line left.
  ReadStatement begin(const Format& format, std::string_view what);

  // One whole statement: reader.read(format, what, a, b, c).
  template <class... Values>
  void read(const Format& format, std::string_view what, Values&... values) {
    ReadStatement s = begin(format, what);
    (s.get(values), ...);
    s.finish();
  }

  // One statement of n reals of a compiled layout whose fields are all
  // Fw.d, each pass of them on one line: value j goes to put(j, value).
  // The same values, errors, warnings and lines as begin(), n get()s and
  // finish(); a plain line (Layout::read_plain) is read straight from its
  // columns, any other field by field. With `fields`, true when every line
  // was plain and every field the edit of its value: `fields` then holds
  // their columns (Layout::write_as_written), one field after the other.
  template <FormatText F, class Put>
  bool read_reals(const Layout<F>&, std::string_view what, std::size_t n, Put put,
                  std::string* fields = nullptr);

  // One whole statement of a compiled layout: reader.read(kLayout, what,
  // a, b, c), the values on the first line of its first pass. A plain line
  // (Layout::read_plain_values) is read straight from its columns; any
  // other field by field. The same values, errors, warnings and lines as
  // read(kLayout.format(), ...).
  template <FormatText F, class... Values>
  void read(const Layout<F>&, std::string_view what, Values&... values);

  // Closes the file now (the destructor does it too).
  void close();

  // From now on every byte taken from the file goes into its digest, once
  // however often reading ahead comes back to it. Before the first read.
  void keep_digest();
  // Reads the rest of the file into the digest, then gives the file's size
  // and SHA-256 as read, under the name `file`; reading is over. After
  // keep_digest(). Throws Error("NAME: cannot read: reason").
  InputDigest finish_digest(std::string file);
  // The SHA-256 of the whole file as it stands now, read through the
  // descriptor this reader holds (never by opening the file again), without
  // moving the reading. Throws Error("NAME: cannot read: reason").
  std::string whole_file_sha256() const;

  // From now on a field that cannot be read does not end the statement: its
  // message goes to `problems` and the field reads as 0. For checking a
  // file whole; nullptr restores the default.
  void collect_bad_fields(std::vector<std::string>* problems) { problems_ = problems; }

  // From now on every line read is checked for what its record does not
  // read as meant (TAB characters, values out of their columns, implied
  // decimals), and the warnings go to `diagnostics`; nullptr stops it.
  void report_to(Diagnostics* diagnostics) { diagnostics_ = diagnostics; }

  // Whether every line from the next one to the end of the file holds only
  // blanks (or there is none). Reads ahead and comes back.
  bool only_blank_lines_left();
  // The number of lines from the next one to the end of the file that hold
  // more than blanks. Reads ahead and comes back.
  long non_blank_lines_left();
  // The number of lines from the next one on, one after the other, of which
  // `is` holds (a line's end carried in it is left out). Reads ahead and comes back.
  long lines_ahead_that(const std::function<bool(std::string_view)>& is);
  // All three throw the Error of a line longer than kLongestLine where they
  // meet one: the file is not text, though the run would not read that line.

  // A value that the file may not hold, on the line read last: throws Error
  // "NAME:LINE: text", or hands the message to the problems being collected.
  void reject(std::string_view text);

  // Fields that could not be read so far (each reported, or thrown).
  long bad_fields() const { return bad_fields_; }
  // The line of the first field of the current (or last) statement that
  // could not be read, and that line as read; 0 and "" when there is none.
  long first_bad_line() const { return first_bad_line_; }
  const std::string& first_bad_text() const { return first_bad_text_; }

  // A value the file may hold but that makes no sense for a beach, on line
  // `line`: a warning "NAME:LINE: warning: text" when warnings are reported.
  // `name` is the warning's kind (warning_names.h).
  void warn(long line, std::string_view name, std::string_view text) {
    if (diagnostics_ != nullptr) diagnostics_->warning(name_, line, name, text);
  }
  // The same of a kind that may repeat: shown a few times, then counted.
  void warn(long line, const RepeatedKind& kind, std::string_view text) {
    if (diagnostics_ != nullptr) diagnostics_->warning(name_, line, kind, text);
  }

  // What the file is when its first line shows it is not text ("a zip
  // archive", "it holds NUL bytes ..."); "" for a text file.
  const std::string& not_text() const { return not_text_; }

  // The line read last, as read. The view lasts until the next read.
  std::string_view last_line() const { return line_; }

  // The next line, without consuming it; false at the end of the file. The
  // view lasts until the next read.
  bool peek_line(std::string_view& line);

  // The next line as it stands, for a file of text rather than of records
  // (a table): false at the end of the file. The view lasts until the next
  // read.
  bool read_text_line(std::string_view& line) {
    if (!read_line()) return false;
    line = line_;
    return true;
  }

 private:
  friend class ReadStatement;
  // Reads the next line into line_ (without its line feed and a carriage
  // return before it); false at the end of the file. Throws Error
  // "NAME:LINE: ... not a text file of records?" for a line longer than
  // kLongestLine.
  bool read_line();
  enum class RawLine { Line, End, TooLong };
  // The message of a line longer than kLongestLine at `line`.
  std::string too_long(long line) const;
  // The next line's bytes, its line feed included where it has one; a line
  // longer than kLongestLine is not read further than that.
  RawLine raw_line(std::string_view& raw);
  // The next block of the file into block_; false at its end.
  bool fill_block();
  // Reading goes on from byte `offset` of the file.
  void seek(long long offset);
  // Warnings about the raw line: a byte-order mark, TAB characters.
  void check_raw_line();
  // Counts the lines left, then comes back to where reading stood.
  template <class Count>
  long look_ahead(Count count);

  std::string name_;
  std::FILE* file_ = nullptr;
  // The file is read a block at a time; a line that does not end in the
  // block it starts in is gathered in spill_, never beyond kLongestLine.
  std::unique_ptr<char[]> block_;
  long long block_start_ = 0;  // the offset in the file of block_[0]
  std::size_t block_size_ = 0, block_pos_ = 0;
  std::string spill_;
  std::string held_;  // the line read last, while reading ahead
  std::unique_ptr<Sha256> digest_;  // with keep_digest()
  long long digested_ = 0;          // the bytes of the file in the digest
  std::string_view line_;
  long line_number_ = 0;
  std::vector<std::string>* problems_ = nullptr;
  std::string peeked_;
  bool has_peeked_ = false;
  Diagnostics* diagnostics_ = nullptr;
  LineChecker checker_;
  std::vector<FieldRead> fields_;  // read from the current line so far
  long bad_fields_ = 0;
  std::string not_text_;
  long first_bad_line_ = 0;
  std::string first_bad_text_;
};

template <FormatText F, class... Values>
void RecordReader::read(const Layout<F>&, std::string_view what, Values&... values) {
  using L = Layout<F>;
  ReadStatement s = begin(L::format(), what);
  if (L::read_plain_values(line_, values...)) {
    // Where a statement stands after its last value: past that many data
    // descriptors and the columns before them (all on this line).
    const std::vector<Descriptor>& items = s.format_.items();
    for (std::size_t taken = 0; taken < sizeof...(Values);) {
      const Descriptor& d = items[s.item_++];
      s.column_ += static_cast<std::size_t>(d.width);
      if (d.is_data()) ++taken;
    }
  } else {
    (s.get(values), ...);
  }
  s.finish();
}

template <FormatText F, class Put>
bool RecordReader::read_reals(const Layout<F>&, std::string_view what, std::size_t n, Put put,
                              std::string* fields) {
  using L = Layout<F>;
  bool as_written = fields != nullptr;
  if (fields != nullptr) fields->clear();
  ReadStatement s = begin(L::format(), what);
  float values[L::kMostFields];
  for (std::size_t j = 0, pass = 0;; ++pass) {
    const bool again = pass > 0;
    const std::size_t k = std::min(n - j, L::fields(again));
    if (k > 0 && L::read_plain(again, line_, k, values, &as_written, fields)) {
      for (std::size_t i = 0; i < k; ++i) put(j + i, values[i]);
    } else if (k > 0) {
      as_written = false;
      // Field by field, with each field's checks and the line's.
      for (std::size_t i = 0; i < k; ++i) {
        float value;
        s.get(value);
        put(j + i, value);
      }
    }
    j += k;
    if (j == n) break;
    // The next pass on the next line, as a statement reaching the final
    // parenthesis goes on: the line left is looked over (a plain line left
    // no fields to look at), the next one read.
    s.next_line();
    s.item_ = s.line_item_ = s.format_.reversion();
  }
  s.finish();
  return as_written;
}

// A writer of records to a file. The records of a file that drops them
// (a check's, a run's kept in no file) are not made at all.
class RecordWriter {
 public:
  using Open = OutputFile::Open;
  // `name` is how messages name the file; with a set, it is staged there
  // (see OutputFile).
  RecordWriter(std::string path, std::string name, Open when = Open::Now,
               OutputSet* set = nullptr)
      : out_(std::move(path), std::move(name), when, set) {}
  // Records edited straight into a text (see OutputFile).
  RecordWriter(OutputFile::IntoText into, std::string name) : out_(into, std::move(name)) {}

  const std::string& name() const { return out_.name(); }

  // One record of a layout: writer.write(kLayout, a, b, c). Integers, reals
  // (float or double) and text (anything convertible to string_view).
  template <FormatText F, class... Values>
  void write(const Layout<F>&, const Values&... values) {
    if (out_.drops()) return;
    Layout<F>::write(out_.buffer(), values...);
    out_.record_done();
  }

  // One record of n reals, value(j) for j = 0 to n - 1.
  template <FormatText F, class Value>
  void write_reals(const Layout<F>&, std::size_t n, Value value) {
    if (out_.drops()) return;
    Layout<F>::write_reals(out_.buffer(), n, value);
    out_.record_done();
  }

  // One record of n reals of an all-Fw.d layout from the columns of their
  // fields as read (RecordReader::read_reals).
  template <FormatText F>
  void write_as_written(const Layout<F>&, std::size_t n, std::string_view fields) {
    if (out_.drops()) return;
    Layout<F>::write_as_written(out_.buffer(), n, fields);
    out_.record_done();
  }

  // Whole records made elsewhere, as they are.
  void write_records(std::string_view records) {
    if (!out_.drops()) out_.write(records);
  }

  // One list-directed line holding a real.
  void write_list(double value);

  // See OutputFile::expect_growth.
  void expect_growth(double factor) { out_.expect_growth(factor); }

  // One line of text as it stands (a line feed is added): for a record
  // whose length follows its text.
  void write_line(std::string_view text);

  // Hands everything buffered to the file and closes it; throws
  // Error("NAME: reason") when a write or the close fails. The destructor
  // hands what is buffered to the file, ignoring errors.
  void close() { out_.close(); }

 private:
  OutputFile out_;
};

}  // namespace dune
