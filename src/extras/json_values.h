// The values of the JSON files written beside the records (run-record.json
// and map.geojson), built and written by nlohmann-json. Their text is as the
// other text files show it (text_for_files, records/text.h); their numbers
// keep the decimals the tables write: the library writes a double as the
// shortest decimal that reads back to it, so a single-precision value is
// handed to it as the double its own shortest decimal means (123.45, not
// the float's 123.44999694824219).
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace dune {

// A JSON value whose members stay in the order they are put.
using Json = nlohmann::ordered_json;

// Text from the inputs or the command line as the tables show it
// (text_for_files): a byte that is not UTF-8 read as Latin-1 (0xE9 as "é"),
// a control character but TAB, LF and CR as U+FFFD, which no terminal
// showing the file takes for a command.
Json json_text(std::string_view bytes);

// A value of the run, in single precision: its shortest decimal, as the
// tables write it (123.45), a whole one as an integer (8); null where single
// precision holds no number (NaN, or beyond its range).
Json json_single(double v);

// A double as it is given (a monument's easting): its shortest decimal, a
// whole one as an integer; null where it is no number.
Json json_exact(double v);

// A longitude or latitude to 1e-7 degree, about a centimetre: the decimal
// rounded there, written without trailing zeros (-80.368439, 27.5883861);
// -0 as 0.
Json json_degrees(double v);

// The value as JSON text: on one line, or with `indent` spaces a level.
// The text it holds is valid UTF-8 when it comes through text_for_files;
// any other byte would be written as U+FFFD, never thrown at a user.
std::string json_dump(const Json& value, int indent = -1);

}  // namespace dune
