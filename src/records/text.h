// Text from the inputs and the command line as it may be shown: in a
// message, which must stay one line that a terminal shows as it stands,
// and in the text files written beside the records (tables, record, map,
// plots), which must be valid UTF-8 whatever bytes the inputs hold. The
// records themselves keep the input's bytes as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dune {

// The length of the UTF-8 character that starts at s[i] (1 to 4), or 0 when
// the bytes there are not one (a stray continuation byte, a sequence cut
// short, an overlong or surrogate form, a Latin-1 letter).
std::size_t utf8_length(std::string_view s, std::size_t i);

bool is_utf8(std::string_view s);

// `s` with every byte that is not part of a UTF-8 character read as
// Latin-1 (0xE9 as U+00E9, "é"), as the files of older editors hold it:
// valid UTF-8 in any case, and the same text where `s` is valid already.
std::string utf8_from_latin1(std::string_view s);

// `s` as the text files written beside the records hold it: as
// utf8_from_latin1() reads it, and every control character but TAB, LF and
// CR (the rest of C0, DEL, and C1, which a terminal showing the file may
// take as a control sequence, whether written in UTF-8 or as a Latin-1
// byte) as U+FFFD, the replacement character.
std::string text_for_files(std::string_view s);

// Whether `s` holds a character text_for_files() replaces.
bool holds_control_character(std::string_view s);

// Whether a spreadsheet opening a table would take a cell beginning as
// `text` does for a formula: it starts with =, +, -, @, a TAB or a
// carriage return (OWASP's list for CSV files).
bool starts_like_a_formula(std::string_view text);

// `text` for a message: a line feed, carriage return and TAB shown as \n,
// \r and \t, every other control character (C0, DEL, and the C1 range a
// terminal may take as a control sequence) and every byte that is not UTF-8
// as \xHH; the rest as it stands. A message made of such texts is always
// one line and carries no control sequence.
std::string one_line(std::string_view text);

}  // namespace dune
