/*
 * Takes input files apart into lines and fields, and appends plain lines to output. Bytes come in
 * through fill_block in blocks, raw_line cuts them into lines, read_line strips the line end and
 * has the line checked, and a ReadStatement walks its format over that line column by column. The
 * views handed out point into buffers the reader reuses, so they hold until the next read. Reading
 * ahead notes the byte offset and seeks back to it, and the digest counts bytes by offset so that
 * this does not add them twice. Bad fields either throw or are collected as messages, and then
 * read as 0.
 */
#include "records/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace dune {

namespace {

// A mismatch of format and variable lies in the calling code, not in the file, so it is a
// logic_error and never goes to the collected problems.
[[noreturn]] void wrong_kind(const Format& format, const Descriptor& d, const char* value) {
  throw std::logic_error("format " + format.text() + ": descriptor " + descriptor_name(d) +
                         " given " + value);
}

// Called where a statement still wants a value at the end of a format without data descriptors:
// going on would use up line after line and never fill the value.
[[noreturn]] void no_data(const Format& format) {
  throw std::logic_error("format " + format.text() + " has no data descriptor for a value");
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

namespace {

// The size of a block read from a file: a survey of 10,000 profiles is
// 16 MB, 250 reads.
constexpr std::size_t kReadBlock = std::size_t{1} << 16;

// What a file that is not a regular file is, for its message.
const char* kind_of_file(mode_t mode) {
  // Folders do not come here: open() answers them first with the system's own text.
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

}  // namespace

// setvbuf has to come before any other operation on the stream, so `file` must be one that nothing
// has been read from yet. From here on the reader closes it.
RecordReader::RecordReader(std::string name, std::FILE* file)
    : name_(std::move(name)), file_(file), block_(std::make_unique<char[]>(kReadBlock)) {
  // The reader keeps its own blocks: stdio's buffer would copy every byte once more.
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

// The kind of file is asked of the open descriptor, not of the path, so the answer is about the
// very file that is then read. Once it is known to be a regular file the non-blocking flag is
// taken off again. Until fdopen succeeds each way out by an error closes the descriptor itself;
// after it, the stream owns it.
RecordReader RecordReader::open(const std::string& path, std::string name) {
  // Opened without waiting, so that a FIFO with no writer does not hold
  // the run before it is seen to be one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw Error(name + ": cannot open: " + std::strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0) {
    // Kept before close, which may set errno anew and so change the reason shown.
    const int error = errno;
    ::close(fd);
    throw Error(name + ": cannot open: " + std::strerror(error));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    // Opening a folder for reading succeeds, so errno holds no reason here and EISDIR is supplied
    // by hand.
    if (S_ISDIR(st.st_mode)) throw Error(name + ": cannot open: " + std::strerror(EISDIR));
    throw Error(name + ": cannot read: " + kind_of_file(st.st_mode) +
                ", not a regular file: give the file itself");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "r");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    throw Error(name + ": cannot open: " + std::strerror(error));
  }
  return RecordReader(std::move(name), file);
}

// The file pointer is taken out of `other`, whose destructor would otherwise close the file under
// the new reader. Its block counts and its peeked flag are cleared as well, since the buffers they
// speak of have moved.
RecordReader::RecordReader(RecordReader&& other) noexcept
    : name_(std::move(other.name_)),
      file_(std::exchange(other.file_, nullptr)),
      block_(std::move(other.block_)),
      block_start_(other.block_start_),
      block_size_(std::exchange(other.block_size_, 0)),
      block_pos_(std::exchange(other.block_pos_, 0)),
      spill_(std::move(other.spill_)),
      held_(std::move(other.held_)),
      digest_(std::move(other.digest_)),
      digested_(other.digested_),
      line_(std::exchange(other.line_, {})),
      line_number_(other.line_number_),
      problems_(other.problems_),
      peeked_(std::move(other.peeked_)),
      has_peeked_(std::exchange(other.has_peeked_, false)),
      diagnostics_(other.diagnostics_),
      checker_(std::move(other.checker_)),
      fields_(std::move(other.fields_)),
      not_text_(std::move(other.not_text_)) {}

RecordReader::~RecordReader() { close(); }

// May be called more than once: the null pointer marks the file as closed. Lines still in the
// current block can be read after it; then fill_block reports the end.
void RecordReader::close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

// Returns when problems are being collected, so a caller must be ready to go on with the value it
// has just rejected.
void RecordReader::reject(std::string_view text) {
  std::string message = at_line(name_, line_number_, text);
  if (problems_ == nullptr) throw Error(message);
  problems_->push_back(std::move(message));
}

// The line is read in the ordinary way, with its warnings given under its own number, then copied
// and the number set back. A second peek gives the same copy, and the next read_line hands it out
// without checking it again.
bool RecordReader::peek_line(std::string_view& line) {
  if (!has_peeked_) {
    const long number = line_number_;
    if (!read_line()) return false;
    peeked_.assign(line_);
    line_number_ = number;
    has_peeked_ = true;
  }
  line = peeked_;
  return true;
}

bool RecordReader::fill_block() {
  // The old block's size is added before it is cleared, so block_start_ is the offset of the block
  // about to be read: after 65,536 bytes at offset 0 it is 65,536. At the end of the file it rests
  // at the file's size, and further calls add 0.
  block_start_ += static_cast<long long>(block_size_);
  block_size_ = block_pos_ = 0;
  if (file_ == nullptr) return false;
  const std::size_t n = std::fread(block_.get(), 1, kReadBlock, file_);
  // An empty read is either the end of the file or a failure; the stream's error mark tells them
  // apart.
  if (n == 0 && std::ferror(file_)) throw Error(name_ + ": cannot read: " + std::strerror(errno));
  block_size_ = n;
  // Bytes read again after reading ahead are in the digest already.
  const long long end = block_start_ + static_cast<long long>(n);
  // Adds just the part beyond digested_, and nothing where a gap would be left. With 65,536 bytes
  // digested and a block of 65,536 read again from offset 40,000, the end is 105,536: the first
  // 25,536 bytes are passed over and 40,000 added.
  if (digest_ && end > digested_ && block_start_ <= digested_) {
    digest_->add(block_.get() + (digested_ - block_start_), static_cast<std::size_t>(end - digested_));
    digested_ = end;
  }
  return n > 0;
}

void RecordReader::keep_digest() { digest_ = std::make_unique<Sha256>(); }

InputDigest RecordReader::finish_digest(std::string file) {
  // Reading may stand before the furthest point read ahead to. Going there first saves reading
  // again what the digest already holds.
  seek(digested_);
  while (fill_block()) {
  }
  // The size is the count of bytes digested, not one asked of the system, so size and hash speak
  // of the same bytes.
  InputDigest d{std::move(file), digested_, digest_->hex()};
  digest_.reset();
  close();
  return d;
}

std::string RecordReader::whole_file_sha256() const {
  if (file_ == nullptr) throw std::logic_error("whole_file_sha256 after close");
  Sha256 digest;
  const auto buf = std::make_unique<char[]>(kReadBlock);
  for (off_t at = 0;;) {
    // pread takes its own offset and leaves the descriptor's alone, so the reader's next block
    // comes from where it would have anyway. A buffer of its own keeps block_ and the views into
    // it intact.
    const ssize_t n = ::pread(fileno(file_), buf.get(), kReadBlock, at);
    // A signal that interrupts the read is no failure: the same offset is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error(name_ + ": cannot read: " + std::strerror(errno));
    if (n == 0) return digest.hex();
    digest.add(buf.get(), static_cast<std::size_t>(n));
    at += n;
  }
}

void RecordReader::seek(long long offset) {
  // The end of the block counts as inside it: block_pos_ then equals block_size_ and the next read
  // fetches the following block, where the stream already stands.
  if (offset >= block_start_ && offset <= block_start_ + static_cast<long long>(block_size_)) {
    block_pos_ = static_cast<std::size_t>(offset - block_start_);
    return;
  }
  if (file_ == nullptr) return;
  // fseeko takes away the end-of-file mark but not the error mark. Were that left set, fill_block
  // would take the next ordinary end of the file for a failed read.
  std::clearerr(file_);
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
    throw Error(name_ + ": cannot read: " + std::strerror(errno));
  }
  block_start_ = offset;
  block_size_ = block_pos_ = 0;
}

// A line that lies whole in the block is given as a view into it, without a copy; one that crosses
// blocks is gathered in spill_. Either view is overwritten by a later call.
RecordReader::RawLine RecordReader::raw_line(std::string_view& raw) {
  spill_.clear();
  for (;;) {
    if (block_pos_ == block_size_ && !fill_block()) {
      // A last line without a line feed still counts as a line; the end is reported when nothing
      // at all is left.
      raw = spill_;
      return spill_.empty() ? RawLine::End : RawLine::Line;
    }
    const char* start = block_.get() + block_pos_;
    const std::size_t left = block_size_ - block_pos_;
    const char* end = static_cast<const char*>(std::memchr(start, '\n', left));
    const std::size_t take = end != nullptr ? static_cast<std::size_t>(end - start) + 1 : left;
    // The line feed is not counted: 65,536 bytes and a line feed pass, 65,537 bytes do not. The
    // test comes before the append, so spill_ never grows beyond the limit.
    if (spill_.size() + take - (end != nullptr ? 1 : 0) > kLongestLine) return RawLine::TooLong;
    block_pos_ += take;
    if (end != nullptr && spill_.empty()) {
      raw = std::string_view(start, take);
      return RawLine::Line;
    }
    spill_.append(start, take);
    if (end != nullptr) {
      raw = spill_;
      return RawLine::Line;
    }
  }
}

std::string RecordReader::too_long(long line) const {
  return at_line(name_, line,
                 "the line is longer than " + std::to_string(kLongestLine) +
                     " bytes, far more than any record holds: not a text file of records?");
}

bool RecordReader::read_line() {
  // A peeked line was checked when it was peeked, so it skips check_raw_line here; otherwise its
  // warnings would appear twice.
  if (has_peeked_) {
    has_peeked_ = false;
    line_ = peeked_;
    ++line_number_;
    return true;
  }
  std::string_view raw;
  switch (raw_line(raw)) {
    case RawLine::End:
      line_ = {};
      return false;
    case RawLine::TooLong:
      // line_number_ still counts the line before, hence the 1 added.
      throw Error(too_long(line_number_ + 1));
    case RawLine::Line:
      break;
  }
  std::size_t n = raw.size();
  // At most one line feed and then one carriage return go. A carriage return at the end of a last
  // line without a line feed goes too; one inside the line stays and takes a column.
  if (n > 0 && raw[n - 1] == '\n') --n;
  if (n > 0 && raw[n - 1] == '\r') --n;
  line_ = std::string_view(raw.data(), n);
  ++line_number_;
  check_raw_line();
  return true;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A carriage return passes in the last two places, where a line end has it: "  \r\n" is blank, "\r
// \n" is not. A TAB counts as content.
bool holds_only_blanks(std::string_view line) {
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (line[i] != ' ' && line[i] != '\n' && !(line[i] == '\r' && i + 2 >= n)) return false;
  }
  return true;
}

}  // namespace

namespace {

// What the first line of a file shows it to be when it is not text: the
// signatures of archives, or NUL bytes.
std::string not_text_shown_by(std::string_view first) {
  // The signatures are tried before the NUL bytes, because an archive's first line may hold those
  // too and its own message says more. Whatever is found is noted, and reading goes on.
  if (first.starts_with("PK\x03\x04")) return "it starts as a zip archive does: unzip it and give the file it holds";
  if (first.starts_with("\x1F\x8B")) return "it starts as a gzip file does: gunzip it and give the file it holds";
  if (first.starts_with("%PDF")) return "it is a PDF document: give the text file of the records";
  if (first.find('\0') != std::string_view::npos) {
    return "it holds NUL bytes, as a binary file or text saved as UTF-16 does: save it as plain text";
  }
  return "";
}

}  // namespace

void RecordReader::check_raw_line() {
  if (line_number_ == 1) not_text_ = not_text_shown_by(line_);
  // Editors that write a byte-order mark put it before the first field.
  if (line_number_ == 1 && line_.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    line_.remove_prefix(kByteOrderMark.size());
    if (diagnostics_ != nullptr) {
      diagnostics_->warning(name_, 1, "byte-order-mark",
                            "the file starts with a UTF-8 byte-order mark; it is skipped, and "
                            "the columns counted from the character after it");
    }
  }
  if (diagnostics_ == nullptr) return;
  // One warning a line, for its first TAB.
  const std::size_t tab = line_.find('\t');
  if (tab != std::string_view::npos) {
    diagnostics_->warning(name_, line_number_, kTabKind,
                          "a TAB character in column " + std::to_string(tab + 1) +
                              ": a TAB is one column here, not a move to the next field, so "
                              "what follows it is read from other columns than it shows in; the "
                              "columns are fixed: write blanks (see doc/" +
                              name_.substr(name_.find_last_of('/') + 1) + ".md)");
  }
}

// `count` is given each line and the tally n, which it may raise; it returns true to stop. Line
// numbers, line_ and the place of reading are afterwards as before, so a statement can follow as
// if nothing had been read.
template <class Count>
long RecordReader::look_ahead(Count count) {
  if (file_ == nullptr) return 0;
  // The line read last outlives the blocks read ahead.
  held_.assign(line_);
  line_ = held_;
  const long long here = block_start_ + static_cast<long long>(block_pos_);
  long n = 0;
  // A peeked line has already left the block, so it is looked at first, from its copy. If the
  // count stops there nothing was read and there is no place to go back to.
  if (has_peeked_ && count(std::string_view(peeked_), n)) return n;
  std::string_view line;
  long past = line_number_ + (has_peeked_ ? 1 : 0);  // the number of the line looked at last
  for (RawLine r; (r = raw_line(line)) != RawLine::End; ++past) {
    // A line no record comes near, even one the run would not read, says
    // that the file is not text: an error, as where the run reads it.
    if (r == RawLine::TooLong) throw Error(too_long(past + 1));
    if (count(line, n)) break;
  }
  seek(here);
  return n;
}

long RecordReader::lines_ahead_that(const std::function<bool(std::string_view)>& is) {
  // Lines from the block still carry their ends while a peeked one does not; stripping makes both
  // look the same to `is`.
  return look_ahead([&](std::string_view line, long& n) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (!is(line)) return true;
    ++n;
    return false;
  });
}

bool RecordReader::only_blank_lines_left() {
  // Counts 1 at the first line that holds more than blanks, and stops.
  return look_ahead([](std::string_view line, long& n) {
           if (holds_only_blanks(line)) return false;
           n = 1;
           return true;
         }) == 0;
}

long RecordReader::non_blank_lines_left() {
  // Never stops early, so each call reads the whole rest of the file.
  return look_ahead([](std::string_view line, long& n) {
    if (!holds_only_blanks(line)) ++n;
    return false;
  });
}

ReadStatement RecordReader::begin(const Format& format, std::string_view what) {
  // A statement that ended in an exception can leave fields behind. They belong to another line
  // and format and must be gone before next_line looks them over.
  fields_.clear();
  first_bad_line_ = 0;
  ReadStatement s(*this, format, what);
  s.next_line();
  return s;
}

ReadStatement::ReadStatement(RecordReader& reader, const Format& format, std::string_view what)
    : reader_(reader), format_(format), what_(what) {}

// Has to run while line_ and line_number_ are still those of the fields gathered, which is why
// next_line calls it before reading. With no fields gathered there is nothing to check.
void ReadStatement::leave_line() {
  if (reader_.diagnostics_ != nullptr && !reader_.fields_.empty()) {
    reader_.checker_.check(reader_.line_, format_, line_item_, reader_.fields_,
                               LineReport{*reader_.diagnostics_, reader_.name_, reader_.line_number_});
  }
  reader_.fields_.clear();
}

void ReadStatement::next_line() {
  leave_line();
  if (!reader_.read_line()) {
    long line = reader_.line_number_ + 1;
    std::string text = "unexpected end of file: ";
    text.append(what_);
    throw EndOfFile(at_line(reader_.name_, line, text), reader_.name_, line);
  }
  column_ = 0;
}

// Control descriptors are carried out on the way to the next value, not after the last one. At the
// end of the format the statement goes on at the next line: 25 values under ten F7.1 take three
// lines, of 10, 10 and 5.
const Descriptor& ReadStatement::next_data() {
  const std::vector<Descriptor>& items = format_.items();
  for (;;) {
    if (item_ == items.size()) {
      if (!format_.has_data()) no_data(format_);
      next_line();
      item_ = format_.reversion();
      line_item_ = item_;
      continue;
    }
    const Descriptor& d = items[item_++];
    switch (d.kind) {
      case Descriptor::Kind::Skip:
        column_ += static_cast<std::size_t>(d.width);
        break;
      case Descriptor::Kind::NewLine:
        next_line();
        // Set after next_line, which still needs the old value to check the line being left.
        line_item_ = item_;
        break;
      case Descriptor::Kind::Literal:
        throw std::logic_error("format " + format_.text() + ": text in a read format");
      default:
        return d;
    }
  }
}

// The column moves by the full width even where the line is too short. A field of 10 from column
// offset 20 of a 25-character line gives the 5 characters there are, and the next field gives
// none.
std::string_view ReadStatement::field(int width) {
  std::string_view line = reader_.line_;
  std::size_t start = column_;
  column_ += static_cast<std::size_t>(width);
  if (start >= line.size()) return {};
  return line.substr(start, static_cast<std::size_t>(width));
}

namespace {

// The rule of a field in plain words: "a number in its 7 columns with a
// decimal point, e.g. 8.0".
std::string field_rule(const Descriptor& d) {
  const std::string columns = "in its " + std::to_string(d.width) + (d.width == 1 ? " column" : " columns");
  if (d.kind == Descriptor::Kind::Integer) return "a whole number " + columns + ", e.g. 12";
  if (d.decimals == 0) return "a number " + columns + ", e.g. 10.0";
  // The example shows as many decimals as the format has: 8.0 for F7.1, 8.0000 for F10.4.
  return "a number " + columns + " with a decimal point, e.g. 8." + std::string(static_cast<std::size_t>(d.decimals), '0');
}

// The fix of a field that cannot be read, where its text shows one: a
// decimal comma, values separated by commas, a letter of two bytes before it.
std::string field_fix(const RecordReader& reader, std::size_t column, std::string_view field) {
  if (field.find(',') != std::string_view::npos) {
    std::string pointed(field);
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    float v;
    const std::size_t first = pointed.find_first_not_of(' ');
    // One comma that reads as a number once it is a point is taken for a decimal comma: " 12,5"
    // gives the advice to write "12.5". With two commas, or text that still does not read, the
    // message is about the fixed columns instead.
    if (std::count(field.begin(), field.end(), ',') == 1 && read_real(pointed, 0, v) == FieldStatus::Ok) {
      return ": a decimal comma? write \"" + pointed.substr(first, pointed.find_last_not_of(' ') - first + 1) + "\"";
    }
    std::string name = reader.name().substr(reader.name().find_last_of('/') + 1);
    return ": the columns are fixed, not separated by commas: see doc/" + name + ".md";
  }
  // A letter of two bytes (UTF-8) before the field takes two columns: every
  // field after it stands one column to the right of where it shows.
  const std::string_view before = reader.last_line().substr(0, std::min(column, reader.last_line().size()));
  for (std::size_t i = 0; i + 1 < before.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(before[i]);
    // These are the first bytes of two-byte UTF-8 characters. The loop stops one short of the end,
    // so that the second byte lies before the field as well.
    if (c >= 0xC2 && c <= 0xDF) {
      return ": column " + std::to_string(i + 1) + " holds \"" + shown_field(before.substr(i, 2)) +
             "\", a letter of two bytes, which takes two columns: the fields after it move one column";
    }
  }
  return "";
}

std::string bad_field_message(const RecordReader& reader, std::size_t column, const Descriptor& d,
                              std::string_view field, FieldStatus status) {
  // `column` counts from 0 and the message from 1: offset 20 with width 10 shows as columns 21-30.
  std::string text = "columns " + std::to_string(column + 1) + "-" +
                     std::to_string(column + static_cast<std::size_t>(d.width)) + ": \"" +
                     shown_field(field) + "\" ";
  if (status == FieldStatus::OutOfRange) {
    text += "is out of range";
  } else if (d.kind == Descriptor::Kind::Integer) {
    text += "is not an integer";
  } else {
    text += "is not a number";
  }
  text += " (" + descriptor_name(d) + ": " + field_rule(d) + ")";
  text += field_fix(reader, column, field);
  return at_line(reader.name(), reader.line_number(), text);
}

}  // namespace

void ReadStatement::bad_field(std::size_t column, const Descriptor& d, std::string_view field,
                              FieldStatus status) {
  // The count and the first bad line are noted before anything is thrown, so a caller that catches
  // BadField can still ask for them. The text is copied because line_ lasts only until the next
  // read.
  ++reader_.bad_fields_;
  if (reader_.first_bad_line_ == 0) {
    reader_.first_bad_line_ = reader_.line_number_;
    reader_.first_bad_text_.assign(reader_.line_);
  }
  std::string message = bad_field_message(reader_, column, d, field, status);
  if (reader_.problems_ == nullptr) throw BadField(message);
  reader_.problems_->push_back(std::move(message));
}

void ReadStatement::get(std::int32_t& value) {
  const Descriptor& d = next_data();
  if (d.kind != Descriptor::Kind::Integer) wrong_kind(format_, d, "an integer");
  // Taken before field() moves column_ on: the messages and checks need where the field starts.
  std::size_t column = column_;
  std::string_view text = field(d.width);
  FieldStatus status = read_integer(text, value);
  if (status != FieldStatus::Ok) {
    bad_field(column, d, text, status);
    // Reached when problems are collected; otherwise bad_field has thrown. The field is still
    // recorded below, marked as bad, so the checks know its columns were read.
    value = 0;
  }
  reader_.fields_.push_back(FieldRead{column, &d, status != FieldStatus::Ok});
}

void ReadStatement::get(float& value) {
  const Descriptor& d = next_data();
  if (d.kind != Descriptor::Kind::Real) wrong_kind(format_, d, "a real");
  std::size_t column = column_;
  std::string_view text = field(d.width);
  FieldStatus status = read_real(text, d.decimals, value);
  if (status != FieldStatus::Ok) {
    bad_field(column, d, text, status);
    value = 0.0f;
  }
  // The value goes along with the columns, which the integer and text fields do not pass on.
  reader_.fields_.push_back(FieldRead{column, &d, status != FieldStatus::Ok, value});
}

void ReadStatement::get(std::string& value) {
  const Descriptor& d = next_data();
  if (d.kind != Descriptor::Kind::Text) wrong_kind(format_, d, "a text");
  // `text` may be shorter than the field where the line ends early; the
  // missing columns read as blanks.
  reader_.fields_.push_back(FieldRead{column_, &d, false});
  std::string_view text = field(d.width);
  std::size_t width = static_cast<std::size_t>(d.width);
  std::size_t length = value.size();
  // Columns beyond the end of the line read as blanks.
  auto column = [&](std::size_t i) { return i < text.size() ? text[i] : ' '; };
  if (width >= length) {
    // The rightmost columns are kept: "ABCDE" under A5 into 3 characters gives "CDE". A line that
    // ends after "AB" gives three blanks, since columns 3 to 5 are missing.
    std::size_t offset = width - length;
    for (std::size_t i = 0; i < length; ++i) value[i] = column(offset + i);
  } else {
    // The other way round, "ABC" under A3 into 5 characters gives "ABC" and two blanks; the
    // variable keeps its length.
    for (std::size_t i = 0; i < width; ++i) value[i] = column(i);
    for (std::size_t i = width; i < length; ++i) value[i] = ' ';
  }
}

void ReadStatement::finish() {
  const std::vector<Descriptor>& items = format_.items();
  while (item_ < items.size()) {
    const Descriptor& d = items[item_];
    // Stops before a data descriptor, so a statement given fewer values than its format holds does
    // not run a '/' that stands behind the next one.
    if (d.is_data()) break;
    ++item_;
    if (d.kind == Descriptor::Kind::Skip) {
      column_ += static_cast<std::size_t>(d.width);
    } else if (d.kind == Descriptor::Kind::NewLine) {
      // A '/' after the last value takes a whole further line, and throws EndOfFile where there is
      // none.
      next_line();
      line_item_ = item_;
    } else {
      throw std::logic_error("format " + format_.text() + ": text in a read format");
    }
  }
  // No next_line follows within this statement, so the last line's fields are handed to the checks
  // here.
  leave_line();
}

// ---------------------------------------------------------------------------
// Writing

void RecordWriter::write_list(double value) {
  if (out_.drops()) return;
  std::string& buffer = out_.buffer();
  buffer += list_directed(value);
  buffer += '\n';
  // Told after the line feed is in the buffer, so that the buffer ends with a whole record at that
  // moment.
  out_.record_done();
}

// The text must hold no line feed of its own to stay one record: it is appended as it stands.
void RecordWriter::write_line(std::string_view text) {
  if (out_.drops()) return;
  std::string& buffer = out_.buffer();
  buffer += text;
  buffer += '\n';
  out_.record_done();
}

}  // namespace dune
