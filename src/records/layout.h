// Record layouts compiled: a format string given as a template argument,
//
//   constexpr Layout<"(1H ,13X,'VOLUME ERODED:      ',F10.2)"> kVolume;
//
// is parsed when the program is compiled (with the parser of format.h) into
// the image of its lines (the literals, the blanks between them and the
// line ends) and the column of each field. Writing a record copies the
// image and edits each value straight into its columns, with the width and
// decimals of its field as constants. The bytes are those of a write
// statement walking the format (record_file.h describes it): a field or a
// literal is written at its column, blanks fill the gap before it, a '/'
// ends the line after what was written, and the values left over when the
// final parenthesis is reached go on in new lines from the reversion point.
// A value of the wrong kind for its field, or values for a layout without
// fields, do not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/field_edit.h"
#include "records/field_read.h"
#include "records/format.h"

namespace dune {

// A format string as a template argument.
template <std::size_t N>
struct FormatText {
  char text[N] = {};
  constexpr FormatText(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return std::string_view(text, N - 1); }
};

namespace layout_detail {

// A data descriptor and where its field starts in the image of its pass.
struct Slot {
  Descriptor::Kind kind = Descriptor::Kind::Integer;
  int width = 0;
  int decimals = 0;
  std::size_t column = 0;
};

// One pass over the descriptors, from the start of the format or from its
// reversion point to the final parenthesis: its lines, its fields, and the
// length of what a statement has written when it ends after k of them
// (the '/' and literals up to the next field included, the last line end
// not).
template <std::size_t Bytes, std::size_t Fields>
struct Pass {
  std::array<char, Bytes> image{};
  std::array<Slot, Fields> slots{};
  std::array<std::size_t, Fields + 1> end{};
};

// Walks the descriptors from `from` as a write statement does, and hands
// each byte of the image, each field and each end to `sink`.
template <class Sink>
constexpr void walk(const std::vector<Descriptor>& items, std::size_t from, Sink& sink) {
  std::size_t line_start = 0, column = 0, length = 0, fields = 0;
  for (std::size_t i = from; i < items.size(); ++i) {
    const Descriptor& d = items[i];
    switch (d.kind) {
      case Descriptor::Kind::Skip:
        column += static_cast<std::size_t>(d.width);
        break;
      case Descriptor::Kind::NewLine:
        sink.byte(length, '\n');
        line_start = ++length;
        column = 0;
        break;
      case Descriptor::Kind::Literal:
        literal_bytes(d, [&](char c) { sink.byte(line_start + column++, c); });
        length = line_start + column;
        break;
      default:
        sink.end(fields, length);
        sink.slot(fields++, Slot{d.kind, d.width, d.decimals, line_start + column});
        column += static_cast<std::size_t>(d.width);
        length = line_start + column;
        break;
    }
  }
  sink.end(fields, length);
}

struct Size {
  std::size_t bytes = 0;
  std::size_t fields = 0;
};

struct Measure {
  Size size;
  constexpr void byte(std::size_t, char) {}
  constexpr void slot(std::size_t, const Slot&) {}
  constexpr void end(std::size_t k, std::size_t length) {
    size.fields = k;
    size.bytes = length;
  }
};

template <class P>
struct Build {
  P& pass;
  constexpr void byte(std::size_t at, char c) { pass.image[at] = c; }
  constexpr void slot(std::size_t k, const Slot& s) { pass.slots[k] = s; }
  constexpr void end(std::size_t k, std::size_t length) { pass.end[k] = length; }
};

constexpr Size measure(std::string_view text, bool again) {
  std::vector<Descriptor> items;
  std::size_t reversion = 0;
  parse_format(text, items, reversion);
  Measure m;
  walk(items, again ? reversion : 0, m);
  return m.size;
}

template <std::size_t Bytes, std::size_t Fields>
constexpr Pass<Bytes, Fields> build(std::string_view text, bool again) {
  std::vector<Descriptor> items;
  std::size_t reversion = 0;
  parse_format(text, items, reversion);
  Pass<Bytes, Fields> pass;
  pass.image.fill(' ');
  Build<Pass<Bytes, Fields>> b{pass};
  walk(items, again ? reversion : 0, b);
  return pass;
}

// Where value k of a statement goes: the pass (0 the first, 1 a repeat
// after reversion), its field there, and the offset of that pass's image.
struct Place {
  int pass = 0;
  std::size_t slot = 0;
  std::size_t offset = 0;
};

// Fields of each kind take these values: integers, reals (float or double)
// and text (anything a string_view is made of).
template <Descriptor::Kind K, class T>
constexpr bool takes() {
  if constexpr (K == Descriptor::Kind::Integer) return std::is_integral_v<T>;
  if constexpr (K == Descriptor::Kind::Real) return std::is_floating_point_v<T>;
  if constexpr (K == Descriptor::Kind::Text) return std::is_convertible_v<const T&, std::string_view>;
  return false;
}

template <Slot S, class T>
inline void edit(char* line, const T& value) {
  static_assert(takes<S.kind, T>(), "a value of the wrong kind for its field");
  char* field = line + S.column;
  if constexpr (S.kind == Descriptor::Kind::Integer) {
    edit_integer_at(field, static_cast<long long>(value), S.width);
  } else if constexpr (S.kind == Descriptor::Kind::Real) {
    // Every field of a record's image holds blanks when it is edited.
    if constexpr (std::is_same_v<T, float> && S.decimals <= 12 && S.width >= S.decimals + 3) {
      edit_float_on_blanks_at<S.width, S.decimals>(field, value);
    } else {
      edit_real_at(field, static_cast<double>(value), S.width, S.decimals);
    }
  } else {
    edit_text_at(field, std::string_view(value), S.width);
  }
}

}  // namespace layout_detail

template <FormatText F>
class Layout {
  static constexpr layout_detail::Size kFirstSize = layout_detail::measure(F.view(), false);
  static constexpr layout_detail::Size kAgainSize = layout_detail::measure(F.view(), true);
  static constexpr auto kFirst =
      layout_detail::build<kFirstSize.bytes, kFirstSize.fields>(F.view(), false);
  static constexpr auto kAgain =
      layout_detail::build<kAgainSize.bytes, kAgainSize.fields>(F.view(), true);
  static_assert(kFirstSize.fields == 0 || kAgainSize.fields > 0,
                "a format whose reversion point has no field after it");
  // The fields of a repeat; never 0 where values reach a repeat, 1 in a
  // format without fields, so that no division below is by zero.
  static constexpr std::size_t kRepeat = kAgainSize.fields == 0 ? 1 : kAgainSize.fields;

 public:
  static constexpr std::string_view text() { return F.view(); }

  // The same format parsed at run time, for reading records of the layout.
  static const Format& format() {
    static const Format parsed(F.view());
    return parsed;
  }

  // The bytes of a statement of n values, line ends included.
  static constexpr std::size_t length(std::size_t n) {
    if (n <= kFirstSize.fields) return kFirst.end[n] + 1;
    const std::size_t rest = n - kFirstSize.fields;
    const std::size_t repeats = (rest + kRepeat - 1) / kRepeat;
    const std::size_t last = rest - (repeats - 1) * kRepeat;
    return full(kFirst) + (repeats - 1) * full(kAgain) + kAgain.end[last] + 1;
  }

  // Appends the lines of one record of the given values to `out`.
  template <class... Values>
  static void write(std::string& out, const Values&... values) {
    constexpr std::size_t n = sizeof...(Values);
    static_assert(n == 0 || kFirstSize.fields > 0, "values for a format without fields");
    char* p = extend(out, length(n));
    lay_out(p, n);
    edit_all(p, std::index_sequence_for<Values...>{}, values...);
  }

  // The fields of a pass: the first, or a repeat after the reversion point.
  static constexpr std::size_t fields(bool again) {
    return again ? kAgainSize.fields : kFirstSize.fields;
  }
  static constexpr std::size_t kMostFields =
      kFirstSize.fields > kAgainSize.fields ? kFirstSize.fields : kAgainSize.fields;

  // The first k fields of a pass read from `line` straight from their
  // columns into values[0..k), when the line is plain: each of them holds
  // blanks, a sign, digits and its point where its decimals put it (as
  // nearly every survey value does), and every other column is blank. Such
  // a line reads as a statement reading field by field reads it, and has
  // nothing to warn about. False for any other line (values then undefined).
  //
  // With `as_written` true, the columns from the first field to the end of
  // the k-th are appended to `fields` when each field is what the edit of
  // its value writes (read_point_in_its_column); otherwise `as_written` is
  // made false.
  static bool read_plain(bool again, std::string_view line, std::size_t k, float* values,
                         bool* as_written = nullptr, std::string* fields = nullptr) {
    static_assert(all_reals(kFirst) && all_reals(kAgain), "a layout with a field that is not Fw.d");
    static_assert(blank_image(kFirst) && blank_image(kAgain),
                  "a layout with text or a '/' in a pass, which a plain line does not hold");
    std::size_t at = 0;
    bool edited = true;
    const bool fields_plain =
        again ? read_plain_fields<true>(line, k, values, at, edited, std::make_index_sequence<kAgainSize.fields>{})
              : read_plain_fields<false>(line, k, values, at, edited, std::make_index_sequence<kFirstSize.fields>{});
    if (!fields_plain || !blank_between(line, at, line.size())) return false;
    if (as_written != nullptr && *as_written) {
      static_assert(short_fields(kFirst) && short_fields(kAgain),
                    "fields whose digits single precision may not hold");
      *as_written = edited;
      if (edited) {
        const std::size_t first = pass_column(again, 0);
        fields->append(line.data() + first, at - first);
      }
    }
    return true;
  }

  // The n values of a statement read from `line` straight from their
  // columns, when the line is plain: the n fields are the first ones of the
  // first pass, each within the line, blanks before each of them and after
  // the last, and each numeric field a number without blanks inside it (a
  // real one with its point, or 0) that reads without error. Such a line
  // reads as a statement reading field by field reads it, and has nothing
  // to warn about. False for any other line (values then partly written).
  template <class... Values>
  static bool read_plain_values(std::string_view line, Values&... values) {
    constexpr std::size_t n = sizeof...(Values);
    static_assert(n <= kFirstSize.fields && first_line_holds(n),
                  "values beyond the first line of a layout's first pass, or text among them");
    std::size_t at = 0;
    return read_plain_values_at(line, at, std::index_sequence_for<Values...>{}, values...) &&
           blank_between(line, at, line.size());
  }

  // Appends one record of n reals to `out` from `fields`, the columns of
  // each line from its first field to its last as read_plain() gave them
  // (the blanks between the fields included): the bytes write_reals()
  // writes for the values read from them.
  static void write_as_written(std::string& out, std::size_t n, std::string_view fields) {
    static_assert(all_reals(kFirst) && all_reals(kAgain), "a layout with a field that is not Fw.d");
    char* p = extend(out, length(n));
    lay_out(p, n);
    const char* from = fields.data();
    std::size_t at = 0;
    for (std::size_t j = 0, pass = 0; j < n; ++pass) {
      const bool again = pass > 0;
      const std::size_t k = std::min(n - j, fields_of(again));
      const std::size_t first = pass_column(again, 0), columns = pass_end(again, k) - first;
      std::memcpy(p + at + first, from, columns);
      from += columns;
      at += again ? full(kAgain) : full(kFirst);
      j += k;
    }
  }

  // The columns write_as_written() takes for n fields.
  static constexpr std::size_t written_columns(std::size_t n) {
    std::size_t columns = 0;
    for (std::size_t j = 0, pass = 0; j < n; ++pass) {
      const bool again = pass > 0;
      const std::size_t k = std::min(n - j, fields_of(again));
      columns += pass_end(again, k) - pass_column(again, 0);
      j += k;
    }
    return columns;
  }

  // Appends one record of n reals, value(j) for j = 0 to n - 1, to `out`:
  // for layouts whose fields are all Fw.d, and counts known only when the
  // program runs (a profile's points).
  template <class Value>
  static void write_reals(std::string& out, std::size_t n, Value value) {
    static_assert(all_reals(kFirst) && all_reals(kAgain), "a layout with a field that is not Fw.d");
    char* p = extend(out, length(n));
    lay_out(p, n);
    edit_reals<false>(p, n, 0, value, std::make_index_sequence<kFirstSize.fields>{});
    std::size_t at = full(kFirst);
    for (std::size_t j = kFirstSize.fields; j < n; j += kAgainSize.fields, at += full(kAgain)) {
      edit_reals<true>(p + at, n - j, j, value, std::make_index_sequence<kAgainSize.fields>{});
    }
  }

 private:
  template <class P>
  static constexpr std::size_t full(const P& pass) {
    return pass.end.back() + 1;
  }

  template <class P>
  static constexpr bool all_reals(const P& pass) {
    for (const layout_detail::Slot& s : pass.slots) {
      if (s.kind != Descriptor::Kind::Real) return false;
    }
    return true;
  }

  template <class P>
  static constexpr bool blank_image(const P& pass) {
    for (char c : pass.image) {
      if (c != ' ') return false;
    }
    return true;
  }

  static bool blank_between(std::string_view line, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (line[i] != ' ') return false;
    }
    return true;
  }

  // Whether the first n fields of the first pass stand on its first line
  // with no text before the last of them (which a read format may not hold).
  static constexpr bool first_line_holds(std::size_t n) {
    if (n == 0) return true;
    const std::size_t end = kFirst.slots[n - 1].column + static_cast<std::size_t>(kFirst.slots[n - 1].width);
    for (std::size_t i = 0; i < end; ++i) {
      if (kFirst.image[i] != ' ') return false;
    }
    return true;
  }

  template <std::size_t... K, class... Values>
  static bool read_plain_values_at(std::string_view line, std::size_t& at, std::index_sequence<K...>,
                                   Values&... values) {
    return (read_plain_value<kFirst.slots[K]>(line, at, values) && ...);
  }

  // A number as the line checks want it: not blank, no blank inside.
  static bool one_word(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first != std::string_view::npos && text.find(' ', first) >= text.find_last_not_of(' ');
  }

  // One field of any kind of a plain line, as ReadStatement::get() reads it.
  template <layout_detail::Slot S, class T>
  static bool read_plain_value(std::string_view line, std::size_t& at, T& value) {
    constexpr std::size_t width = static_cast<std::size_t>(S.width);
    if (S.column + width > line.size() || !blank_between(line, at, S.column)) return false;
    at = S.column + width;
    const std::string_view text = line.substr(S.column, width);
    if constexpr (S.kind == Descriptor::Kind::Text) {
      static_assert(std::is_same_v<T, std::string>, "a text field read into other than a string");
      const std::size_t length = value.size();
      if (width >= length) {
        std::memcpy(value.data(), text.data() + (width - length), length);
      } else {
        std::memcpy(value.data(), text.data(), width);
        std::memset(value.data() + width, ' ', length - width);
      }
      return true;
    } else if constexpr (S.kind == Descriptor::Kind::Integer) {
      static_assert(std::is_same_v<T, std::int32_t>, "an integer field read into other than an int32");
      return one_word(text) && read_integer(text, value) == FieldStatus::Ok;
    } else {
      static_assert(S.kind == Descriptor::Kind::Real && std::is_same_v<T, float>,
                    "a real field read into other than a float");
      if (!one_word(text) || read_real(text, S.decimals, value) != FieldStatus::Ok) return false;
      return S.decimals == 0 || value == 0.0f || text.find('.') != std::string_view::npos;
    }
  }

  // One field of a plain line; `at` is where the columns not checked yet
  // begin, and moves past the field.
  template <layout_detail::Slot S>
  static bool read_plain_field(std::string_view line, std::size_t& at, float& value, bool& edited) {
    constexpr std::size_t end = S.column + static_cast<std::size_t>(S.width);
    if (end > line.size() || !blank_between(line, at, S.column)) return false;
    at = end;
    bool as_edited = false;
    const bool plain = read_point_in_its_column(line.substr(S.column, static_cast<std::size_t>(S.width)),
                                                S.decimals, value, as_edited);
    edited = edited && as_edited;
    return plain;
  }

  // Fields of at most seven columns: their digits are held exactly
  // (read_point_in_its_column).
  template <class P>
  static constexpr bool short_fields(const P& pass) {
    for (const layout_detail::Slot& s : pass.slots) {
      if (s.width > 7 || s.decimals < 1) return false;
    }
    return true;
  }

  // The column where field j of a pass starts, and where its first k fields end.
  static constexpr std::size_t pass_column(bool again, std::size_t j) {
    return again ? kAgain.slots[j].column : kFirst.slots[j].column;
  }
  static constexpr std::size_t pass_end(bool again, std::size_t k) {
    const layout_detail::Slot& last = again ? kAgain.slots[k - 1] : kFirst.slots[k - 1];
    return last.column + static_cast<std::size_t>(last.width);
  }
  static constexpr std::size_t fields_of(bool again) { return fields(again); }

  template <bool Again, std::size_t... J>
  static bool read_plain_fields(std::string_view line, std::size_t k, float* values, std::size_t& at,
                                bool& edited, std::index_sequence<J...>) {
    return ((J >= k || read_plain_field<pass<Again>().slots[J]>(line, at, values[J], edited)) && ...);
  }

  static char* extend(std::string& out, std::size_t bytes) {
    const std::size_t start = out.size();
    out.resize(start + bytes);
    return out.data() + start;
  }

  // One pass's image, cut after k fields, and its line end.
  template <class P>
  static char* copy_pass(char* p, const P& pass, std::size_t k) {
    const std::size_t bytes = pass.end[k];
    if (bytes != 0) std::memcpy(p, pass.image.data(), bytes);
    p[bytes] = '\n';
    return p + bytes + 1;
  }

  // The images of a statement of n values.
  static void lay_out(char* p, std::size_t n) {
    if (n <= kFirstSize.fields) {
      copy_pass(p, kFirst, n);
      return;
    }
    p = copy_pass(p, kFirst, kFirstSize.fields);
    for (n -= kFirstSize.fields; n > kAgainSize.fields; n -= kAgainSize.fields) {
      p = copy_pass(p, kAgain, kAgainSize.fields);
    }
    copy_pass(p, kAgain, n);
  }

  static constexpr layout_detail::Place place(std::size_t k) {
    if (k < kFirstSize.fields) return {0, k, 0};
    const std::size_t rest = k - kFirstSize.fields;
    return {1, rest % kRepeat, full(kFirst) + rest / kRepeat * full(kAgain)};
  }

  template <std::size_t K, class T>
  static void edit_one(char* p, const T& value) {
    constexpr layout_detail::Place at = place(K);
    if constexpr (at.pass == 0) {
      layout_detail::edit<kFirst.slots[at.slot]>(p + at.offset, value);
    } else {
      layout_detail::edit<kAgain.slots[at.slot]>(p + at.offset, value);
    }
  }

  template <std::size_t... K, class... Values>
  static void edit_all([[maybe_unused]] char* p, std::index_sequence<K...>,
                       const Values&... values) {
    (edit_one<K>(p, values), ...);
  }

  template <bool Again>
  static constexpr const auto& pass() {
    if constexpr (Again) {
      return kAgain;
    } else {
      return kFirst;
    }
  }

  // The first min(k, fields) reals of one pass: value(first), value(first + 1), ...
  template <bool Again, class Value, std::size_t... J>
  static void edit_reals(char* p, std::size_t k, std::size_t first, Value& value,
                         std::index_sequence<J...>) {
    ((J < k ? layout_detail::edit<pass<Again>().slots[J]>(p, value(first + J)) : void()), ...);
  }
};

}  // namespace dune
