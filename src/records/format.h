// Fixed-column record formats: a format string such as "(5(F7.1,1X,F7.2))"
// parsed once into descriptors, and the editing of one field on input and
// on output. The statements that walk a format over a line are in
// record_file.h.
#pragma once

#include <cstddef>
#include <cstdint>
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
    Literal,  // 'text' or nHtext: `literal` written as it stands
  };
  Kind kind;
  int width = 0;
  int decimals = 0;
  std::string literal;

  bool is_data() const {
    return kind == Kind::Integer || kind == Kind::Real || kind == Kind::Text;
  }
};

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
