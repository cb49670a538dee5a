// Messages shown as compilers show theirs: after a message about columns
// of a line, the line itself and a caret line under the columns.
//
//   dune-erosion: COUNTY.100:14: columns 1-7: "-50,0" is not a number (F7.1)
//      14 |  -50,0   10.3   10.4
//         |  ^^^^^
#pragma once

#include <string>

namespace dune {

// `messages`, lines of "dune-erosion: FILE:LINE: ...", each followed by its
// input line and a caret line where it names the columns of that line and
// the file can be read; other lines as they are.
std::string with_source_lines(const std::string& messages);

}  // namespace dune
