// Runs on input that is broken, strange or huge: each reads what the
// records say or stops with one line naming the file and the line, in
// bounded time and memory, and leaves every file with whole records only:
// the output files of a run that completes, the partial files of one that
// stops.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/record_file.h"
#include "records/text.h"
#include "tests/in_child.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

const std::string kToutHeading =
    " TEST COUNTY              \n range   ssurge dune   cont.lev.  ero_mon   eros.dist\n";
constexpr std::size_t kTenMegabytes = 10u << 20;

std::string profiles(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) {
    s += profile_record("R-" + std::to_string(i), plain_beach(12.0 + i % 4, 5.0 * i));
  }
  return s;
}

const std::string kTwoProfiles = "XYZ county code line\n" + profiles(1, 2);

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

std::string with_line(const std::string& text, int line, const std::string& replacement) {
  std::vector<std::string> lines = lines_of(text);
  lines.at(static_cast<std::size_t>(line - 1)) = replacement;
  return joined(lines);
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct Inputs {
  std::string survey = kTwoProfiles;
  std::string parameters = parameter_file();
  std::string factors = factor_file();
};

struct Finished {
  int status = 0;
  std::string err;
  std::string dir;                           // where it ran (removed since)
  std::map<std::string, std::string> files;     // the outputs that exist
  std::map<std::string, std::string> partials;  // the partial files, by their output's name
  std::string name(const std::string& file) const { return dir + "/" + file; }
};

Finished run(const Inputs& in) {
  ScratchCounty c;
  c.write_inputs(in.survey, in.parameters, in.factors);
  Finished r;
  r.status = c.run();
  r.err = c.err();
  r.dir = c.dir();
  for (const std::string f : kEightOutputs) {
    if (c.exists(f)) r.files[f] = c.read(f);
    if (c.exists(f + ".partial")) r.partials[f] = c.read(f + ".partial");
  }
  return r;
}

// ---------------------------------------------------------------------------
// A survey that breaks inside a profile: the run stops there, and every file
// holds exactly what the run had written for the profiles before it.

TEST(HostileInputTest, BrokenProfileKeepsTheRecordsBeforeIt) {
  const std::string third = profile_record("R-3", plain_beach());
  ASSERT_EQ(lines_of(third).size(), 6u);  // header lines, spare line, three coordinate lines
  const auto first_lines = [&](int n) {
    const std::vector<std::string> lines = lines_of(third);
    return joined(std::vector<std::string>(lines.begin(), lines.begin() + n));
  };
  struct Case {
    std::string third;  // the text of the third profile
    int line;           // the line of the error, 1 for the profile's first header line
    std::string message;
  };
  const std::string header2 = "unexpected end of file: header line 2 of profile \"R-3\"";
  const std::string coordinates = "unexpected end of file: coordinate lines of profile \"R-3\"";
  const Case cases[] = {
      {first_lines(1), 2, header2},
      {first_lines(2), 3, header2},  // the spare line belongs to header line 2
      {first_lines(3), 4, coordinates},
      {first_lines(5), 6, coordinates},
      {with_line(third, 2, "MSL     FT      SEAWARD 1x  5  7  9"), 2,
       "columns 25-27: \"1x\" is not an integer (I3: a whole number in its 3 columns, e.g. 12)"},
      {with_line(third, 2, "MSL     FT      SEAWARD 20  5  7  9"), 7, coordinates},
      {with_line(third, 5, "  400.0   -5.00  700.0  -12.00 1200.0  -1.8.0 2000.0  -25.00"), 5,
       "columns 39-45: \"-1.8.0\" is not a number (F7.2: a number in its 7 columns with a decimal point, e.g. 8.00)"},
      {with_line(third, 6, std::string(15, '\0')), 6,
       "columns 1-7: \"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\" is not a number (F7.1: a number in its 7 columns with a decimal point, e.g. 8.0)"},
  };
  const Finished good = run(Inputs{});
  ASSERT_EQ(good.status, 0) << good.err;
  const int first_line = static_cast<int>(lines_of(kTwoProfiles).size()) + 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    const Finished bad = run(Inputs{kTwoProfiles + k.third});
    ASSERT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "dune-erosion: " + bad.name("COUNTY.IN") + ":" +
                           std::to_string(first_line + k.line - 1) + ": " + k.message +
                           partial_note(bad.dir) + "\n");
    EXPECT_TRUE(bad.files.empty());
    for (const char* f : {"SURVEY.DAT", "INITIAL.DAT", "ERODED.DAT", "AVALUE.OUT", "VOLUME.OUT",
                          "fort.2"}) {
      EXPECT_EQ(bad.partials.at(f), good.files.at(f)) << f;
    }
    // The report and t.out lack only the totals.
    const std::string& report = bad.partials.at("COUNTY.dn1");
    const std::string& good_report = good.files.at("COUNTY.dn1");
    ASSERT_LT(report.size(), good_report.size());
    EXPECT_EQ(good_report.compare(0, report.size(), report), 0);
    EXPECT_EQ(count(report, "VOLUME ERODED:"), 2);
    EXPECT_EQ(report.back(), '\n');
    EXPECT_EQ(count(good_report.substr(report.size()), "TOTALS FOR ALL PROFILES"), 1);
    EXPECT_EQ(bad.partials.at("t.out") + " \n", good.files.at("t.out"));
  }
}

// A parameter file that ends early: t.out has its heading once the titles
// are read, fort.2 its line once the wave height is; nothing else is written.
TEST(HostileInputTest, ParameterFileCutShort) {
  struct Case {
    int lines;  // the lines kept
    std::string what;
  };
  const Case cases[] = {
      {0, "title line 1"},
      {1, "title line 2"},
      {2, "the A value (line 3)"},
      {7, "the breaking wave height HBW (line 8)"},
      {8, "the storm step DT (line 9)"},
      {12, "the group bounds ITAB (line 13)"},
      {33, "the ordinate count of hydrograph 1"},
      {34, "ordinate 1 of hydrograph 1"},
  };
  const std::vector<std::string> lines = lines_of(parameter_file());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Inputs in;
    in.parameters = joined(std::vector<std::string>(lines.begin(), lines.begin() + k.lines));
    const Finished r = run(in);
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dune-erosion: " + r.name("COUNTY.100") + ":" + std::to_string(k.lines + 1) +
                         ": unexpected end of file: " + k.what + partial_note(r.dir) + "\n");
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(r.partials.at("t.out"), k.lines >= 2 ? kToutHeading : "");
    EXPECT_EQ(r.partials.count("fort.2"), k.lines >= 8 ? 1u : 0u);
    if (k.lines >= 8) {
      EXPECT_EQ(r.partials.at("fort.2"), " 8.000000\n");
    }
    for (const char* f : {"COUNTY.dn1", "SURVEY.DAT", "INITIAL.DAT", "ERODED.DAT", "AVALUE.OUT",
                          "VOLUME.OUT"}) {
      EXPECT_EQ(r.partials.at(f), "") << f;
    }
  }
}

// Line ends, missing line ends, and bytes beyond the columns a record reads:
// the run reads the same records and writes the same files.
TEST(HostileInputTest, BytesBeyondTheRecordsChangeNothing) {
  const auto crlf = [](std::string s) {
    for (std::size_t at = s.find('\n'); at != std::string::npos; at = s.find('\n', at + 2)) {
      s.insert(at, 1, '\r');
    }
    return s;
  };
  const auto no_last_line_end = [](std::string s) {
    s.pop_back();
    return s;
  };
  const auto after_line = [](const std::string& s, int line, const std::string& tail) {
    return with_line(s, line, lines_of(s).at(static_cast<std::size_t>(line - 1)) + tail);
  };
  // Up to the longest line a file of records may hold.
  const std::string longest_tail(kLongestLine - 75, '7');
  const std::string nul_bytes(200, '\0');
  struct Case {
    const char* what;
    std::function<void(Inputs&)> change;
    std::string warning = "";  // after "COUNTY.IN:", when the bytes stand where a record reads
  };
  const Case cases[] = {
      {"carriage returns before the line feeds",
       [&](Inputs& in) {
         in.survey = crlf(in.survey);
         in.parameters = crlf(in.parameters);
         in.factors = crlf(in.factors);
       }},
      {"no line end after the last line",
       [&](Inputs& in) {
         in.survey = no_last_line_end(in.survey);
         in.parameters = no_last_line_end(in.parameters);
         in.factors = no_last_line_end(in.factors);
       }},
      {"a 64 KiB county-code line",
       [&](Inputs& in) { in.survey = after_line(in.survey, 1, longest_tail); }},
      {"a 64 KiB spare line",
       [&](Inputs& in) { in.survey = with_line(in.survey, 4, longest_tail); }},
      {"64 KiB after five coordinate pairs",
       [&](Inputs& in) { in.survey = after_line(in.survey, 5, longest_tail); },
       "5: warning: columns 76-" + std::to_string(kLongestLine) +
           " hold \"777777777777777777777777...\", past the end of the record (75 columns), "
           "where nothing is read [past-record]"},
      {"64 KiB after the first title",
       [&](Inputs& in) { in.parameters = after_line(in.parameters, 1, longest_tail); }},
      {"a spare line of NUL bytes",
       [&](Inputs& in) { in.survey = with_line(in.survey, 4, nul_bytes); }},
      {"a county-code line of NUL bytes",
       [&](Inputs& in) { in.survey = with_line(in.survey, 1, nul_bytes); }},
  };
  const Finished good = run(Inputs{});
  ASSERT_EQ(good.status, 0) << good.err;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Inputs in;
    k.change(in);
    const Finished r = run(in);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, k.warning.empty() ? "" : "dune-erosion: " + r.name("COUNTY.IN") + ":" + k.warning + "\n");
    EXPECT_EQ(r.files, good.files);
  }
}

// Strange bytes where a record is read: the survey ends, or the run stops,
// with the offending field shown on one line.
TEST(HostileInputTest, StrangeBytesInTheRecords) {
  const std::string nul_header(40, '\0');
  struct Case {
    const char* what;
    Inputs in;
    int status;
    std::string file;     // the file the message names
    std::string message;  // after "FILE"
    int profiles;         // profiles reported
  };
  const std::string survey_ends =
      ": not a profile header, so the survey ends here after 1 profile; this line and the 6 after "
      "it that hold more than blanks are not read [survey-end]";
  const std::string no_profile =
      ":1: the survey yields no profile: line 1 was taken as the county-code line; the file holds "
      "no line after it";
  const std::string nul_field = "\"\\x00\\x00\" is not an integer (I2: a whole number in its 2 columns, e.g. 12)";
  const Case cases[] = {
      {"a first header line of NUL bytes",
       {"ABC\n" + profiles(1, 1) + nul_header + "\n" + profiles(2, 2)},
       0, "COUNTY.IN", ":8: warning: columns 17-18: " + nul_field + survey_ends, 1},
      {"a survey of one line without a line end", {"ABC"}, 1, "COUNTY.IN", no_profile, 0},
      {"a zip archive for a survey",
       {std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + "COUNTY.IN\n\x01\x02\x03"},
       1, "COUNTY.IN",
       ":3: unexpected end of file: header line 2 of profile \"\\x01\\x02\\x03\"; the file is not text: it "
       "starts as a zip archive does: unzip it and give the file it holds", 0},
      {"a survey of NUL bytes", {std::string(300, '\0') + "\n" + std::string(300, '\0') + "\n"}, 1, "COUNTY.IN",
       ":1: the survey yields no profile: line 1 was taken as the county-code line; line 2 cannot be a "
       "profile's first header line: columns 17-18: " + nul_field + "; the file is not text: it holds NUL "
       "bytes, as a binary file or text saved as UTF-16 does: save it as plain text", 0},
      {"a factor table of NUL bytes without a line end",
       {kTwoProfiles, parameter_file(), std::string(1000, '\0')},
       1, "efact5.dat", ":1: columns 1-4: \"\\x00\\x00\\x00\\x00\" is not an integer (I4: a whole number in its 4 columns, e.g. 12); the file is not text: "
       "it holds NUL bytes, as a binary file or text saved as UTF-16 does: save it as plain text", 0},
      {"a parameter file of one line without a line end",
       {kTwoProfiles, std::string(1000, '9')},
       1, "COUNTY.100", ":2: unexpected end of file: title line 2", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Finished r = run(k.in);
    EXPECT_EQ(r.status, k.status);
    const std::string kept = k.status == 0 ? "" : partial_note(r.dir);
    EXPECT_EQ(r.err,
              k.file.empty() ? "" : "dune-erosion: " + r.name(k.file) + k.message + kept + "\n");
    EXPECT_EQ(r.partials.empty(), k.status == 0);
    if (k.status == 0) {
      EXPECT_EQ(count(r.files.at("COUNTY.dn1"), "VOLUME ERODED:"), k.profiles);
      EXPECT_EQ(lines_of(r.files.at("VOLUME.OUT")).size(), static_cast<std::size_t>(k.profiles));
    }
  }
}

// ---------------------------------------------------------------------------
// Inputs that are not files of records: a FIFO, a device, a folder, a line
// longer than any record. The run stops at once with one line naming the
// file (and the line), in memory that does not grow with what the file
// holds. Each run is made in a child process under a time limit and, where
// no sanitizer reserves address space of its own, an address-space limit,
// so that a run that waits on a FIFO or reads a line whole fails the test
// instead of holding it or the machine.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kAddressSpaceLimit = false;
#else
constexpr bool kAddressSpaceLimit = true;
#endif
#else
constexpr bool kAddressSpaceLimit = true;
#endif

// The process's address space now, in bytes.
rlim_t address_space() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (f != nullptr) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// The run of `dir` in a child process, with 256 MiB more address space than
// this process has and 30 seconds; a child killed by either reports status
// 128 + its signal, or 134 for an abort.
Finished run_in_child(const std::string& dir, const RunOptions& options = {}) {
  const std::optional<ChildEnd> end = in_child(
      [&] {
        const CountyOutcome outcome = run_county(dir, options);
        return std::to_string(outcome.status) + "\n" + outcome.messages;
      },
      [] {
        if (kAddressSpaceLimit) {
          const rlimit limit{address_space() + (rlim_t{256} << 20), RLIM_INFINITY};
          setrlimit(RLIMIT_AS, &limit);
        }
        alarm(30);
        return true;
      });
  if (!end) return Finished{-1, "no child process", dir, {}, {}};
  const int status = end->status;
  const std::string& text = end->result;
  Finished r;
  r.dir = dir;
  if (WIFSIGNALED(status) || text.find('\n') == std::string::npos) {
    r.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return r;
  }
  r.status = std::stoi(text.substr(0, text.find('\n')));
  r.err = text.substr(text.find('\n') + 1);
  for (const std::string f : kEightOutputs) {
    if (std::filesystem::exists(dir + "/" + f)) r.files[f] = slurp(dir + "/" + f);
    if (std::filesystem::exists(dir + "/" + f + ".partial")) r.partials[f] = slurp(dir + "/" + f + ".partial");
  }
  return r;
}

TEST(HostileInputTest, InputsThatAreNotFilesOfRecords) {
  const std::string too_long =
      ": the line is longer than 65536 bytes, far more than any record holds: not a text file of "
      "records?";
  const std::string fifo = ": cannot read: a FIFO, not a regular file: give the file itself";
  const std::string device = ": cannot read: a device, not a regular file: give the file itself";
  struct Case {
    const char* what;
    const char* file;  // the input made strange
    std::function<void(const std::string& path)> make;
    std::string message;  // after "dune-erosion: DIR/FILE"
    bool partials;        // whether the run had created its partial files
  };
  const auto text = [](std::string content) {
    return [content](const std::string& path) { std::ofstream(path, std::ios::binary) << content; };
  };
  const auto sparse = [](const std::string& path) {
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, std::uintmax_t{2} << 30);  // 2 GiB of NUL bytes, no line end
  };
  const auto link_to = [](const char* target) {
    return [target](const std::string& path) { std::filesystem::create_symlink(target, path); };
  };
  const Case cases[] = {
      {"a FIFO no one writes to", "COUNTY.IN", [](const std::string& path) { mkfifo(path.c_str(), 0644); },
       fifo, false},
      {"a FIFO for the parameters", "COUNTY.100",
       [](const std::string& path) { mkfifo(path.c_str(), 0644); }, fifo, false},
      {"/dev/zero", "COUNTY.IN", link_to("/dev/zero"), device, false},
      {"/dev/null", "efact5.dat", link_to("/dev/null"), device, false},
      {"a folder", "COUNTY.100", [](const std::string& path) { std::filesystem::create_directory(path); },
       ": cannot open: Is a directory", false},
      {"a sparse file of 2 GiB", "COUNTY.IN", sparse, ":1" + too_long, true},
      {"a line one byte longer than the longest", "COUNTY.IN",
       text(std::string(kLongestLine + 1, 'x') + "\n"), ":1" + too_long, true},
      {"a long spare line", "COUNTY.IN",
       text(with_line(kTwoProfiles, 4, std::string(kTenMegabytes, ' '))), ":4" + too_long, true},
      {"a long first header line of NUL bytes after a profile", "COUNTY.IN",
       text("ABC\n" + profiles(1, 1) + std::string(kTenMegabytes, '\0') + "\n" + profiles(2, 2)),
       ":8" + too_long, true},
      {"NUL bytes after blank lines that end the survey", "COUNTY.IN",
       text(kTwoProfiles + "\n\n" + std::string(kTenMegabytes, '\0')),
       ":" + std::to_string(lines_of(kTwoProfiles).size() + 3) + too_long, true},
      {"NUL bytes after a line that ends the survey", "COUNTY.IN",
       text(kTwoProfiles + "not a header\n" + std::string(kTenMegabytes, '\0')),
       ":" + std::to_string(lines_of(kTwoProfiles).size() + 2) + too_long, true},
      {"a parameter file of 10 MB without a line end", "COUNTY.100",
       text(std::string(kTenMegabytes, '9')), ":1" + too_long, true},
      {"a factor table of NUL bytes", "efact5.dat", sparse, ":1" + too_long, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ScratchCounty c;
    c.write_inputs(kTwoProfiles);
    std::filesystem::remove(c.name(k.file));
    k.make(c.name(k.file));
    // With a run record: one that failed names only the inputs it read to
    // their ends, and reads no further into the others to digest them.
    const Finished r = run_in_child(c.dir(), RunOptions{.csv = true});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dune-erosion: " + c.name(k.file) + k.message +
                         (k.partials ? partial_note(c.dir()) : "") + "\n");
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(r.partials.empty(), !k.partials);
    if (k.partials) {
      const std::string record = slurp(c.name("run-record.json.partial"));
      EXPECT_EQ(record.find("\"" + std::string(k.file) + "\": {"), std::string::npos) << record;
    }
  }
}

// A value beyond single precision would be an infinity in every record and
// plot it reaches: it is an error at its field, as an unreadable one is.
TEST(HostileInputTest, ValuesBeyondSinglePrecisionAreErrors) {
  const std::string parameters = parameter_file();
  std::vector<std::string> lines = lines_of(parameters);
  struct Case {
    const char* what;
    Inputs in;
    std::string file;
    std::string message;  // after "FILE"
  };
  const auto surge = [&](const std::string& field) {
    return with_line(parameters, 14, field + lines[13].substr(7));
  };
  const Case cases[] = {
      {"a peak storm tide of 1.0E+39", {kTwoProfiles, surge("1.0E+39")}, "COUNTY.100",
       ":14: columns 1-7: \"1.0E+39\" is out of range (F7.1: a number in its 7 columns with a decimal point, e.g. 8.0)"},
      {"a peak storm tide of -4.E+38", {kTwoProfiles, surge("-4.E+38")}, "COUNTY.100",
       ":14: columns 1-7: \"-4.E+38\" is out of range (F7.1: a number in its 7 columns with a decimal point, e.g. 8.0)"},
      {"a distance of 1.0E+39", {with_line(kTwoProfiles, 5, "1.0E+39" + lines_of(kTwoProfiles)[4].substr(7))},
       "COUNTY.IN", ":5: columns 1-7: \"1.0E+39\" is out of range (F7.1: a number in its 7 columns with a decimal point, e.g. 8.0)"},
      {"an erosion factor of 1.0E+39",
       {kTwoProfiles, parameters, "   3\n       5.0   1.0E+39\n      10.0      2.00\n       0.0      1.00\n"},
       "efact5.dat", ":2: columns 11-20: \"1.0E+39\" is out of range (F10.2: a number in its 10 columns with a decimal point, e.g. 8.00)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Finished r = run(k.in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dune-erosion: " + r.name(k.file) + k.message + partial_note(r.dir) + "\n");
    EXPECT_TRUE(r.files.empty());
    EXPECT_FALSE(r.partials.empty());
  }
}

// Values a single-precision field holds whose results are not numbers (a
// breaking wave height or an erosion factor of 3.4E+38): the run completes,
// and no table, plot, map or page holds NaN or an infinity as a number, the
// page's sort keys among them (where the page shows such a result in words).
TEST(HostileInputTest, ResultsThatAreNoNumbersAreNoNumbersInTheExtras) {
  std::string wave = parameter_file();
  wave.replace(wave.find("HBW") + 20, 10, "   3.4E+38");
  const struct {
    const char* what;
    Inputs in;
  } cases[] = {
      {"a breaking wave height of 3.4E+38", {kTwoProfiles, wave}},
      {"erosion factors of 3.4E+38",
       {kTwoProfiles, parameter_file(), "   3\n       0.0   3.4E+38\n       5.0   3.4E+38\n      10.0   3.4E+38\n"}},
  };
  // A number that is none: "nan", "-nan", "inf", "-inf" standing alone, as
  // an attribute's value, a CSV cell or a JSON value. (The page sorts a
  // dune cut through as "Infinity", which its script reads as a number.)
  const auto no_number = [](const std::string& text) {
    for (const char* word : {"nan", "inf", "NaN"}) {
      for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const char before = at == 0 ? ',' : text[at - 1 - (at > 1 && text[at - 1] == '-' ? 1 : 0)];
        const char after = at + std::strlen(word) < text.size() ? text[at + std::strlen(word)] : ',';
        if (std::string_view("\",:[=\n").find(before) != std::string_view::npos &&
            std::string_view("\",]}\n").find(after) != std::string_view::npos) {
          return std::string(text, at > 40 ? at - 40 : 0, 60);
        }
      }
    }
    return std::string();
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ScratchCounty c;
    c.write_inputs(k.in.survey, k.in.parameters, k.in.factors);
    RunOptions options{.csv = true, .plot = true};
    options.map = MapOptions{true, "EPSG:4087", true};
    ASSERT_EQ(c.run(options), 0) << c.err();
    int read = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(c.dir())) {
      const std::string ext = e.path().extension().string();
      if (ext != ".csv" && ext != ".svg" && ext != ".html" && ext != ".json" && ext != ".geojson") continue;
      SCOPED_TRACE(e.path().filename().string());
      EXPECT_EQ(no_number(slurp(e.path())), "");
      ++read;
    }
    EXPECT_GE(read, 7);
  }
}

// Names and texts from the folder and the files go into messages escaped:
// each message is one line, and none carries a terminal control sequence.
TEST(HostileInputTest, MessagesAreOneLineEach) {
  const auto decreasing = [](const std::string& name) {
    std::vector<Point> points = plain_beach();
    std::swap(points[3], points[4]);
    return "ABC\n" + profile_record(name, points);
  };
  struct Case {
    const char* what;
    std::string folder;  // under the scratch county's folder; "" for the folder itself
    std::string survey;  // "" leaves the folder without inputs
    std::string message;  // with DIR for the folder as shown
  };
  const Case cases[] = {
      {"a folder name that forges a message", "a\ndune-erosion: FAKE ERROR\nb", "",
       "dune-erosion: DIR: no such folder\n"},
      {"a range name that sets the terminal's title", "", decreasing("R-1\x1b]0;\x07"),
       "dune-erosion: DIR/COUNTY.IN:2: warning: profile \"R-1\\x1B]0;\\x07\": the range name gives "
       "range number 1: the number is read from the third character on, at most three digits "
       "(\"R-17\" is range 17) [range-name]\n"
       "dune-erosion: DIR/COUNTY.IN:2: warning: profile \"R-1\\x1B]0;\\x07\": the range name or the "
       "date holds a control character, which a terminal showing a file could take for a command: the "
       "tables, plots and map show it as U+FFFD (\"R-1\xEF\xBF\xBD]0;\xEF\xBF\xBD\"); the eight files "
       "keep the bytes as they are [control-character]\n"
       "dune-erosion: DIR/COUNTY.IN:5: warning: profile \"R-1\\x1B]0;\\x07\": the distance "
       "decreases from 160.0 to 110.0 ft at point 5 [distance-order]\n"},
      {"a Latin-1 range name", "", decreasing("R-4\xe9"),
       "dune-erosion: DIR/COUNTY.IN:2: warning: profile \"R-4\\xE9\": the range name or the date "
       "holds bytes that are not UTF-8: they are read as Latin-1 (\"R-4\xc3\xa9\") in the tables, "
       "plots and map; the eight files keep the bytes as they are [latin-1]\n"
       "dune-erosion: DIR/COUNTY.IN:5: warning: profile \"R-4\\xE9\": the distance decreases from "
       "160.0 to 110.0 ft at point 5 [distance-order]\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ScratchCounty c;
    const std::string dir = k.folder.empty() ? c.dir() : c.name(k.folder);
    if (!k.survey.empty()) c.write_inputs(k.survey);
    const CountyOutcome outcome = run_county(dir);
    std::string expected = k.message;
    for (std::size_t at; (at = expected.find("DIR")) != std::string::npos;) {
      expected.replace(at, 3, one_line(dir));
    }
    EXPECT_EQ(outcome.messages, expected);
    for (const std::string& line : lines_of(outcome.messages)) {
      EXPECT_EQ(line.rfind("dune-erosion: ", 0), 0u) << line;
      EXPECT_EQ(line, one_line(line));  // nothing left to escape
    }
  }
}

// Text fields are bytes: NUL bytes and bytes above 127 in a range name reach
// the profile files as they stand.
TEST(HostileInputTest, RangeNameBytesPassThrough) {
  const std::string name("R-1\0\xff\x80 z", 8);
  std::string survey = "ABC\n" + profiles(1, 1);
  survey.replace(4, 8, name);
  const Finished r = run(Inputs{survey});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : {"SURVEY.DAT", "INITIAL.DAT", "ERODED.DAT"}) {
    EXPECT_EQ(r.files.at(f).substr(r.files.at(f).find('\n') + 1, 8), name) << f;
  }
  EXPECT_EQ(r.files.at("VOLUME.OUT").substr(0, 8), name);
}

// ---------------------------------------------------------------------------
// A long survey streams: the run holds one profile at a time, so the peak
// memory of a survey fifty times longer is the same.

long peak_kilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Writes a survey of `n` profiles straight to the file, fifty different
// ones over and over, without holding it or making anything per profile.
void write_survey(const std::string& path, int n) {
  std::vector<std::string> records;
  for (int i = 1; i <= 50; ++i) {
    records.push_back(profile_record("R-" + std::to_string(i), plain_beach(10.0 + i % 7, i)));
  }
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("ABC\n", f);
  for (int i = 0; i < n; ++i) {
    const std::string& record = records[static_cast<std::size_t>(i) % records.size()];
    std::fwrite(record.data(), 1, record.size(), f);
  }
  ASSERT_EQ(std::fclose(f), 0);
}

TEST(HostileInputTest, LongSurveyRunsInConstantMemory) {
  struct Size {
    int profiles;
    long peak = 0;  // kilobytes after the run
  };
  // A short survey twice, then a long one: what a run of a short survey adds
  // to the peak (nothing, or, under a sanitizer that holds freed memory
  // back, the run's own footprint) is what a run of a long one may add.
  Size sizes[] = {{100}, {100}, {5000}};
  for (Size& s : sizes) {
    ScratchCounty c;
    c.write_inputs("", parameter_file(), factor_file());
    write_survey(c.name("COUNTY.IN"), s.profiles);
    const CountyOutcome outcome = run_county(c.dir());
    ASSERT_EQ(outcome.status, 0) << outcome.messages;
    EXPECT_EQ(outcome.profiles, s.profiles);
    s.peak = peak_kilobytes();
  }
  // Memory that grew by a kilobyte a profile would show as 5 MB here.
  const long short_run = sizes[1].peak - sizes[0].peak;
  const long long_run = sizes[2].peak - sizes[1].peak;
  EXPECT_LT(long_run - short_run, 4096)
      << sizes[0].peak << " kB, then " << sizes[1].peak << " kB, then " << sizes[2].peak << " kB";
}

}  // namespace
}  // namespace dune::testing
