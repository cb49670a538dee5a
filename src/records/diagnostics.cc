/*
 * Collects warnings and errors as they are found and puts them in reading order only when asked.
 * Each message is filed under the rank of its file, and repeats_ counts the kinds per file, so
 * that a kind keeps only its first few messages while the totals go on rising. ordered() sorts
 * what was kept and adds the count lines; render() and the two line lists are built on it. A
 * second object can be filled apart, told by count_beyond() what is already known, and then joined
 * with merge().
 */
#include "records/diagnostics.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <utility>

#include "records/error.h"
#include "records/text.h"
#include "records/warning_names.h"
#include "records/program.h"

namespace dune {

namespace {
// Has to match the entry in warning_names(), or warnings_by_name() would leave these warnings out.
constexpr std::string_view kImpliedDecimals = "implied-decimals";
}  // namespace

void Diagnostics::name_file(std::string_view file) { rank(file); }

// The rank is an index into files_, which only grows and is never reordered, so ranks held in
// messages and map keys stay valid.
std::size_t Diagnostics::rank(std::string_view file) {
  const auto at = std::find(files_.begin(), files_.end(), file);
  if (at != files_.end()) return static_cast<std::size_t>(at - files_.begin());
  files_.emplace_back(file);
  return files_.size() - 1;
}

namespace {

std::string_view checked_name(std::string_view name) {
  const std::string_view known = known_warning_name(name);
  if (known.empty()) throw std::logic_error("a warning of no known kind: " + std::string(name));
  return known;
}

// " [name]" after a warning's text.
void append_name(std::string& text, std::string_view name) {
  text += " [";
  text += name;
  text += ']';
}

}  // namespace

void Diagnostics::warning(std::string_view file, long line, std::string_view name, std::string_view text) {
  // Every kind is shown a few times a file, as the survey's are, however
  // many rows a file holds (a monuments.csv of 100,000 unknown ranges).
  warning(file, line, RepeatedKind{checked_name(name), "warnings of the kind"}, text);
}

void Diagnostics::warning(std::string_view file, long line, const RepeatedKind& kind,
                          std::string_view text) {
  // Checked before anything is counted or the file is ranked, so an unknown name throws with the
  // state unchanged.
  const std::string_view known = checked_name(kind.id);
  const std::size_t r = rank(file);
  // The totals rise before the early return below, so they include warnings that are not kept.
  // With shown = 3, the fourth makes the count 4 and returns without a message.
  ++warnings_;
  ++names_[known];
  // Beyond the few shown, a repeating kind is only counted: the list stays
  // small however long the county.
  if (++repeats_[{r, kind.id}] > kind.shown || shown_before(r, kind)) return;
  std::string message = line > 0 ? at_line(file, line, "warning: ") : std::string(file) + ": warning: ";
  message.append(text);
  append_name(message, known);
  // The kind's id and plural are kept as views, so their characters must outlive this object's
  // messages.
  messages_.push_back(
      Message{r, line, messages_.size(), false, kind.id, known, kind.plural, kind.shown, one_line(message)});
}

// With shown = 3 and two found so far, this returns false and the caller words the third through
// warning(); from then on it counts by itself and returns true.
bool Diagnostics::counted(std::string_view file, const RepeatedKind& kind) {
  const std::size_t r = rank(file);
  const auto at = repeats_.find({r, kind.id});
  if (shown_before(r, kind)) {
    ++repeats_[{r, kind.id}];
  } else if (at == repeats_.end() || at->second < kind.shown) {
    return false;
  } else {
    ++at->second;
  }
  ++warnings_;
  ++names_[checked_name(kind.id)];
  return true;
}

// A count equal to kind.shown is enough, since the messages merged earlier then fill the whole
// allowance.
bool Diagnostics::shown_before(std::size_t r, const RepeatedKind& kind) const {
  if (before_.empty()) return false;
  const auto at = before_.find({r, kind.id});
  return at != before_.end() && at->second >= kind.shown;
}

void Diagnostics::add_counts_to(KindCounts& counts) const {
  // Called for each profile read: the key's room is taken once.
  KindCounts::key_type key;
  for (const auto& [at, n] : repeats_) {
    // Keyed by the file's name, because ranks differ from one object to another.
    key.first.assign(files_[at.first]);
    key.second = at.second;
    counts[key] += n;
  }
}

void Diagnostics::count_beyond(const KindCounts& before) {
  // The counts come file by file: each file is looked for once.
  const std::string* file = nullptr;
  auto at = files_.end();
  for (const auto& [key, n] : before) {
    if (file == nullptr || key.first != *file) {
      file = &key.first;
      at = std::find(files_.begin(), files_.end(), key.first);
    }
    // Files not named here are skipped, so name_file() has to come first. A count is replaced, not
    // added to, when the same key is given again.
    if (at != files_.end()) before_[{static_cast<std::size_t>(at - files_.begin()), key.second}] = n;
  }
}

void Diagnostics::error(std::string_view message) { error(message, RepeatedKind{}); }

void Diagnostics::error(std::string_view message, const RepeatedKind& kind) {
  // The message starts with the name of its file and, mostly, a line.
  std::size_t file = files_.size();
  std::size_t longest = 0;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const std::string& f = files_[i];
    if (f.size() > longest && message.size() > f.size() && message.compare(0, f.size(), f) == 0 &&
        message[f.size()] == ':') {
      file = i;
      longest = f.size();
    }
  }
  // No known file matches: the text up to the first colon becomes a new file, or the whole message
  // if it has no colon.
  if (file == files_.size()) file = rank(message.substr(0, message.find(':')));
  long line = 0;
  for (std::size_t i = files_[file].size() + 1;
       i < message.size() && std::isdigit(static_cast<unsigned char>(message[i])); ++i) {
    line = 10 * line + (message[i] - '0');
  }
  ++errors_;
  if (!kind.id.empty() && ++repeats_[{file, kind.id}] > kind.shown) return;
  messages_.push_back(
      Message{file, line, messages_.size(), true, kind.id, {}, kind.plural, kind.shown, one_line(message)});
}

// One entry per file: the first field gives the line and text, later ones only raise the count.
void Diagnostics::implied_decimals(std::string_view file, long line, std::string_view text) {
  const std::size_t r = rank(file);
  for (Decimals& d : decimals_) {
    if (d.file == r) {
      ++d.count;
      return;
    }
  }
  decimals_.push_back(Decimals{r, line, std::string(text), 1});
}

std::vector<Diagnostics::Message> Diagnostics::ordered() const {
  std::vector<Message> all = messages_;
  for (const Decimals& d : decimals_) {
    std::string text = d.count == 1
                           ? "a real field without a decimal point is read with implied decimals: "
                           : std::to_string(d.count) +
                                 " real fields without a decimal point are read with implied "
                                 "decimals, the first ";
    text += d.text + "; write the decimal point where the value is meant as it stands";
    append_name(text, kImpliedDecimals);
    // The empty kind keeps this message out of the repeat counting below, where repeats_ has no
    // entry for it.
    all.push_back(Message{d.file, d.line, all.size(), false, {}, kImpliedDecimals, {}, 0,
                          one_line(at_line(files_[d.file], d.line, "warning: " + text))});
  }
  // Messages about a whole file (a file that cannot be opened) come first,
  // in the order found; then the files in the order they are read, each in
  // the order of its lines.
  std::stable_sort(all.begin(), all.end(), [](const Message& a, const Message& b) {
    if ((a.line > 0) != (b.line > 0)) return b.line > 0;
    // Whole-file messages compare equal, so the stable sort leaves them in the order found.
    if (a.line == 0) return false;
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });

  // Each repeating kind is shown a few times per file; the count of the
  // rest follows the last one shown.
  std::map<std::pair<std::size_t, std::string_view>, int> seen;
  std::vector<Message> shown;
  for (const Message& m : all) {
    shown.push_back(m);
    if (m.kind.empty()) continue;
    const int n = ++seen[{m.file, m.kind}];
    // at() finds an entry because each message with a kind was counted before it was kept. With 40
    // found and 3 shown, the rest is 37.
    const int rest = repeats_.at({m.file, m.kind}) - m.shown;
    if (n == m.shown && rest > 0) {
      Message more = m;
      more.kind = {};
      more.text = one_line(at_line(files_[m.file], m.line,
                                   std::string(m.is_error ? "" : "warning: ") + "and " +
                                       std::to_string(rest) + " more " + std::string(m.plural)));
      if (!m.is_error) append_name(more.text, m.name);
      shown.push_back(std::move(more));
    }
  }
  return shown;
}

// A file with implied decimals adds one warning, however many fields it has.
int Diagnostics::warnings() const { return warnings_ + static_cast<int>(decimals_.size()); }

std::vector<std::pair<std::string, int>> Diagnostics::warnings_by_name() const {
  std::vector<std::pair<std::string, int>> counts;
  for (const WarningName& w : warning_names()) {
    int n = 0;
    if (const auto at = names_.find(w.name); at != names_.end()) n = at->second;
    if (w.name == kImpliedDecimals) n += static_cast<int>(decimals_.size());
    if (n > 0) counts.emplace_back(w.name, n);
  }
  return counts;
}

std::string Diagnostics::render() const {
  std::string out;
  for (const Message& m : ordered()) {
    out += message_start();
    out += m.text;
    out += '\n';
  }
  return out;
}

std::vector<std::string> Diagnostics::warning_lines() const {
  std::vector<std::string> lines;
  for (const Message& m : ordered()) {
    if (!m.is_error) lines.push_back(m.text);
  }
  return lines;
}

std::vector<std::string> Diagnostics::error_lines() const {
  std::vector<std::string> lines;
  for (const Message& m : ordered()) {
    if (m.is_error) lines.push_back(m.text);
  }
  return lines;
}

void Diagnostics::merge(const Diagnostics& other) {
  // Indexed by a file's rank in `other`; files new here are appended in the order `other` has
  // them.
  std::vector<std::size_t> ranks;  // of other's files here
  for (const std::string& f : other.files_) ranks.push_back(rank(f));
  for (const Message& m : other.messages_) {
    // As warning() and error() keep them: the first few of a repeating kind.
    if (!m.kind.empty() && ++repeats_[{ranks[m.file], m.kind}] > m.shown) continue;
    Message copy = m;
    copy.file = ranks[m.file];
    copy.seq = messages_.size();
    messages_.push_back(std::move(copy));
  }
  // The kinds counted beyond those kept.
  for (const auto& [key, n] : other.repeats_) {
    int kept = 0;
    for (const Message& m : other.messages_) kept += m.file == key.first && m.kind == key.second;
    // The loop above has already counted the kept messages, dropped ones included. Of 40 found
    // with 3 kept, it added 3 and this adds the other 37.
    repeats_[{ranks[key.first], key.second}] += n - kept;
  }
  for (const Decimals& d : other.decimals_) {
    const std::size_t file = ranks[d.file];
    const auto here = std::find_if(decimals_.begin(), decimals_.end(),
                                   [&](const Decimals& e) { return e.file == file; });
    if (here != decimals_.end()) {
      // The line and text already here stay, as the first found.
      here->count += d.count;
    } else {
      decimals_.push_back(Decimals{file, d.line, d.text, d.count});
    }
  }
  errors_ += other.errors_;
  warnings_ += other.warnings_;
  for (const auto& [name, n] : other.names_) names_[name] += n;
}

// The counts given to count_beyond() go too, so it must be called again before the next part.
void Diagnostics::clear() {
  messages_.clear();
  decimals_.clear();
  repeats_.clear();
  before_.clear();
  names_.clear();
  errors_ = 0;
  warnings_ = 0;
}

void Diagnostics::end_errors_with(std::string_view note) {
  for (Message& m : messages_) {
    // Only errors kept so far get the note; one_line() keeps the message on a single line.
    if (m.is_error) m.text.append(one_line(note));
  }
}

}  // namespace dune
