#include "records/format.h"

#include <gtest/gtest.h>

#include "records/field_edit.h"
#include "records/field_read.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>
#include <stdexcept>

namespace dune {
namespace {

using Kind = Descriptor::Kind;

// A compact picture of the unrolled descriptors: "I3 F7.1 1X / 'text'".
std::string picture(const Format& f) {
  std::string s;
  for (const Descriptor& d : f.items()) {
    if (!s.empty()) s += ' ';
    switch (d.kind) {
      case Kind::Integer: s.append("I").append(std::to_string(d.width)); break;
      case Kind::Real:
        s.append("F").append(std::to_string(d.width));
        s.append(".").append(std::to_string(d.decimals));
        break;
      case Kind::Text: s.append("A").append(std::to_string(d.width)); break;
      case Kind::Skip: s.append(std::to_string(d.width)).append("X"); break;
      case Kind::NewLine: s.append("/"); break;
      case Kind::Literal:
        s.append("'");
        literal_bytes(d, [&](char c) { s.push_back(c); });
        s.append("'");
        break;
    }
  }
  return s;
}

TEST(FormatTest, UnrollsRepeatsAndFindsTheReversionPoint) {
  struct Case {
    const char* text;
    const char* items;
    std::size_t reversion;
    bool has_data;
  };
  const Case cases[] = {
      {"(5(F7.1,1X,F7.2))",
       "F7.1 1X F7.2 F7.1 1X F7.2 F7.1 1X F7.2 F7.1 1X F7.2 F7.1 1X F7.2", 0, true},
      {"(10F7.1)", "F7.1 F7.1 F7.1 F7.1 F7.1 F7.1 F7.1 F7.1 F7.1 F7.1", 0, true},
      {"(A8,A8,A8,4I3,/)", "A8 A8 A8 I3 I3 I3 I3 /", 0, true},
      {"(26X,11I4)", "26X I4 I4 I4 I4 I4 I4 I4 I4 I4 I4 I4", 0, true},
      // The last group at the outermost level, with its repeat count.
      {"(A2,2(I1,F3.1),I2,2(A1))", "A2 I1 F3.1 I1 F3.1 I2 A1 A1", 6, true},
      {"(A1,2(I1,2(F3.1)),I2)", "A1 I1 F3.1 F3.1 I1 F3.1 F3.1 I2", 1, true},
      // Quoted text with '' for a quote; nH takes exactly n bytes.
      {"(1H ,'IT''S',2H,',1H0)", "' ' 'IT'S' ','' '0'", 0, false},
      {"('')", "''", 0, false},
      {"(1X,25X)", "1X 25X", 0, false},
      {"(/,/,1X,A8,'WTL=  ',F4.1)", "/ / 1X A8 'WTL=  ' F4.1", 0, true},
      {"(2X//3/)", "2X / / / / /", 0, false},
      {" ( i3 , f7.2 , a4 ) ", "I3 F7.2 A4", 0, true},
      {"()", "", 0, false},
  };
  for (const Case& c : cases) {
    Format f(c.text);
    EXPECT_EQ(picture(f), c.items) << c.text;
    EXPECT_EQ(f.reversion(), c.reversion) << c.text;
    EXPECT_EQ(f.has_data(), c.has_data) << c.text;
    EXPECT_EQ(f.text(), c.text);
  }
}

TEST(FormatTest, RejectsMalformedText) {
  const char* cases[] = {
      "",        "I3",      "(I3",     "(I3))",  "(I)",      "(I0)",   "(F7)",
      "(F7.)",   "(A)",     "(Q3)",   "('abc)",   "(3Hab)", "(0I3)",
      "(2'x')",  "(H)",     "(E10.3)", "(I3)x",  "(5(I3)",
  };
  for (const char* text : cases) {
    EXPECT_THROW(Format{text}, std::invalid_argument) << text;
  }
}

// Output editing: {value, descriptor, exact field}.

TEST(EditTest, Integer) {
  struct Case {
    long long value;
    int width;
    const char* expected;
  };
  const Case cases[] = {
      {0, 3, "  0"},
      {42, 4, "  42"},
      {-99, 3, "-99"},
      {999, 3, "999"},
      {1000, 3, "***"},
      {-100, 3, "***"},
      {-7, 1, "*"},
      {LLONG_MIN, 20, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    std::string out = "|";
    edit_integer(out, c.value, c.width);
    EXPECT_EQ(out, std::string("|") + c.expected) << c.value << " I" << c.width;
  }
}

TEST(EditTest, Real) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    int width;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      // Half to even when the dropped digits are exactly 5 then zeros.
      {0.125, 5, 2, " 0.12"},
      {0.375, 5, 2, " 0.38"},
      {2.5, 4, 0, "  2."},
      {3.5, 4, 0, "  4."},
      {0.0005, 7, 3, "  0.000"},
      {0.0015, 7, 3, "  0.002"},
      // The decision is made on 16 significant digits, not on the binary value:
      // 2.5 plus one unit in the last place reads 2.500000000000000...
      {2.5000000000000004, 4, 0, "  2."},
      // ... and 99.995 (binary 99.99499999999999744) reads 99.99500000000000.
      {99.995, 6, 2, "100.00"},
      {99.995, 5, 2, "*****"},
      {0.126, 5, 2, " 0.13"},
      {9.96, 4, 1, "10.0"},
      {9.96, 3, 1, "***"},
      // No sign on a value that prints as zero.
      {-0.04, 7, 1, "    0.0"},
      {-0.0, 7, 1, "    0.0"},
      {-0.05, 7, 1, "    0.0"},  // 5.000000000000000e-02 ties to even
      {-0.06, 7, 1, "   -0.1"},
      {-1.25, 7, 2, "  -1.25"},
      // The zero before the point only where there is room.
      {0.123, 4, 3, ".123"},
      {0.123, 5, 3, "0.123"},
      {-0.123, 5, 3, "-.123"},
      {-0.123, 4, 3, "****"},
      {0.0, 2, 1, ".0"},
      // d = 0 ends in the point.
      {12.0, 4, 0, " 12."},
      {0.4, 3, 0, " 0."},
      {100.0, 5, 2, "*****"},
      {1e20, 10, 2, "**********"},
      {1234567.891, 12, 3, " 1234567.891"},
      {1e-7, 8, 2, "    0.00"},
      {0.6, 3, 0, " 1."},
      // Single-precision values promoted to double.
      {static_cast<double>(12.34f), 7, 2, "  12.34"},
      {static_cast<double>(-8.0f), 5, 1, " -8.0"},
      {static_cast<double>(0.15f), 11, 9, "0.150000006"},
      {static_cast<double>(0.15f), 10, 9, ".150000006"},
      // Beyond 16 significant digits the expansion is zeros.
      {1.0 / 3.0, 20, 18, "0.333333333333333300"},
      // Not-a-number and infinities as the width allows.
      {nan, 7, 2, "    NaN"},
      {nan, 3, 1, "NaN"},
      {nan, 2, 0, "**"},
      {inf, 8, 2, "Infinity"},
      {inf, 7, 2, "    Inf"},
      {inf, 2, 0, "**"},
      {-inf, 10, 2, " -Infinity"},
      {-inf, 8, 2, "    -Inf"},
      {-inf, 3, 1, "***"},
  };
  for (const Case& c : cases) {
    std::string out = "|";
    edit_real(out, c.value, c.width, c.decimals);
    EXPECT_EQ(out, std::string("|") + c.expected)
        << c.value << " F" << c.width << "." << c.decimals;
  }
}

// A single-precision value edited into blanks is the same field as the
// value promoted to double and edited in full.
template <int W, int D>
void expect_float_field_as_the_double_one(const std::vector<float>& values) {
  for (const float v : values) {
    char blanks[W], full[W];
    std::memset(blanks, ' ', W);
    std::memset(full, 'x', W);
    edit_float_on_blanks_at<W, D>(blanks, v);
    edit_real_at(full, static_cast<double>(v), W, D);
    ASSERT_EQ(std::string(blanks, W), std::string(full, W))
        << std::hexfloat << v << " F" << W << "." << D;
  }
}

TEST(EditTest, SinglePrecisionIntoBlanks) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> values = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf,
                               std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(), 0.05f, -0.05f, 0.25f, 0.125f, 2.5f,
                               -0.04f, 0.5f, 9.95f, 99999.9f, 999999.9f, -9999.9f, -99999.9f, 9999.99f,
                               -999.99f, 1e15f, 4.5e15f, 1e16f, 0x1p52f, 0x1p40f, 8.62f, -50.0f};
  // Halves at every number of decimals, and random values: bit patterns,
  // and survey-like values of a few decimals.
  for (int k = -20000; k <= 20000; ++k) values.push_back(static_cast<float>(k) / 8.0f);
  std::mt19937 random(17);
  std::uniform_int_distribution<std::uint32_t> bits;
  std::uniform_int_distribution<int> hundredths(-2000000, 2000000);
  for (int i = 0; i < 200000; ++i) {
    values.push_back(std::bit_cast<float>(bits(random)));
    values.push_back(static_cast<float>(hundredths(random)) / 100.0f);
  }
  expect_float_field_as_the_double_one<7, 1>(values);
  expect_float_field_as_the_double_one<7, 2>(values);
  expect_float_field_as_the_double_one<3, 0>(values);
  expect_float_field_as_the_double_one<5, 2>(values);
  expect_float_field_as_the_double_one<10, 3>(values);
  expect_float_field_as_the_double_one<12, 3>(values);
  expect_float_field_as_the_double_one<17, 0>(values);
  expect_float_field_as_the_double_one<18, 1>(values);
  expect_float_field_as_the_double_one<20, 12>(values);
}

TEST(EditTest, Text) {
  struct Case {
    std::string_view value;
    int width;
    const char* expected;
  };
  const Case cases[] = {
      {"R-12", 8, "    R-12"},
      {"R-12    ", 8, "R-12    "},
      {"ABCDEFGHIJ", 8, "ABCDEFGH"},
      {"", 3, "   "},
      {"\xC3\xA9t\xC3\xA9", 6, " \xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases) {
    std::string out = "|";
    edit_text(out, c.value, c.width);
    EXPECT_EQ(out, std::string("|") + c.expected) << c.value << " A" << c.width;
  }
}

TEST(EditTest, ListDirected) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {8.0, " 8.000000"},
      {12.5, " 12.50000"},
      {0.15, " 0.1500000"},
      {static_cast<double>(0.15f), " 0.1500000"},
      {-3.25, " -3.250000"},
      {1234567.0, " 1234567."},
      {1.234568e8, " 1.234568E+08"},
      {0.05, " 5.000000E-02"},
      {0.0, " 0.000000"},
      {-0.0, " 0.000000"},
      {1e7, " 1.000000E+07"},
      // Rounding to seven digits decides the notation.
      {9999999.6, " 1.000000E+07"},
      {0.09999999999, " 0.1000000"},
      {1.0000005, " 1.000000"},  // 1.000000500000000 ties to even
      {1.0000015, " 1.000002"},
      {1e100, " 1.000000E+100"},
      {-2.5e-5, " -2.500000E-05"},
      {std::numeric_limits<double>::infinity(), " Infinity"},
      {-std::numeric_limits<double>::infinity(), " -Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), " NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list_directed(c.value), c.expected) << c.value;
  }
}

// Input conversion.

// How messages show a single-precision value: the shortest decimal that
// reads back to it, fixed but for the very small and very large.
TEST(EditTest, ShortestDecimalOfMessages) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {1.1f, "1.1"},       {0.2f, "0.2"},          {40.0f, "40.0"},    {-1.0f, "-1.0"},
      {0.0f, "0.0"},       {0.0001f, "0.0001"},    {-0.08f, "-0.08"},  {1e-7f, "1e-07"},
      {1e10f, "1e+10"},    {123456.7f, "123456.7"},
  };
  for (const Case& k : cases) EXPECT_EQ(shortest_decimal(k.value), k.text) << k.text;
}

TEST(ReadFieldTest, Integer) {
  struct Case {
    std::string_view field;
    FieldStatus status;
    std::int32_t value;
  };
  const Case cases[] = {
      {" 12", FieldStatus::Ok, 12},
      {"-12", FieldStatus::Ok, -12},
      {"+7 ", FieldStatus::Ok, 7},
      {"1 2", FieldStatus::Ok, 12},
      {"   ", FieldStatus::Ok, 0},
      {"", FieldStatus::Ok, 0},
      {" - ", FieldStatus::Ok, 0},
      {"2147483647", FieldStatus::Ok, 2147483647},
      {"-2147483648", FieldStatus::Ok, INT32_MIN},
      {"2147483648", FieldStatus::OutOfRange, 0},
      {"-2147483649", FieldStatus::OutOfRange, 0},
      {"99999999999999999999999", FieldStatus::OutOfRange, 0},
      {"12-", FieldStatus::NotANumber, 0},
      {"--1", FieldStatus::NotANumber, 0},
      {"1x", FieldStatus::NotANumber, 0},
      {"1.0", FieldStatus::NotANumber, 0},
      {"\t1", FieldStatus::NotANumber, 0},
      {std::string_view("1\0", 2), FieldStatus::NotANumber, 0},
  };
  for (const Case& c : cases) {
    std::int32_t value = -555;
    EXPECT_EQ(read_integer(c.field, value), c.status) << '"' << c.field << '"';
    if (c.status == FieldStatus::Ok) {
      EXPECT_EQ(value, c.value) << '"' << c.field << '"';
    }
  }
}

TEST(ReadFieldTest, EveryCoordinateFieldIsTheDecimalValueRoundedOnce) {
  // Every F7.1 field from -9999.9 to 99999.9 and every F7.2 field from
  // -999.99 to 9999.99, with and without a leading zero, against the C
  // library's conversion of the same digits.
  for (const int decimals : {1, 2}) {
    for (long units = -99999; units <= 999999; ++units) {
      char text[16];
      const long scale = decimals == 1 ? 10 : 100;
      const long whole = std::labs(units) / scale, part = std::labs(units) % scale;
      for (const bool zero : {true, false}) {
        if (!zero && whole != 0) continue;
        const char* sign = units < 0 ? "-" : "";
        if (zero) {
          std::snprintf(text, sizeof text, "%s%ld.%0*ld", sign, whole, decimals, part);
        } else {
          std::snprintf(text, sizeof text, "%s.%0*ld", sign, decimals, part);
        }
        char field[16];
        std::snprintf(field, sizeof field, "%7s", text);
        float value = 1.0f;
        ASSERT_EQ(read_real(field, decimals, value), FieldStatus::Ok) << field;
        const float expected = std::strtof(text, nullptr);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected))
            << field;
      }
    }
  }
}

// Every F7.1 and F7.2 field that read_point_in_its_column() takes, in the
// forms a file may hold (with and without the zero before the point, with
// a '+', with zeros before the digits, "-0.0"): it says the field is as the
// edit writes it exactly when the edit of the value read gives it back.
TEST(ReadFieldTest, AFieldIsAsEditedExactlyWhenTheEditGivesItBack) {
  long as_edited_fields = 0;
  for (const int decimals : {1, 2}) {
    const long scale = decimals == 1 ? 10 : 100;
    for (long units = -99999; units <= 999999; ++units) {
      const long whole = std::labs(units) / scale, part = std::labs(units) % scale;
      const char* sign = units < 0 ? "-" : "";
      char forms[5][16];
      std::snprintf(forms[0], sizeof forms[0], "%s%ld.%0*ld", sign, whole, decimals, part);
      std::snprintf(forms[1], sizeof forms[1], "%s.%0*ld", sign, decimals, part);
      std::snprintf(forms[2], sizeof forms[2], "+%ld.%0*ld", whole, decimals, part);
      std::snprintf(forms[3], sizeof forms[3], "%s0%ld.%0*ld", sign, whole, decimals, part);
      std::snprintf(forms[4], sizeof forms[4], "-%ld.%0*ld", whole, decimals, part);  // -0.0 among them
      for (const char* text : forms) {
        if (std::strlen(text) > 7 || (text == forms[4] && units < 0)) continue;
        const std::string field = std::string(7 - std::strlen(text), ' ') + text;
        float value = 1.0f;
        bool as_edited = false;
        if (!read_point_in_its_column(field, decimals, value, as_edited)) continue;
        char edit[7];
        std::memset(edit, ' ', sizeof edit);
        if (decimals == 1) {
          edit_float_on_blanks_at<7, 1>(edit, value);
        } else {
          edit_float_on_blanks_at<7, 2>(edit, value);
        }
        ASSERT_EQ(as_edited, std::string_view(edit, 7) == field) << field;
        as_edited_fields += as_edited ? 1 : 0;
      }
    }
  }
  // Every value in its edited form, the negative ones once more from the
  // fifth form.
  EXPECT_EQ(as_edited_fields, 2 * (999999 + 99999 + 1 + 99999));
}

TEST(ReadFieldTest, Real) {
  const float above_one = std::nextafter(1.0f, 2.0f);
  struct Case {
    std::string_view field;
    int decimals;
    FieldStatus status;
    float value;
  };
  const Case cases[] = {
      // Implied decimals apply only without a point.
      {"   1234", 2, FieldStatus::Ok, 12.34f},
      {"        12", 0, FieldStatus::Ok, 12.0f},
      {"      1234", 2, FieldStatus::Ok, 12.34f},
      {"  1.5", 2, FieldStatus::Ok, 1.5f},
      {" 1 2 . 5 ", 1, FieldStatus::Ok, 12.5f},
      {"  -8.", 1, FieldStatus::Ok, -8.0f},
      {"   .25", 1, FieldStatus::Ok, 0.25f},
      // Exponents: E, D, e, d, or a sign alone; implied decimals still apply.
      {"1.5E2", 0, FieldStatus::Ok, 150.0f},
      {"1.5e+2", 0, FieldStatus::Ok, 150.0f},
      {"1.5D2", 0, FieldStatus::Ok, 150.0f},
      {"1.5d-1", 0, FieldStatus::Ok, 0.15f},
      {"1.5+2", 0, FieldStatus::Ok, 150.0f},
      {"1.5-2", 0, FieldStatus::Ok, 0.015f},
      {"123E1", 2, FieldStatus::Ok, 12.3f},
      {"1.5E 2", 0, FieldStatus::Ok, 150.0f},
      // Zeros and signs alone.
      {"       ", 2, FieldStatus::Ok, 0.0f},
      {"", 2, FieldStatus::Ok, 0.0f},
      {"   -   ", 2, FieldStatus::Ok, 0.0f},
      {"  -0.00", 2, FieldStatus::Ok, -0.0f},
      {"0000", 2, FieldStatus::Ok, 0.0f},
      // Rounded once to single precision: through double this gives 1.0.
      {"1.0000000596046448", 0, FieldStatus::Ok, above_one},
      {"0.1", 0, FieldStatus::Ok, 0.1f},
      {"3.4028235e38", 0, FieldStatus::Ok, 3.4028235e38f},
      {"1e-60", 0, FieldStatus::Ok, 0.0f},
      // Beyond single precision: no value, as an integer beyond 32 bits.
      {"1e39", 0, FieldStatus::OutOfRange, 0.0f},
      {"-1e39", 0, FieldStatus::OutOfRange, 0.0f},
      {"1.0E+39", 0, FieldStatus::OutOfRange, 0.0f},
      {"3.5e38", 0, FieldStatus::OutOfRange, 0.0f},
      {"3.4e38", 0, FieldStatus::Ok, 3.4e38f},
      {"1e99999999999", 0, FieldStatus::OutOfRange, 0.0f},
      // Unreadable.
      {".", 0, FieldStatus::NotANumber, 0.0f},
      {" +. ", 0, FieldStatus::NotANumber, 0.0f},
      {"E5", 0, FieldStatus::NotANumber, 0.0f},
      {"1.5E", 0, FieldStatus::NotANumber, 0.0f},
      {"1.5E+", 0, FieldStatus::NotANumber, 0.0f},
      {"1.5E2.0", 0, FieldStatus::NotANumber, 0.0f},
      {"1.2.3", 0, FieldStatus::NotANumber, 0.0f},
      {"1x.5", 1, FieldStatus::NotANumber, 0.0f},
      {"1\t5", 0, FieldStatus::NotANumber, 0.0f},
      {"NaN", 0, FieldStatus::NotANumber, 0.0f},
      {"Inf", 0, FieldStatus::NotANumber, 0.0f},
      {"-inf", 0, FieldStatus::NotANumber, 0.0f},
      {"+-1", 0, FieldStatus::NotANumber, 0.0f},
  };
  for (const Case& c : cases) {
    float value = -555.0f;
    EXPECT_EQ(read_real(c.field, c.decimals, value), c.status) << '"' << c.field << '"';
    if (c.status == FieldStatus::Ok) {
      EXPECT_EQ(value, c.value) << '"' << c.field << '"';
      EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << '"' << c.field << '"';
    }
  }
}

}  // namespace
}  // namespace dune
