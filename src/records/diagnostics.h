// What a county's reading and run found wrong: errors, which stop a run, and
// warnings, which do not but say that a result may not be what the input
// meant. Messages come out in the order of the files as they are read and
// of the lines within each file, in the compiler convention:
//
//   dune-erosion: COUNTY.100:4: columns 21-30: "0.1x0" is not a number (F10.4)
//   dune-erosion: COUNTY.IN:12: warning: a TAB character in column 9: ... [tab]
//
// Every warning is of a kind named in warning_names.h, and shows the name
// after its text.
// A kind of warning that repeats is shown a few times, then once more as a
// count ("and 37 more lines holding TAB characters").
//
// Every message is kept as one line (text.h's one_line): a name or a text
// from a file or the command line cannot end it early, forge another
// message, or send a terminal a control sequence.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace dune {

// A kind of warning that can repeat many times in one file, with the words
// that count what was left out: "lines holding TAB characters". Its id is
// the kind's name (warning_names.h); kinds of one name share their count.
struct RepeatedKind {
  std::string_view id;
  std::string_view plural;
  int shown = 3;  // how many are shown per file before the rest are counted
};

class Diagnostics {
 public:
  // Makes `file` known, so that its messages come after those of the files
  // named before it. Naming a file again changes nothing.
  void name_file(std::string_view file);

  // "FILE:LINE: warning: text [name]". `line` 0 names the file without a
  // line. `name` must be one of warning_names() (std::logic_error if not).
  // Like every kind, shown three times a file, then counted: "and 37 more
  // warnings of the kind [name]".
  void warning(std::string_view file, long line, std::string_view name, std::string_view text);
  // A warning of a kind that may repeat: after kind.shown of them in one
  // file the rest are counted in one line.
  void warning(std::string_view file, long line, const RepeatedKind& kind, std::string_view text);
  // True when a warning of `kind` in `file` would only be counted, its kind
  // shown often enough there: the warning is counted, and the caller need
  // not word it. False otherwise, and nothing is counted.
  bool counted(std::string_view file, const RepeatedKind& kind);
  // A whole error message, "FILE:LINE: text" or "FILE: text", as the input
  // layer words it.
  void error(std::string_view message);
  // An error of a kind that may repeat (fields that cannot be read, in a
  // check that reads on): counted like a repeated warning.
  void error(std::string_view message, const RepeatedKind& kind);

  // A real field read without a decimal point, whose implied decimals give
  // it another value than its digits: one warning per file counts them and
  // shows the first.
  void implied_decimals(std::string_view file, long line, std::string_view text);

  // How many warnings and errors of each kind that repeats have been found,
  // by file: what a reading on another thread has found so far, summed
  // over the profiles it has read (add_counts_to), so that the messages of
  // the next profile only count a kind already shown often enough
  // (count_beyond) instead of wording what the messages it is merged into
  // would drop.
  using KindCounts = std::map<std::pair<std::string, std::string_view>, int>;
  void add_counts_to(KindCounts& counts) const;
  // From now on a warning whose kind `before` counts at least as often as
  // it is shown in its file is only counted. `before` holds what was found
  // before these messages and is merged before them; the files named here.
  void count_beyond(const KindCounts& before);

  // Takes in the messages of `other`, as if found after every message here:
  // a run whose results are looked at on another thread than its reading.
  void merge(const Diagnostics& other);

  int errors() const { return errors_; }
  // Every warning found, those counted in an "and N more" line included.
  int warnings() const;
  // The same by name, in the order of warning_names(), names without a
  // warning left out.
  std::vector<std::pair<std::string, int>> warnings_by_name() const;

  // The messages, each as a line "dune-erosion: ...\n", in file and line order.
  std::string render() const;
  // The warnings alone, without the program's name: for the run record.
  std::vector<std::string> warning_lines() const;
  // The errors alone, without the program's name: for the run record.
  std::vector<std::string> error_lines() const;

  // The files named so far, in their order.
  const std::vector<std::string>& files() const { return files_; }
  // Forgets every message and count, keeping the files named (and the room
  // taken): the same object used again for another part of a run.
  void clear();

  // Ends every error message with `note` (how a run that failed left its files).
  void end_errors_with(std::string_view note);

 private:
  struct Message {
    std::size_t file;  // rank of the file in the order the files were named
    long line;
    std::size_t seq;   // order of finding, for messages on the same line
    bool is_error;
    std::string_view kind;  // empty for a message that is always shown
    std::string_view name;  // of a warning's kind
    std::string_view plural;
    int shown;
    std::string text;  // the whole message after "dune-erosion: "
  };
  struct Decimals {
    std::size_t file;
    long line;
    std::string text;
    int count;
  };

  std::size_t rank(std::string_view file);
  std::vector<Message> ordered() const;

  std::vector<std::string> files_;
  std::vector<Message> messages_;
  std::vector<Decimals> decimals_;
  std::map<std::pair<std::size_t, std::string_view>, int> repeats_;  // warnings of each kind per file
  std::map<std::pair<std::size_t, std::string_view>, int> before_;  // count_beyond's, per file
  // Whether a warning of `kind` in file `r` is only counted, its kind shown often enough before.
  bool shown_before(std::size_t r, const RepeatedKind& kind) const;
  std::map<std::string_view, int> names_;  // warnings of each name
  int errors_ = 0;
  int warnings_ = 0;
};

}  // namespace dune
