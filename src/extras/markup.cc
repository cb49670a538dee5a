#include "extras/markup.h"

#include <charconv>
#include <cmath>

#include "records/text.h"

namespace dune {
namespace {

// Writes at most three bytes, so cp must not exceed 0xFFFF; the callers pass U+FFFD or a Latin-1
// value. 0xE9 becomes C3 A9.
void append_code_point(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Length of the UTF-8 character starting at s[i] that XML may hold (not
// the noncharacters U+FFFE and U+FFFF), 0 if there is none.
std::size_t xml_length(std::string_view s, std::size_t i) {
  const std::size_t n = utf8_length(s, i);
  if (n == 3 && s.substr(i, 2) == "\xEF\xBF" && static_cast<unsigned char>(s[i + 2]) >= 0xBE) return 0;
  return n;
}

// The C1 control character (U+0080 to U+009F) written in UTF-8 at s[i],
// or 0: a terminal showing the file may take it for a control sequence.
unsigned c1_control(std::string_view s, std::size_t i, std::size_t n) {
  if (n != 2 || static_cast<unsigned char>(s[i]) != 0xC2) return 0;
  const unsigned c = static_cast<unsigned char>(s[i + 1]);
  return c <= 0x9F ? c : 0;
}

}  // namespace

std::string escaped(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
          if (c < 0x20 || c == 0x7F) {
            append_code_point(out, 0xFFFD);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    const std::size_t n = xml_length(bytes, i);
    if (c1_control(bytes, i, n) != 0) {
      append_code_point(out, 0xFFFD);
      i += n;
    } else if (n > 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      append_code_point(out, c < 0xA0 ? 0xFFFD : c);  // 0x80-0x9F are controls in Latin-1
      ++i;
    }
  }
  return out;
}

}  // namespace dune
