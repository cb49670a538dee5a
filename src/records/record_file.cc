#include "records/record_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace dune {

namespace {

const char* kind_letter(Descriptor::Kind kind) {
  switch (kind) {
    case Descriptor::Kind::Integer: return "I";
    case Descriptor::Kind::Real: return "F";
    case Descriptor::Kind::Text: return "A";
    default: return "?";
  }
}

// "I3", "F7.1", "A8": how a message names the descriptor of a field.
std::string descriptor_name(const Descriptor& d) {
  std::string name = kind_letter(d.kind);
  name += std::to_string(d.width);
  if (d.kind == Descriptor::Kind::Real) {
    name += '.';
    name += std::to_string(d.decimals);
  }
  return name;
}

// The field as a message shows it: blanks trimmed, and bytes that are not
// printable as \xNN so that the message stays on one line.
std::string shown(std::string_view field) {
  std::size_t b = field.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  std::size_t e = field.find_last_not_of(' ');
  field = field.substr(b, e - b + 1);
  static const char hex[] = "0123456789ABCDEF";
  std::string s;
  for (char c : field) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) {
      s += "\\x";
      s += hex[u >> 4];
      s += hex[u & 15];
    } else {
      s += c;
    }
  }
  return s;
}

[[noreturn]] void wrong_kind(const Format& format, const Descriptor& d, const char* value) {
  throw std::logic_error("format " + format.text() + ": descriptor " + descriptor_name(d) +
                         " given " + value);
}

[[noreturn]] void no_data(const Format& format) {
  throw std::logic_error("format " + format.text() + " has no data descriptor for a value");
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

RecordReader::RecordReader(std::string name, std::FILE* file)
    : name_(std::move(name)), file_(file) {}

RecordReader RecordReader::open(const std::string& path, std::string name) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    throw Error(name + ": cannot open: " + std::strerror(errno));
  }
  struct stat st;
  if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(file);
    throw Error(name + ": cannot open: " + std::strerror(EISDIR));
  }
  return RecordReader(std::move(name), file);
}

RecordReader::RecordReader(RecordReader&& other) noexcept
    : name_(std::move(other.name_)),
      file_(std::exchange(other.file_, nullptr)),
      buffer_(std::exchange(other.buffer_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      line_(std::exchange(other.line_, {})),
      line_number_(other.line_number_),
      problems_(other.problems_),
      peeked_(std::move(other.peeked_)),
      has_peeked_(std::exchange(other.has_peeked_, false)) {}

RecordReader::~RecordReader() {
  close();
  std::free(buffer_);
}

void RecordReader::close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void RecordReader::reject(std::string_view text) {
  std::string message = at_line(name_, line_number_, text);
  if (problems_ == nullptr) throw Error(message);
  problems_->push_back(std::move(message));
}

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

bool RecordReader::read_line() {
  if (has_peeked_) {
    has_peeked_ = false;
    line_ = peeked_;
    ++line_number_;
    return true;
  }
  if (file_ == nullptr) return false;
  ssize_t n = getline(&buffer_, &capacity_, file_);
  if (n < 0) {
    if (std::ferror(file_)) {
      throw Error(name_ + ": cannot read: " + std::strerror(errno));
    }
    line_ = {};
    return false;
  }
  std::size_t length = static_cast<std::size_t>(n);
  if (length > 0 && buffer_[length - 1] == '\n') --length;
  if (length > 0 && buffer_[length - 1] == '\r') --length;
  line_ = std::string_view(buffer_, length);
  ++line_number_;
  return true;
}

ReadStatement RecordReader::begin(const Format& format, std::string_view what) {
  ReadStatement s(*this, format, what);
  s.next_line();
  return s;
}

ReadStatement::ReadStatement(RecordReader& reader, const Format& format, std::string_view what)
    : reader_(reader), format_(format), what_(what) {}

void ReadStatement::next_line() {
  if (!reader_.read_line()) {
    long line = reader_.line_number_ + 1;
    std::string text = "unexpected end of file: ";
    text.append(what_);
    throw EndOfFile(at_line(reader_.name_, line, text), reader_.name_, line);
  }
  column_ = 0;
}

const Descriptor& ReadStatement::next_data() {
  const std::vector<Descriptor>& items = format_.items();
  for (;;) {
    if (item_ == items.size()) {
      if (!format_.has_data()) no_data(format_);
      next_line();
      item_ = format_.reversion();
      continue;
    }
    const Descriptor& d = items[item_++];
    switch (d.kind) {
      case Descriptor::Kind::Skip:
        column_ += static_cast<std::size_t>(d.width);
        break;
      case Descriptor::Kind::NewLine:
        next_line();
        break;
      case Descriptor::Kind::Literal:
        throw std::logic_error("format " + format_.text() + ": text in a read format");
      default:
        return d;
    }
  }
}

std::string_view ReadStatement::field(int width) {
  std::string_view line = reader_.line_;
  std::size_t start = column_;
  column_ += static_cast<std::size_t>(width);
  if (start >= line.size()) return {};
  return line.substr(start, static_cast<std::size_t>(width));
}

namespace {

std::string bad_field_message(const RecordReader& reader, std::size_t column, const Descriptor& d,
                              std::string_view field, FieldStatus status) {
  std::string text = "columns " + std::to_string(column + 1) + "-" +
                     std::to_string(column + static_cast<std::size_t>(d.width)) + ": \"" +
                     shown(field) + "\" ";
  if (status == FieldStatus::OutOfRange) {
    text += "is out of range";
  } else if (d.kind == Descriptor::Kind::Integer) {
    text += "is not an integer";
  } else {
    text += "is not a number";
  }
  text += " (" + descriptor_name(d) + ")";
  return at_line(reader.name(), reader.line_number(), text);
}

}  // namespace

void ReadStatement::bad_field(std::size_t column, const Descriptor& d, std::string_view field,
                              FieldStatus status) {
  std::string message = bad_field_message(reader_, column, d, field, status);
  if (reader_.problems_ == nullptr) throw BadField(message);
  reader_.problems_->push_back(std::move(message));
}

void ReadStatement::get(std::int32_t& value) {
  const Descriptor& d = next_data();
  if (d.kind != Descriptor::Kind::Integer) wrong_kind(format_, d, "an integer");
  std::size_t column = column_;
  std::string_view text = field(d.width);
  FieldStatus status = read_integer(text, value);
  if (status != FieldStatus::Ok) {
    bad_field(column, d, text, status);
    value = 0;
  }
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
}

void ReadStatement::get(std::string& value) {
  const Descriptor& d = next_data();
  if (d.kind != Descriptor::Kind::Text) wrong_kind(format_, d, "a text");
  // `text` may be shorter than the field where the line ends early; the
  // missing columns read as blanks.
  std::string_view text = field(d.width);
  std::size_t width = static_cast<std::size_t>(d.width);
  std::size_t length = value.size();
  auto column = [&](std::size_t i) { return i < text.size() ? text[i] : ' '; };
  if (width >= length) {
    std::size_t offset = width - length;
    for (std::size_t i = 0; i < length; ++i) value[i] = column(offset + i);
  } else {
    for (std::size_t i = 0; i < width; ++i) value[i] = column(i);
    for (std::size_t i = width; i < length; ++i) value[i] = ' ';
  }
}

void ReadStatement::finish() {
  const std::vector<Descriptor>& items = format_.items();
  while (item_ < items.size()) {
    const Descriptor& d = items[item_];
    if (d.is_data()) break;
    ++item_;
    if (d.kind == Descriptor::Kind::Skip) {
      column_ += static_cast<std::size_t>(d.width);
    } else if (d.kind == Descriptor::Kind::NewLine) {
      next_line();
    } else {
      throw std::logic_error("format " + format_.text() + ": text in a read format");
    }
  }
}

// ---------------------------------------------------------------------------
// Writing

void RecordWriter::write_list(double value) {
  std::string& buffer = out_.buffer();
  buffer += list_directed(value);
  buffer += '\n';
  out_.record_done();
}

}  // namespace dune
