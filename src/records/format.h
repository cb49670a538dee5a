// Fixed-column record formats: a format string such as "(5(F7.1,1X,F7.2))"
// parsed once into descriptors, and the editing of one field on input and
// on output. The statements that walk a format over a line are in
// record_file.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dune {

// One descriptor of a format, with its repeat counts unrolled.
struct Descriptor {
  enum class Kind {
    Integer,  // Iw
    Real,     // Fw.d
    Text,     // Aw
    Skip,     // nX: move `width` columns right
    NewLine,  // /
    Literal,  // 'text' or nHtext: literal_bytes() written as they stand
  };
  Kind kind;
  int width = 0;
  int decimals = 0;
  // A Literal's text as the format string holds it: between the quotes
  // (`quoted`, where '' stands for one quote) or the n bytes after nH. A
  // view of the format string, so that the parser has no string of its own
  // to build and runs when the program is compiled.
  std::string_view literal;
  bool quoted = false;

  bool is_data() const {
    return kind == Kind::Integer || kind == Kind::Real || kind == Kind::Text;
  }
};

namespace format_parsing {

// Parses a format string into its flat list of descriptors; constexpr, so
// that layouts can be parsed when the program is compiled (layout.h).
class Parser {
 public:
  constexpr Parser(std::string_view text, std::vector<Descriptor>& items, std::size_t& reversion)
      : text_(text), items_(items), reversion_(reversion) {}

  constexpr void parse() {
    skip_blanks();
    if (!take('(')) fail("expected '(' at the start");
    group_body(true);
    skip_blanks();
    if (pos_ != text_.size()) fail("text after the final parenthesis");
  }

 private:
  // Not constexpr: a malformed layout then does not compile.
  [[noreturn]] void fail(const char* why) const {
    throw std::invalid_argument("bad format \"" + std::string(text_) + "\": " + why +
                                " (at offset " + std::to_string(pos_) + ")");
  }

  constexpr bool at_end() const { return pos_ >= text_.size(); }
  constexpr char peek() const { return at_end() ? '\0' : text_[pos_]; }
  constexpr bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  constexpr void skip_blanks() {
    while (!at_end() && text_[pos_] == ' ') ++pos_;
  }
  static constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // An unsigned number, or -1 when none stands here.
  constexpr int number() {
    if (!is_digit(peek())) return -1;
    long n = 0;
    while (is_digit(peek())) {
      n = n * 10 + (text_[pos_++] - '0');
      if (n > 1000000) fail("number too large");
    }
    return static_cast<int>(n);
  }
  constexpr int required_number(const char* what) {
    int n = number();
    if (n < 0) fail(what);
    return n;
  }
  constexpr int width() {
    int w = required_number("a width is missing");
    if (w == 0) fail("a width of zero");
    return w;
  }

  static constexpr Descriptor make(Descriptor::Kind kind) {
    Descriptor d;
    d.kind = kind;
    return d;
  }

  constexpr void push(const Descriptor& d, int copies) {
    for (int i = 0; i < copies; ++i) items_.push_back(d);
  }

  // The descriptors of a group up to and including its closing parenthesis.
  constexpr void group_body(bool outermost) {
    for (;;) {
      skip_blanks();
      if (at_end()) fail("missing ')'");
      char c = peek();
      if (c == ')') {
        ++pos_;
        return;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (c == '/') {
        ++pos_;
        push(make(Descriptor::Kind::NewLine), 1);
        continue;
      }
      if (c == '\'') {
        ++pos_;
        quoted_literal();
        continue;
      }
      int count = number();
      if (count == 0) fail("a repeat count of zero");
      skip_blanks();
      if (at_end()) fail("a descriptor is missing");
      char letter = text_[pos_++];
      if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
      int copies = count < 0 ? 1 : count;
      switch (letter) {
        case '(': {
          std::size_t start = items_.size();
          if (outermost) reversion_ = start;
          group_body(false);
          std::size_t end = items_.size();
          for (int r = 1; r < copies; ++r) {
            for (std::size_t i = start; i < end; ++i) {
              Descriptor d = items_[i];
              items_.push_back(std::move(d));
            }
          }
          break;
        }
        case 'I': {
          Descriptor d = make(Descriptor::Kind::Integer);
          d.width = width();
          push(d, copies);
          break;
        }
        case 'F': {
          Descriptor d = make(Descriptor::Kind::Real);
          d.width = width();
          if (!take('.')) fail("F needs a '.' and a number of decimals");
          d.decimals = required_number("F needs a number of decimals");
          push(d, copies);
          break;
        }
        case 'A': {
          Descriptor d = make(Descriptor::Kind::Text);
          d.width = width();
          push(d, copies);
          break;
        }
        case 'X': {
          Descriptor d = make(Descriptor::Kind::Skip);
          d.width = copies;
          push(d, 1);
          break;
        }
        case 'H': {
          if (count < 0) fail("H needs a count");
          if (text_.size() - pos_ < static_cast<std::size_t>(count)) {
            fail("H runs past the end");
          }
          Descriptor d = make(Descriptor::Kind::Literal);
          d.literal = text_.substr(pos_, static_cast<std::size_t>(count));
          pos_ += static_cast<std::size_t>(count);
          push(d, 1);
          break;
        }
        case '/':
          push(make(Descriptor::Kind::NewLine), copies);
          break;
        default:
          --pos_;
          fail("unknown descriptor");
      }
    }
  }

  // 'text' after its opening quote; '' stands for one quote.
  constexpr void quoted_literal() {
    Descriptor d = make(Descriptor::Kind::Literal);
    d.quoted = true;
    const std::size_t start = pos_;
    for (;;) {
      if (at_end()) fail("unterminated quoted text");
      char c = text_[pos_++];
      if (c == '\'') {
        if (peek() != '\'') break;
        ++pos_;
      }
    }
    d.literal = text_.substr(start, pos_ - 1 - start);
    push(d, 1);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<Descriptor>& items_;
  std::size_t& reversion_;
};


}  // namespace format_parsing

// The descriptors of `text` and its reversion point (see Format). Throws
// std::invalid_argument on a malformed format string.
constexpr void parse_format(std::string_view text, std::vector<Descriptor>& items,
                            std::size_t& reversion) {
  format_parsing::Parser(text, items, reversion).parse();
}

// Hands each byte a Literal writes to `out`, in order.
template <class Out>
constexpr void literal_bytes(const Descriptor& d, Out out) {
  for (std::size_t i = 0; i < d.literal.size(); ++i) {
    out(d.literal[i]);
    if (d.quoted && d.literal[i] == '\'') ++i;  // '' is one quote
  }
}

// A parsed format string. Repeat counts (k(...), kIw, kFw.d, kAw) are
// unrolled, so a format is a flat list of descriptors plus the index where
// it restarts when the final parenthesis is reached and values remain: the
// start of the last group at the outermost level, with its repeat count,
// or 0 when the format has no group.
class Format {
 public:
  // Throws std::invalid_argument on a malformed format string: formats are
  // written in the program, so that is a programming error, not bad input.
  explicit Format(std::string_view text);
  // The descriptors view the format's own copy of its text.
  Format(const Format&) = delete;
  Format& operator=(const Format&) = delete;

  const std::string& text() const { return text_; }
  const std::vector<Descriptor>& items() const { return items_; }
  std::size_t reversion() const { return reversion_; }
  // Whether the format holds at least one data descriptor.
  bool has_data() const { return has_data_; }

 private:
  std::string text_;
  std::vector<Descriptor> items_;
  std::size_t reversion_ = 0;
  bool has_data_ = false;
};

// Output editing. Each appends exactly one field to `out`.

// Iw: right-justified, '-' before a negative value; w asterisks when too wide.
void edit_integer(std::string& out, long long value, int width);

// Fw.d: the value expanded to 16 significant digits, then rounded to d
// decimals, half to even when the dropped digits are exactly 5 followed by
// zeros; a leading "0" when the integer part is zero and there is room; a
// '-' only when a written digit is not zero; w asterisks when too wide.
// NaN is "NaN", infinities "Infinity"/"Inf" and "-Infinity"/"-Inf" as the
// width allows, right-justified; w asterisks when even those do not fit.
void edit_real(std::string& out, double value, int width, int decimals);

// Aw: right-justified when shorter than w, its leftmost w bytes when longer.
void edit_text(std::string& out, std::string_view value, int width);

// The list-directed line of one real: a blank, then 7 significant digits,
// fixed notation for 0.1 <= |v| < 1e7 ("8.000000", "1234567."), exponent
// form otherwise ("1.234568E+08"), and "0.000000" for zero.
std::string list_directed(double value);

// "I3", "F7.1", "A8": how a message names the descriptor of a field.
std::string descriptor_name(const Descriptor& d);

// A field as a message shows it: blanks trimmed, and bytes that are not
// printable as \xNN so that the message stays on one line.
std::string shown_field(std::string_view field);

// A single-precision value as its shortest decimal that reads back to it,
// with a point, in fixed notation but for the very small and very large:
// 1.1, 0.2, 40.0, 0.0001, 1e+39.
std::string shortest_decimal(float v);

// A text value without the blanks that pad it on the right, as names and
// titles are shown in messages, tables and plots ("R-12    " -> "R-12").
std::string_view without_trailing_blanks(std::string_view text);

// Input conversion of one field (the w columns of the descriptor, blanks
// padded where the line was short; a carriage return is never part of it).
enum class FieldStatus { Ok, NotANumber, OutOfRange };

// Iw: blanks ignored, optional sign, digits; blanks or a sign alone give 0;
// a value that does not fit in 32 bits is OutOfRange.
FieldStatus read_integer(std::string_view field, std::int32_t& value);

// Fw.d: blanks ignored; sign, digits with an optional point, an optional
// exponent (E, D, e or d and an optionally signed integer, or a sign and
// an integer). Without a point the decimal point goes `decimals` digits from
// the right of the digit string. The decimal value is rounded once to single
// precision. Blanks or a sign alone give +0.0; "-0.00" gives -0.0. A
// mantissa without a digit, a bad exponent, any other character (a tab
// too), "NaN" or "Inf" are NotANumber. A value beyond single precision's
// range rounds to an infinity, as the C library's strtof rounds it.
FieldStatus read_real(std::string_view field, int decimals, float& value);

}  // namespace dune
