// A small XML checker for the SVG plots and the HTML page: what a browser
// would refuse to read.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dune::testing {

// Checks a string for XML well-formedness in one forward pass and records the start tags it meets.
// The whole input is tested as UTF-8 first. The scan then branches on what stands at the cursor,
// with a stack of open names to match end tags, while text and attribute values both go through
// the same reference check. The first problem ends the scan and comes back as a message; an empty
// string means none was found.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
};

inline bool name_char(char c, bool first) {
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
  return letter || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

// "" when `text` holds only characters and well-formed references.
inline std::string reference_problem(const std::string& text) {
  // In "A &amp; B" the '&' is at 2 and the ';' at 6, so substr(3, 3) gives "amp". The search
  // resumes one past the '&', so a later '&' is still seen.
  for (std::size_t i = text.find('&'); i != std::string::npos; i = text.find('&', i + 1)) {
    const std::size_t end = text.find(';', i);
    if (end == std::string::npos) return "unterminated reference";
    const std::string ref = text.substr(i + 1, end - i - 1);
    const bool named = ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos";
    const bool numeric = ref.size() > 1 && ref[0] == '#' &&
                         ref.find_first_not_of(ref[1] == 'x' ? "0123456789abcdefABCDEF" : "0123456789",
                                               ref[1] == 'x' ? 2 : 1) == std::string::npos;
    if (!named && !numeric) return "bad reference &" + ref + ";";
  }
  // Read as unsigned, so UTF-8 bytes from 0x80 up do not turn negative and count as control
  // characters.
  for (unsigned char c : text) {
    if (c < 0x20 && c != '\n' && c != '\t' && c != '\r') return "control character";
  }
  return "";
}

inline bool valid_utf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
    // stray continuation byte. 0xE9 gives 3, so in "\xE9</svg>" the next byte '<' fails the
    // continuation test below.
    const std::size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                                          : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// A small XML checker: "" when `doc` is well-formed (one root, tags nested
// and closed, attributes quoted and not repeated, references known, UTF-8),
// otherwise what is wrong. The elements found go to `elements`.
inline std::string xml_problem(const std::string& doc, std::vector<Element>& elements) {
  if (!valid_utf8(doc)) return "not UTF-8";
  // Names of the elements still open, innermost last; empty means the cursor is outside the root.
  std::vector<std::string> open;
  int roots = 0;
  std::size_t i = 0;
  const auto skip_blanks = [&] {
    while (i < doc.size() && std::string_view(" \t\r\n").find(doc[i]) != std::string_view::npos) ++i;
  };
  const auto read_name = [&] {
    const std::size_t start = i;
    while (i < doc.size() && name_char(doc[i], i == start)) ++i;
    return doc.substr(start, i - start);
  };
  while (i < doc.size()) {
    if (doc[i] != '<') {
      // With no further '<', find returns npos and min turns it into the end of the document.
      const std::size_t end = std::min(doc.find('<', i), doc.size());
      const std::string text = doc.substr(i, end - i);
      if (open.empty() && text.find_first_not_of(" \t\r\n") != std::string::npos) {
        return "text outside the root";
      }
      if (const std::string p = reference_problem(text); !p.empty()) return p;
      i = end;
      continue;
    }
    if (doc.compare(i, 4, "<!--") == 0) {
      const std::size_t end = doc.find("-->", i + 4);
      if (end == std::string::npos) return "unterminated comment";
      i = end + 3;
    } else if (doc.compare(i, 2, "<?") == 0) {
      // Only a declaration at offset 0 is accepted, so even a blank before it is refused.
      if (i != 0 || doc.compare(0, 6, "<?xml ") != 0) return "processing instruction";
      const std::size_t end = doc.find("?>", i);
      if (end == std::string::npos) return "unterminated declaration";
      i = end + 2;
    } else if (doc.compare(i, 2, "</") == 0) {
      i += 2;
      const std::string name = read_name();
      skip_blanks();
      if (i >= doc.size() || doc[i] != '>') return "bad end tag " + name;
      if (open.empty() || open.back() != name) return "end tag " + name + " does not match";
      open.pop_back();
      ++i;
    } else {
      ++i;
      Element e;
      e.name = read_name();
      if (e.name.empty()) return "bad tag at " + std::to_string(i);
      // A tag met with nothing open is a root: in "<svg/><svg/>" the second raises the count to 2.
      if (open.empty() && ++roots > 1) return "second root " + e.name;
      for (;;) {
        // Remembers the cursor to tell whether blanks were skipped. The tag end is tested first,
        // so "<g/>" needs none, while a="1"b="2" is refused.
        const std::size_t before = i;
        skip_blanks();
        if (i >= doc.size()) return "unterminated tag " + e.name;
        if (doc[i] == '>' || doc.compare(i, 2, "/>") == 0) break;
        if (i == before) return "no blank before an attribute of " + e.name;
        const std::string attribute = read_name();
        if (attribute.empty() || i >= doc.size() || doc[i] != '=') return "bad attribute in " + e.name;
        ++i;
        // At the end of input the '\0' stands in for a quote and falls into the error below.
        const char quote = i < doc.size() ? doc[i] : '\0';
        if (quote != '"' && quote != '\'') return "unquoted attribute " + attribute;
        const std::size_t end = doc.find(quote, i + 1);
        if (end == std::string::npos) return "unterminated attribute " + attribute;
        const std::string value = doc.substr(i + 1, end - i - 1);
        if (value.find('<') != std::string::npos) return "< in attribute " + attribute;
        if (const std::string p = reference_problem(value); !p.empty()) return p;
        // emplace leaves an existing key alone and reports false, which exposes the duplicate.
        // Values are stored as written, references undecoded.
        if (!e.attributes.emplace(attribute, value).second) return "repeated attribute " + attribute;
        i = end + 1;
      }
      if (doc[i] == '>') {
        open.push_back(e.name);
        ++i;
      } else {
        i += 2;
      }
      // Moved only after the name was copied to the stack. Parents come before their children, in
      // start tag order.
      elements.push_back(std::move(e));
    }
  }
  if (!open.empty()) return "unclosed " + open.back();
  // A second root has already returned, so the count here is 0 or 1; empty or blank input gives 0.
  return roots == 1 ? "" : "no root";
}

}  // namespace dune::testing
