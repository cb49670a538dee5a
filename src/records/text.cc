/*
 * Works through a string one UTF-8 character at a time. utf8_length() judges the bytes at an
 * index, and the scanning loops advance by its result, taking a 0 as one byte to be handled alone,
 * so they always move on and end. The converters build a new string and leave their input as it
 * was; no state is kept between calls.
 */
#include "records/text.h"

#include <algorithm>

namespace dune {

// The caller must pass i below s.size(), since s[i] is read before any length is checked.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return 1;
  std::size_t n;
  unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the first
  // C0 and C1 could only begin overlong forms of ASCII, so two-byte characters start at C2. Bytes
  // 80 to C1 and F5 to FF fall through to 0.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) low = 0xA0;   // no overlong form
    if (b == 0xED) high = 0x9F;  // no surrogate
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  // This must come before the reads of later bytes, which would otherwise run past the end of a
  // sequence cut short.
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return n;
}

bool is_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_from_latin1(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_length(s, i);
    if (n > 0) {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(s[i++]);
    // The byte is 0x80 or more here, as ASCII has length 1. Its top two bits go in the first byte
    // and the low six in the second: E9 gives C3 A9.
    out += static_cast<char>(0xC0 | (b >> 6));
    out += static_cast<char>(0x80 | (b & 0x3F));
  }
  return out;
}

std::string text_for_files(std::string_view s) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const std::size_t n = utf8_length(s, i);
    const bool c0 = b < 0x20 && b != '\t' && b != '\n' && b != '\r';
    // A length of 2 ensures that s[i + 1] exists. Either form of a C1 control becomes one
    // replacement character, since the loop then skips all n bytes.
    const bool c1 = n == 0 ? b >= 0x80 && b <= 0x9F
                           : n == 2 && b == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F;
    if (c0 || b == 0x7F || c1) {
      out += kReplacement;
    } else if (n == 0) {
      out += utf8_from_latin1(s.substr(i, 1));
    } else {
      out.append(s.substr(i, n));
    }
    i += n == 0 ? 1 : n;
  }
  return out;
}

bool holds_control_character(std::string_view s) {
  // Printable ASCII, as nearly every name and date is, both keep as it stands.
  const bool printable = std::all_of(s.begin(), s.end(), [](char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r';
  });
  // The two conversions differ only where a control character was replaced, so a U+FFFD already in
  // the input does not count as one.
  return !printable && text_for_files(s) != utf8_from_latin1(s);
}

bool starts_like_a_formula(std::string_view text) {
  // The empty test comes first because front() needs a character.
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

std::string one_line(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  const auto hex = [&](unsigned char b) {
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const std::size_t n = utf8_length(text, i);
    if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b == '\t') {
      out += "\\t";
    } else if (n == 0 || b < 0x20 || b == 0x7F) {
      // A backslash in the text is not escaped, so a typed \n and a real line feed look the same
      // in the result.
      hex(b);
    } else if (b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      // U+0080 to U+009F: the C1 controls, CSI among them.
      hex(b);
      hex(static_cast<unsigned char>(text[i + 1]));
    } else {
      out.append(text.substr(i, n));
    }
    i += n == 0 ? 1 : n;
  }
  return out;
}

}  // namespace dune
