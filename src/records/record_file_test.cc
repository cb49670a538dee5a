#include "records/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "tests/unprivileged.h"
#include "tests/reader_of.h"

namespace dune {
namespace {

using testing::reader_of;

std::string scratch_path(const std::string& leaf) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return ::testing::TempDir() + "records_" + info->name() + "_" + std::to_string(getpid()) + "_" + leaf;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// What a few statements leave in a fresh file.
std::string written(const std::function<void(RecordWriter&)>& statements) {
  std::string path = scratch_path("out");
  RecordWriter w(path, "OUT");
  statements(w);
  w.close();
  return slurp(path);
}

// ---------------------------------------------------------------------------
// Reading

TEST(RecordReaderTest, ImpliedDecimalsAndSkippedColumns) {
  RecordReader r = reader_of("        12      1234\n"
                             "ignored ignored     12.5      and the rest\n");
  float key = -1, value = -1;
  r.read(Format("(F10.0,F10.2)"), "row", key, value);
  EXPECT_EQ(key, 12.0f);
  EXPECT_EQ(value, 12.34f);
  float a = -1;
  r.read(Format("(20X,F10.4)"), "A", a);
  EXPECT_EQ(a, 12.5f);
  EXPECT_EQ(r.line_number(), 2);
}

TEST(RecordReaderTest, ShortLinesReadAsBlanks) {
  RecordReader r = reader_of("   5\n");
  std::int32_t n = -1, m = -1;
  float x = -1;
  r.read(Format("(I4,I3,F7.2)"), "counts", n, m, x);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(x, 0.0f);
}

// Statements over a file of numbered lines: how many lines each consumes,
// including the reversion to the last outermost group and a read of no value.
TEST(RecordReaderTest, LinesConsumedByAStatement) {
  struct Case {
    const char* format;
    std::string content;
    std::vector<float> expected;
    long lines;
  };
  const Case cases[] = {
      {"(5(F7.1,1X,F7.2))",
       "    1.0    1.00    2.0    2.00    3.0    3.00    4.0    4.00    5.0    5.00\n"
       "    6.0    6.00     70     700\n"
       "next record\n",
       {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7},
       2},
      {"(5(F7.1,1X,F7.2))",
       "    1.0    1.00    2.0    2.00    3.0    3.00    4.0    4.00    5.0    5.00\n"
       "next record\n",
       {1, 1, 2, 2, 3, 3, 4, 4, 5, 5},
       1},
      {"(5(F7.1,1X,F7.2))", "whatever it holds\nnext record\n", {}, 1},
      {"(10F7.1)",
       "    1.0    2.0    3.0    4.0    5.0    6.0    7.0    8.0    9.0   10.0\n"
       "   11.0   12.0\n",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       2},
      {"(F10.0,F10.2)", "         1       100\n         2       200\nnext\n", {1, 1, 2, 2}, 2},
      {"(F10.0,F10.2)", "nothing read here\nnext\n", {}, 1},
      // The reversion point is the last group with its repeat count.
      {"(F3.0,2(F3.0))", "  1  2  3\n  4  5\n", {1, 2, 3, 4, 5}, 2},
      {"(F3.0,/,F3.0)", "  1\n  2\n  3\nskipped by the closing slash\n", {1, 2, 3}, 4},
      {"(F3.0,2X,/)", "  1\nskipped\nnext\n", {1}, 2},
  };
  for (const Case& c : cases) {
    RecordReader r = reader_of(c.content);
    Format format(c.format);
    std::vector<float> values(c.expected.size(), -1.0f);
    ReadStatement s = r.begin(format, "values");
    for (float& v : values) s.get(v);
    s.finish();
    EXPECT_EQ(values, c.expected) << c.format;
    EXPECT_EQ(r.line_number(), c.lines) << c.format;
  }
}

// What a statement of reals leaves: the values, the error, the warnings
// and problems, and where the reading stands.
struct StatementOutcome {
  std::vector<float> values;
  std::string error, messages;
  std::vector<std::string> problems;
  long line = 0;
  std::string last;
  bool operator==(const StatementOutcome&) const = default;
};

template <class Read>
StatementOutcome outcome_of(const std::string& content, bool collect, Read read) {
  StatementOutcome o;
  Diagnostics d;
  RecordReader r = reader_of(content);
  r.report_to(&d);
  if (collect) r.collect_bad_fields(&o.problems);
  try {
    read(r, o.values);
  } catch (const Error& e) {
    o.error = e.what();
  }
  o.messages = d.render();
  o.line = r.line_number();
  o.last = r.last_line();
  return o;
}

// A compiled statement of reals reads every line as the statement taking
// the values one by one: plain lines straight from their columns, and
// every other line with the same values, errors, warnings and lines; with
// the fields as written kept too. Where it says the fields are as written,
// writing them back gives the bytes of writing the values read. Returns
// whether it said so.
template <FormatText F>
bool expect_compiled_reading_as_field_by_field(const std::string& content, std::size_t n) {
  bool as_written = false;
  for (const bool collect : {false, true}) {
    const StatementOutcome by_field = outcome_of(content, collect, [&](RecordReader& r, std::vector<float>& v) {
      v.assign(n, -7.0f);
      ReadStatement s = r.begin(Layout<F>::format(), "the points");
      for (float& x : v) s.get(x);
      s.finish();
    });
    const StatementOutcome compiled = outcome_of(content, collect, [&](RecordReader& r, std::vector<float>& v) {
      v.assign(n, -7.0f);
      r.read_reals(Layout<F>{}, "the points", n, [&](std::size_t j, float x) { v[j] = x; });
    });
    EXPECT_EQ(compiled.values, by_field.values) << content;
    EXPECT_EQ(compiled.error, by_field.error) << content;
    EXPECT_EQ(compiled.messages, by_field.messages) << content;
    EXPECT_EQ(compiled.problems, by_field.problems) << content;
    EXPECT_EQ(compiled.line, by_field.line) << content;
    EXPECT_EQ(compiled.last, by_field.last) << content;
    std::string fields;
    const StatementOutcome kept = outcome_of(content, collect, [&](RecordReader& r, std::vector<float>& v) {
      v.assign(n, -7.0f);
      as_written = r.read_reals(Layout<F>{}, "the points", n, [&](std::size_t j, float x) { v[j] = x; }, &fields);
    });
    EXPECT_EQ(kept, compiled) << content;
    if (as_written && kept.error.empty()) {
      std::string from_fields, from_values;
      Layout<F>::write_as_written(from_fields, n, fields);
      Layout<F>::write_reals(from_values, n, [&](std::size_t j) { return kept.values[j]; });
      EXPECT_EQ(from_fields, from_values) << content;
    }
  }
  return as_written;
}

TEST(RecordReaderTest, CompiledStatementOfRealsReadsAsFieldByField) {
  const std::string plain = "    1.0    1.00   -2.5   -2.25   +3.0    0.05     .5    -.5099999.9 9999.99\n";
  struct Case {
    std::string content;
    std::size_t n;
  };
  const Case cases[] = {
      {plain + plain + "   11.0   11.00\nnext\n", 24},
      {plain + "next\n", 10},
      {plain + "next\n", 7},  // the statement ends inside a line
      {"whatever it holds\nnext\n", 0},
      {plain + "    6.0        \n", 12},                       // a blank elevation
      {"    6.0    6.00\n", 4},                              // the line ends before the second point
      {"    6.0\n", 2},                                      // the line ends inside the first point
      {"    6.0    1234    7.0   7.00\n", 4},                // implied decimals
      {"   60     6.00\n", 2},                               // no point: implied decimals
      {"    6.0x   6.00\n", 2},                              // a character between the fields
      {"    6.0    6.00  ft\n", 2},                          // characters past the record
      {"    6.0    6.00    7.0    7.00    8.0    8.00    9.0    9.00   10.0   10.00 ft\n", 10},
      {"    6.0 6 . 00\n", 2},                               // blanks inside a number
      {"    6.0    1x.0\nnext\n", 2},                        // a field that cannot be read
      {"    6.0    6.00\n    1.0      ab\n", 4},             // ... on a line after the first
      {"    6.0 \t  6.00\n", 2},                             // a TAB
      {"    6.0    6.00\r\n    7.0    7.00\r\n", 4},         // carriage returns
      {"    6.0   1.0e2\n", 2},                              // an exponent
      {"9999999.   6.00\n", 2},                              // digits beyond 2^24 (exact conversion)
      {"    -0.0  -0.00\n", 2},
      {plain, 20},                                           // the file ends inside the statement
      {"", 2},                                               // no line at all
  };
  for (const Case& c : cases) {
    expect_compiled_reading_as_field_by_field<"(5(F7.1,1X,F7.2))">(c.content, c.n);
  }
  // A first pass other than its repeats: three fields on the first line, two on each after it.
  for (const Case& c : std::initializer_list<Case>{
           {"  1.0  2.00  3.00\n  4.00  5.00\n  6.00\n", 6},
           {"  1.0  2.00  3.00\n  4.00 5.00x\n  6.00\n", 6},
           {"  1.0  2.00  3.00  extra\n  4.00  5.00\n", 5},
       }) {
    expect_compiled_reading_as_field_by_field<"(F5.1,2(F6.2))">(c.content, c.n);
  }
}

// The fields are as written when every line is plain and every field is
// what the edit of its value writes: not with a '+', without a digit
// before the point, with a zero before another digit, or "-0.0".
TEST(RecordReaderTest, FieldsAsWrittenOnlyWhereTheEditGivesThemBack) {
  const std::string edited =
      "    1.0    1.00   -2.5   -2.25    3.0    0.05    0.5   -0.5099999.9 9999.99\n";
  struct Case {
    std::string content;
    std::size_t n;
    bool as_written;
  };
  const Case cases[] = {
      {edited + edited + "   11.0   11.00\nnext\n", 22, true},
      {edited + "   11.0   11.00    \nnext\n", 12, true},  // blanks past the last field
      {edited, 10, true},
      {edited, 7, false},  // the statement ends inside a line: its other fields are read field by field
      {"whatever it holds\n", 0, true},
      {edited + "   +1.0    1.00\n", 12, false},
      {edited + "     .5    1.00\n", 12, false},
      {edited + "    1.0    -.50\n", 12, false},
      {edited + "   01.0    1.00\n", 12, false},
      {edited + "    1.0   00.50\n", 12, false},
      {edited + "   -0.0    1.00\n", 12, false},
      {edited + "    1.0   -0.00\n", 12, false},
      {edited + "    1.0    1.0 \n", 12, false},  // not plain
      {edited + "   11.0   11.00 x\n", 12, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expect_compiled_reading_as_field_by_field<"(5(F7.1,1X,F7.2))">(c.content, c.n), c.as_written)
        << c.content;
  }
}

// A statement of a compiled layout with fields of every kind: read whole
// from a plain line, or field by field, it leaves the values, the error, the
// warnings, the problems and the lines of the statement walking the format.
template <FormatText F, class... Values>
std::string outcome_of_statement(const std::string& content, bool collect, bool compiled, Values... start) {
  std::tuple<Values...> values(start...);
  std::vector<std::string> problems;
  Diagnostics d;
  RecordReader r = reader_of(content);
  r.report_to(&d);
  if (collect) r.collect_bad_fields(&problems);
  std::string error;
  try {
    std::apply([&](auto&... v) {
      if (compiled) {
        r.read(Layout<F>{}, "the header", v...);
      } else {
        r.read(Layout<F>::format(), "the header", v...);
      }
    }, values);
  } catch (const Error& e) {
    error = e.what();
  }
  std::ostringstream o;
  std::apply([&](const auto&... v) { ((o << '[' << v << ']'), ...); }, values);
  o << "\nerror " << error << "\n" << d.render() << "line " << r.line_number() << " [" << r.last_line() << "]\n";
  for (const std::string& p : problems) o << p << "\n";
  return o.str();
}

TEST(RecordReaderTest, CompiledStatementReadsAsTheFormatWalked) {
  const std::string first = "R-12    06/2024  2  704005.849 1184996.145  99.19\n";
  const std::string second = "MSL     FEET    OFFSHORE 81  0  0  0\nspare\nnext\n";
  // Header line 1: text, an integer, reals (one beyond the fast conversion).
  for (const std::string& line : {
           first,
           std::string("R-12    06/2024  2  704005.849 1184996.145  99.19   \n"),  // blanks after
           std::string("R-12    06/2024  2  704005.849 1184996.145  99.19 x\n"),  // past the record
           std::string("R-12    06/2024 12  704005.849 1184996.145  99.19\n"),
           std::string("R-12    06/2024 1 2 704005.849 1184996.145  99.19\n"),   // no room for I2
           std::string("R-12    06/2024     704005.849 1184996.145  99.19\n"),   // a blank integer
           std::string("R-12    06/2024 1x  704005.849 1184996.145  99.19\n"),   // not an integer
           std::string("R-12    06/2024  2    70400584 1184996.145   9919\n"),   // implied decimals
           std::string("R-12    06/2024  2  704 05.849 1184996.145  99.19\n"),   // a blank inside
           std::string("R-12    06/2024  2  704005.849 1184996.145  99.1x\n"),   // not a number
           std::string("R-12    06/2024  2  704005.849\n"),                      // a short line
           std::string("R-12\n"),
           std::string("R-12    06/2024  2  704005.849 1184996.145  0\n"),
           std::string(""),
       }) {
    for (const bool collect : {false, true}) {
      constexpr FormatText<23> kFirst("(A8,A8,I2,2F12.3,F7.2)");
      const std::string a = outcome_of_statement<kFirst>(line, collect, false, std::string(8, ' '),
                                                         std::string(8, ' '), std::int32_t{-1}, -1.0f, -1.0f, -1.0f);
      const std::string b = outcome_of_statement<kFirst>(line, collect, true, std::string(8, ' '),
                                                         std::string(8, ' '), std::int32_t{-1}, -1.0f, -1.0f, -1.0f);
      EXPECT_EQ(b, a) << line;
    }
  }
  // Header line 2, whose '/' takes the spare line; and text fields read
  // into strings shorter and longer than the field.
  for (const std::string& content : {second, std::string("MSL     FEET    OFFSHORE 81  0  0  0\n"),
                                     std::string("MSL     FEET    OFFSHORE 81  0  0\nspare\n"),
                                     std::string("MSL     FEET    OFFSHORE8 1  0  0  0\nspare\n"),  // a blank inside
                                     std::string("MSL     FEET    OFFSHORE 81     0  0\nspare\n"),  // a blank integer
                                     std::string("MSL     FEET    OFFSHORE 81  0  0  0  9\nspare\n")}) {
    for (const bool collect : {false, true}) {
      constexpr FormatText<17> kSecond("(A8,A8,A8,4I3,/)");
      const std::string a = outcome_of_statement<kSecond>(content, collect, false, std::string(4, ' '),
                                                          std::string(12, ' '), std::string(8, ' '), std::int32_t{-1},
                                                          std::int32_t{-1}, std::int32_t{-1}, std::int32_t{-1});
      const std::string b = outcome_of_statement<kSecond>(content, collect, true, std::string(4, ' '),
                                                          std::string(12, ' '), std::string(8, ' '), std::int32_t{-1},
                                                          std::int32_t{-1}, std::int32_t{-1}, std::int32_t{-1});
      EXPECT_EQ(b, a) << content;
    }
  }
}

TEST(RecordReaderTest, ProfileHeaderSkipsTheSpareLine) {
  RecordReader r = reader_of("R-12    " "SECOND  " " 7" "    1234.500" "     -12.250" "  10.50\n"
                             "TEXT1   TEXT2   TEXT3    12  1  2  3\n"
                             "  the spare line: 1x.5 ***\n"
                             "  100.0    8.00\n");
  std::string rng(8, ' '), second(8, ' ');
  std::int32_t spare = 0;
  float p = 0, q = 0, s = 0;
  r.read(Format("(A8,A8,I2,2F12.3,F7.2)"), "header line 1", rng, second, spare, p, q, s);
  EXPECT_EQ(rng, "R-12    ");
  EXPECT_EQ(second, "SECOND  ");
  EXPECT_EQ(spare, 7);
  EXPECT_EQ(p, 1234.5f);
  EXPECT_EQ(q, -12.25f);
  EXPECT_EQ(s, 10.5f);

  std::string t1(8, ' '), t2(8, ' '), t3(8, ' ');
  std::int32_t npa = 0, i1 = 0, i2 = 0, i3 = 0;
  r.read(Format("(A8,A8,A8,4I3,/)"), "header line 2", t1, t2, t3, npa, i1, i2, i3);
  EXPECT_EQ(t3, "TEXT3   ");
  EXPECT_EQ(npa, 12);
  EXPECT_EQ(i3, 3);
  EXPECT_EQ(r.line_number(), 3);

  float x = 0, h = 0;
  r.read(Format("(5(F7.1,1X,F7.2))"), "points", x, h);
  EXPECT_EQ(x, 100.0f);
  EXPECT_EQ(h, 8.0f);
}

TEST(RecordReaderTest, TextIntoVariablesOfAnyLength) {
  struct Case {
    const char* format;
    const char* line;
    std::size_t length;
    std::string expected;
  };
  const Case cases[] = {
      {"(A3)", "ABCDEFGH", 8, "ABC     "},  // w < L: w bytes, then blanks
      {"(A8)", "ABCDEFGH", 3, "FGH"},       // w >= L: the rightmost L bytes
      {"(A8)", "AB", 8, "AB      "},       // the line ends inside the field
      {"(A8)", "AB", 3, "   "},
      {"(4X,A2)", "ABCDEF", 2, "EF"},
      {"(A4)", "AB\r", 4, "AB  "},          // a carriage return is no part of it
      {"(A3)", "\xC3\xA9t\xC3\xA9", 3, "\xC3\xA9t"},
  };
  for (const Case& c : cases) {
    RecordReader r = reader_of(std::string(c.line) + "\n");
    std::string value(c.length, '?');
    r.read(Format(c.format), "text", value);
    EXPECT_EQ(value, c.expected) << c.format << " \"" << c.line << '"';
  }
}

TEST(RecordReaderTest, LineEndsAndBytes) {
  // CR LF and LF lines, a NUL byte kept in its line, no line feed at the end.
  RecordReader r = reader_of(std::string(" 12\r\nA\0B\n\r\n  5", 14));
  Format i3("(I3)");
  std::int32_t n = -1;
  r.read(i3, "n", n);
  EXPECT_EQ(n, 12);
  std::string text(3, ' ');
  r.read(Format("(A3)"), "text", text);
  EXPECT_EQ(text, std::string("A\0B", 3));
  r.read(i3, "n", n);
  EXPECT_EQ(n, 0);
  r.read(i3, "n", n);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(r.line_number(), 4);
  EXPECT_THROW(r.read(i3, "n", n), EndOfFile);
}

TEST(RecordReaderTest, BadFieldMessages) {
  struct Case {
    const char* format;
    const char* line;
    bool integer;
    int reals;  // the bad field is the last of them
    const char* message;
  };
  const Case cases[] = {
      {"(F7.1)", "   1x.5", false, 1,
       R"(COUNTY.100:14: columns 1-7: "1x.5" is not a number (F7.1: a number in its 7 columns with a decimal point, e.g. 8.0))"},
      {"(20X,F10.4)", "                    1x.5", false, 1,
       R"(COUNTY.100:14: columns 21-30: "1x.5" is not a number (F10.4: a number in its 10 columns with a decimal point, e.g. 8.0000))"},
      {"(F7.1,1X,F7.2)", "    1.0   ab", false, 2,
       R"(COUNTY.100:14: columns 9-15: "ab" is not a number (F7.2: a number in its 7 columns with a decimal point, e.g. 8.00))"},
      {"(I3)", " 1x", true, 0, R"(COUNTY.100:14: columns 1-3: "1x" is not an integer (I3: a whole number in its 3 columns, e.g. 12))"},
      {"(20X,I10)", "                    9999999999", true, 0,
       R"(COUNTY.100:14: columns 21-30: "9999999999" is out of range (I10: a whole number in its 10 columns, e.g. 12))"},
      {"(F7.1)", " 1\t5", false, 1,
       R"(COUNTY.100:14: columns 1-7: "1\x095" is not a number (F7.1: a number in its 7 columns with a decimal point, e.g. 8.0))"},
      {"(F7.1)", "  1\xC3\xA9", false, 1,
       R"(COUNTY.100:14: columns 1-7: "1\xC3\xA9" is not a number (F7.1: a number in its 7 columns with a decimal point, e.g. 8.0))"},
  };
  for (const Case& c : cases) {
    std::string content;
    for (int i = 0; i < 13; ++i) content += "line\n";
    RecordReader r = reader_of(content + c.line + "\n", "COUNTY.100");
    for (int i = 0; i < 13; ++i) r.begin(Format("()"), "filler").finish();
    Format format(c.format);
    try {
      ReadStatement s = r.begin(format, "value");
      std::int32_t n;
      float x;
      if (c.integer) s.get(n);
      for (int i = 0; i < c.reals; ++i) s.get(x);
      ADD_FAILURE() << "no error for " << c.line;
    } catch (const BadField& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(RecordReaderTest, EndOfFileNamesTheLineThatWasNeeded) {
  struct Case {
    const char* format;
    std::string content;
    int values;
    long line;
  };
  const Case cases[] = {
      {"(F3.0)", "", 1, 1},
      {"(F3.0)", "  1\n", 0, 2},  // the statement after the last line
      {"(F3.0)", "  1\n", 2, 2},  // reversion past the last line
      {"(F3.0,/)", "  1\n", 1, 2},  // the closing '/'
      {"(F3.0,/,F3.0)", "  1\n  2", 3, 3},
  };
  for (const Case& c : cases) {
    RecordReader r = reader_of(c.content);
    Format format(c.format);
    if (c.values == 0) r.begin(format, "first").finish();
    try {
      ReadStatement s = r.begin(format, "header line 2 of profile \"R-12\"");
      float x;
      for (int i = 0; i < c.values; ++i) s.get(x);
      s.finish();
      ADD_FAILURE() << "no end of file for " << c.format;
    } catch (const EndOfFile& e) {
      std::string expected = "COUNTY.IN:" + std::to_string(c.line) +
                             ": unexpected end of file: header line 2 of profile \"R-12\"";
      EXPECT_EQ(e.what(), expected) << c.format;
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.file(), "COUNTY.IN");
    }
  }
}

TEST(RecordReaderTest, DescriptorOfTheWrongKindIsAProgrammingError) {
  RecordReader r = reader_of("  1.5\n  2.5\n");
  std::int32_t n;
  EXPECT_THROW(r.read(Format("(F5.1)"), "x", n), std::logic_error);
  float x;
  EXPECT_THROW(r.read(Format("(' ')"), "x", x), std::logic_error);
}

TEST(RecordReaderTest, OpenReportsWhyAFileCannotBeRead) {
  std::string folder = scratch_path("folder");
  ::mkdir(folder.c_str(), 0755);
  try {
    RecordReader::open(folder, "COUNTY.IN");
    ADD_FAILURE() << "a folder opened";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "COUNTY.IN: cannot open: Is a directory");
  }
  try {
    RecordReader::open(folder + "/missing", "efact5.dat");
    ADD_FAILURE() << "a missing file opened";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "efact5.dat: cannot open: No such file or directory");
  }

  std::string path = folder + "/COUNTY.100";
  std::remove(path.c_str());
  std::ofstream(path) << "  42\n";
  RecordReader r = RecordReader::open(path, "COUNTY.100");
  std::int32_t n = 0;
  r.read(Format("(I4)"), "count", n);
  EXPECT_EQ(n, 42);

}

TEST(RecordReaderTest, OpenReportsAnUnreadableFile) {
  std::string path = scratch_path("COUNTY.100");
  std::remove(path.c_str());
  std::ofstream(path) << "  42\n";
  ::chmod(path.c_str(), 0);
  const std::optional<std::string> message = testing::as_unprivileged([&]() -> std::string {
    try {
      RecordReader::open(path, "COUNTY.100");
      return "an unreadable file opened";
    } catch (const Error& e) {
      return e.what();
    }
  });
  if (!message) GTEST_SKIP() << "root, and no unprivileged user to run as";
  EXPECT_EQ(*message, "COUNTY.100: cannot open: Permission denied");
}

// ---------------------------------------------------------------------------
// Writing

// One record of a layout, as bytes, with the format it was written by.
struct Record {
  std::string_view format;
  std::string bytes;
};

template <FormatText F, class... Values>
Record record(const Values&... values) {
  std::string out;
  Layout<F>::write(out, values...);
  return {Layout<F>::text(), out};
}

// n reals, value(j).
template <FormatText F>
Record reals(std::size_t n, double (*value)(std::size_t)) {
  std::string out;
  Layout<F>::write_reals(out, n, value);
  return {Layout<F>::text(), out};
}

TEST(RecordWriterTest, Lines) {
  struct Case {
    Record written;
    std::string expected;
  };
  auto pairs = [](std::size_t j) { return j % 2 == 0 ? (j / 2 + 1) * 10.0 : (j / 2 + 1) * -0.5; };
  auto count = [](std::size_t j) { return j + 1.0; };
  const Case cases[] = {
      // Skipped columns become blanks only under a later field.
      {record<"(1X,25X)">(), "\n"},
      {record<"(' ')">(), " \n"},
      {record<"()">(), "\n"},
      {record<"('INITIAL SURVEY DATA')">(), "INITIAL SURVEY DATA\n"},
      {record<"(1X,'NOTE')">(), " NOTE\n"},
      {record<"(1H0,'X',3X,1H )">(), "0X    \n"},
      {record<"(A2,5X)">("ab"), "ab\n"},
      {record<"(A2,5X,/,A2)">("ab", "cd"), "ab\ncd\n"},
      {record<"(1X,/,/,4X,A5)">("TITLE"), "\n\n    TITLE\n"},
      {record<"(/,/,1X,A8,'WTL=  ',F4.1,', DUNE ELEV.=  ',I2,',   LOC.',/)">("R-12", 12.34, 14),
       "\n\n     R-12WTL=  12.3, DUNE ELEV.=  14,   LOC.\n\n"},
      {record<"(1H ,15X,F5.1,' FT. CONTOUR:  ',10X,F9.1,17X,F9.1)">(-8.0, 123.45, -5.25),
       " " + std::string(15, ' ') + " -8.0 FT. CONTOUR:  " + std::string(10, ' ') + "    123.4" +
           std::string(17, ' ') + "     -5.2\n"},
      // After the last value: text up to the next data descriptor, then the line ends.
      {record<"(A2,' cm',A2,' m')">("ab"), "ab cm\n"},
      {record<"(A2,' cm',A2,' m')">("ab", "cd"), "ab cmcd m\n"},
      // The final parenthesis with values left: a new line from the reversion point.
      {record<"(I2,' x')">(12, 34, 56), "12 x\n34 x\n56 x\n"},
      {record<"(I3,2(I2))">(1, 2, 3, 4, 5, 6), "  1 2 3\n 4 5\n 6\n"},
      {record<"(' head',/,2(I2,1X),'|')">(1, 2, 3, 4, 5), " head\n 1  2 |\n 3  4 |\n 5\n"},
      {reals<"(5(F7.1,1X,F7.2))">(12, pairs),
       "   10.0   -0.50   20.0   -1.00   30.0   -1.50   40.0   -2.00   50.0   -2.50\n"
       "   60.0   -3.00\n"},
      {reals<"(5(F7.1,1X,F7.2))">(0, pairs), "\n"},
      {reals<"(10F7.1)">(3, count), "    1.0    2.0    3.0\n"},
      {reals<"(10F7.1)">(10, count),
       "    1.0    2.0    3.0    4.0    5.0    6.0    7.0    8.0    9.0   10.0\n"},
      {reals<"(10F7.1)">(11, count),
       "    1.0    2.0    3.0    4.0    5.0    6.0    7.0    8.0    9.0   10.0\n   11.0\n"},
      {reals<"(10F7.1)">(21, count),
       "    1.0    2.0    3.0    4.0    5.0    6.0    7.0    8.0    9.0   10.0\n"
       "   11.0   12.0   13.0   14.0   15.0   16.0   17.0   18.0   19.0   20.0\n   21.0\n"},
      {record<"(A8,A8,A8,4I3,/)">("T1", "T2", "T3", 2, 0, 2, 0),
       "      T1      T2      T3  2  0  2  0\n\n"},
      {record<"(I3,F5.2)">(1000, 100.0), "********\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.written.bytes, c.expected) << c.written.format;
}

TEST(RecordWriterTest, WriteTakesIntegersRealsAndText) {
  std::string out = written([](RecordWriter& w) {
    float x = 0.15f;
    std::string rng = "R-12";
    w.write(Layout<"(1X,A8,I4,F10.4,F10.4)">{}, rng, 7, x, -0.0);
    w.write_list(8.0);
    w.write_list(static_cast<double>(x));
  });
  EXPECT_EQ(out, "     R-12   7    0.1500    0.0000\n 8.000000\n 0.1500000\n");
}

TEST(RecordWriterTest, ProfileRecordReadsBack) {
  std::string path = scratch_path("SURVEY.DAT");
  constexpr Layout<"(A8,A8,I2,2F12.3,F7.2)"> header1;
  constexpr Layout<"(A8,A8,A8,4I3,/)"> header2;
  constexpr Layout<"(5(F7.1,1X,F7.2))"> points;
  std::vector<float> x, h;
  for (int i = 0; i < 7; ++i) {
    x.push_back(10.04f * i - 3.0f);
    h.push_back(9.876f - 1.5f * i);
  }
  {
    RecordWriter w(path, "SURVEY.DAT");
    w.write(header1, "R-12", "SECOND", 7, 1234.5f, -12.25f, 10.5f);
    w.write(header2, "T1", "T2", "T3", 7, 0, 7, 0);
    w.write_reals(points, 2 * x.size(), [&](std::size_t j) { return j % 2 == 0 ? x[j / 2] : h[j / 2]; });
    w.close();
  }
  RecordReader r = RecordReader::open(path, "SURVEY.DAT");
  std::string rng(8, ' '), second(8, ' '), t1(8, ' '), t2(8, ' '), t3(8, ' ');
  std::int32_t spare, npa, i1, i2, i3;
  float p, q, s;
  r.read(header1.format(), "header 1", rng, second, spare, p, q, s);
  r.read(header2.format(), "header 2", t1, t2, t3, npa, i1, i2, i3);
  EXPECT_EQ(rng, "    R-12");
  EXPECT_EQ(npa, 7);
  EXPECT_EQ(q, -12.25f);
  ReadStatement st = r.begin(points.format(), "points");
  for (std::size_t i = 0; i < x.size(); ++i) {
    float xi, hi;
    st.get(xi);
    st.get(hi);
    EXPECT_FLOAT_EQ(xi, std::round(x[i] * 10.0f) / 10.0f) << i;
    EXPECT_FLOAT_EQ(hi, std::round(h[i] * 100.0f) / 100.0f) << i;
  }
  st.finish();
  EXPECT_EQ(r.line_number(), 5);
}

TEST(RecordWriterTest, WhenTheFileIsCreated) {
  std::string now = scratch_path("now"), later = scratch_path("later");
  std::ofstream(now) << "old contents\n";
  std::ofstream(later) << "old contents\n";
  {
    RecordWriter a(now, "NOW");
    EXPECT_EQ(slurp(now), "");
    RecordWriter b(later, "LATER", RecordWriter::Open::AtFirstWrite);
    EXPECT_EQ(slurp(later), "old contents\n");
  }
  EXPECT_EQ(slurp(later), "old contents\n");

  std::remove(later.c_str());
  {
    RecordWriter b(later, "LATER", RecordWriter::Open::AtFirstWrite);
    EXPECT_FALSE(exists(later));
    b.write(Layout<"(' ')">{});
    EXPECT_TRUE(exists(later));
    // The destructor hands what is buffered to the file.
  }
  EXPECT_EQ(slurp(later), " \n");
}

TEST(RecordWriterTest, FileHoldsWholeRecordsOnly) {
  std::string path = scratch_path("big");
  constexpr Layout<"(I10,/,I10)"> two_lines;
  RecordWriter w(path, "BIG");
  long long n = 0;
  while (slurp(path).empty()) {
    w.write(two_lines, n, n + 1);
    n += 2;
    ASSERT_LT(n, 100000) << "nothing reached the file";
  }
  std::string part = slurp(path);
  EXPECT_GE(part.size(), 64u * 1024u);
  EXPECT_EQ(part.size() % 22, 0u);  // whole two-line records of 11 bytes a line
  w.close();
  EXPECT_EQ(slurp(path).size(), static_cast<std::size_t>(n) * 11u);
}

TEST(RecordWriterTest, CreateAndWriteFailures) {
  try {
    RecordWriter w("/nonexistent-folder/COUNTY.dn1", "COUNTY.dn1");
    ADD_FAILURE() << "created";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "COUNTY.dn1: cannot create: No such file or directory");
  }
  RecordWriter later("/nonexistent-folder/fort.2", "fort.2", RecordWriter::Open::AtFirstWrite);
  try {
    later.write(Layout<"(' ')">{});
    ADD_FAILURE() << "created at first write";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "fort.2: cannot create: No such file or directory");
  }

  // A full device: at close for a short file, at the flush for a long one.
  RecordWriter small("/dev/full", "FULL");
  small.write(Layout<"(' a line')">{});
  try {
    small.close();
    ADD_FAILURE() << "closed";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "FULL: No space left on device");
  }
  RecordWriter big("/dev/full", "FULL");
  constexpr Layout<"(A100)"> line;
  try {
    for (int i = 0; i < 1000; ++i) big.write(line, "x");
    ADD_FAILURE() << "wrote 100 kB to /dev/full";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "FULL: No space left on device");
  }
}

}  // namespace
}  // namespace dune
