// Number texts and label elision of charts, with values worked out by hand from the rules.
#include "layout/chart/chart_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace brivane::layout::chart {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ChartScalesText, FormatChartNumber) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {1234.5, "1234,5"},
      {-3, "-3"},
      {0.0001, "0,0001"},
      {0.00001, "1E-05"},
      {-0.00001, "-1E-05"},
      {1.5e12, "1,5E+12"},
      {1.0 / 3, "0,33333333333"},
      {-2.0 / 3, "-0,66666666667"},
      {1e11, "1E+11"},
      {0.0, "0"},
      {-0.0, "0"},
      {0.00012345678901234, "0,00012345678901"},  // 11 significant digits
      {0.1 + 0.2, "0,3"},
      {123456.789, "123456,789"},
      {99999999999, "99999999999"},
      {99999999999.5, "1E+11"},                   // rounding reaches 10^11
      {123456789012, "1,23457E+11"},
      {2.25e-7, "2,25E-07"},
      {0.000099999999999999, "1E-04"},            // the mantissa rounds up to 10
      {1e100, "1E+100"},
      {std::numeric_limits<double>::max(), "1,79769E+308"},
      {5e-324, "4,94066E-324"},                   // the smallest double
      {2.2250738585072014e-308, "2,22507E-308"},
      {kNaN, ""},
      {kInf, ""},
      {-kInf, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(formatChartNumber(c.x), c.text) << c.text;
}

TEST(ChartScalesText, FormatAxisNumber) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {12345, "12,3k"},   {999960, "1M"},     {2500000, "2,5M"},  {-12345, "-12,3k"}, {-2500000, "-2,5M"},
      {9999, "9999"},     {10000, "10k"},     {999949, "999,9k"}, {1000000, "1M"},    {0.5, "0,5"},
      {-0.25, "-0,25"},   {1e15, "1000000000M"}, {1e308, "1E+302M"}, {kNaN, ""},     {-kInf, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(formatAxisNumber(c.x), c.text) << c.x;
  EXPECT_EQ(formatOptionalNumber(std::nullopt), "");
  EXPECT_EQ(formatOptionalNumber(2.5), "2,5");
  EXPECT_EQ(formatOptionalNumber(kNaN), "");
}

TEST(ChartScalesText, SplitFixedDigits) {
  const struct {
    double x;
    std::int32_t digits;
    const char* integer;
    const char* fraction;
  } cases[] = {
      {1.005, 2, "1", "01"},     // rounded on the 15-digit text 1.00500000000000, not on the binary value
      {9.99, 1, "10", "0"},      // the carry runs into the integer digits
      {99.96, 1, "100", "0"},
      {0.996, 2, "1", "00"},     // a carry out of a leading zero
      {0, 3, "0", "000"},
      {123, 2, "123", "00"},
      {-2.5, 0, "3", ""},        // the magnitude
      {2.7, -3, "3", ""},        // fewer than 0 digits count as 0
      {1.5e-7, 9, "0", "000000150"},
      {1e20, 0, "100000000000000000000", ""},
      {0.25, 1, "0", "3"},
      {0.24, 1, "0", "2"},
      {kNaN, 2, "0", "00"},
  };
  for (const auto& c : cases) {
    const DigitSplit split = splitFixedDigits(c.x, c.digits);
    EXPECT_EQ(split.integerDigits, c.integer) << c.x << " to " << c.digits;
    EXPECT_EQ(split.fractionDigits, c.fraction) << c.x << " to " << c.digits;
  }
}

TEST(ChartScalesText, FormatScientific) {
  const struct {
    double x;
    std::int32_t exponent;
    const char* text;
  } cases[] = {
      {1.5e12, 12, "1,5E+12"},
      {2.25e-7, -7, "2,25E-07"},
      {150, 1, "1,5E+02"},         // an exponent one too low is corrected
      {0.15, 0, "1,5E-01"},        // and one too high
      {9.999996, 0, "1E+01"},      // the mantissa rounds up to 10
      {0.9999996, 0, "1E+00"},     // after being scaled up from below 1
      {1.234564, 0, "1,23456E+00"},
      {1e-100, -100, "1E-100"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatScientific(c.x, c.exponent), c.text) << c.text;
}

TEST(ChartScalesText, DigitStrings) {
  const struct {
    const char* text;
    const char* expanded;
  } expansions[] = {
      {"1.5e-7", "0.00000015"}, {"2E+20", "200000000000000000000"}, {"1.23e2", "123"}, {"1.2345e2", "123.45"},
      {"5e0", "5"},             {"1.5e-1", "0.15"},                 {"12.5", "12.5"},   {"7", "7"},
      {"1.5e", "1.5e"},         {"1e+x", "1e+x"},
  };
  for (const auto& c : expansions) EXPECT_EQ(expandExponent(c.text), c.expanded) << c.text;

  const struct {
    const char* digits;
    const char* stripped;
  } strips[] = {{"000", "0"}, {"0012", "12"}, {"0", "0"}, {"", ""}, {"100", "100"}, {"0100", "100"}};
  for (const auto& c : strips) EXPECT_EQ(stripLeadingZeros(c.digits), c.stripped) << c.digits;
}

TEST(ChartScalesText, ElideLabelCountsUtf16Units) {
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
  const std::string ellipsis = "\xE2\x80\xA6";
  const struct {
    std::string text;
    std::size_t units;
    std::string expected;
  } cases[] = {
      {"Enero a junio", 13, "Enero a junio"},
      {"Ventas brutas", 12, "Ventas brut" + ellipsis},  // 13 units: 11 kept
      {"Ventas total", 12, "Ventas total"},             // 12 units stay whole
      {"Año contable", 12, "Año contable"},             // "ñ" is one unit
      {"Año contable!", 12, "Año contabl" + ellipsis},
      {"abcdefghij" + smile + "k", 12, "abcdefghij" + ellipsis},  // the pair would be split: 10 kept
      {"abcdefghi" + smile + "xy", 12, "abcdefghi" + smile + ellipsis},
      {"abcdefghijk", 10, "abcdefghi" + ellipsis},
      {"", 0, ""},
      {"ab", 0, ""},
      {"ab", 1, ellipsis},
      {"\xFF\xFE", 5, "\xFF\xFE"},  // short text is returned as it is, even ill-formed
  };
  for (const auto& c : cases) EXPECT_EQ(elideLabel(c.text, c.units), c.expected) << c.text;

  const std::string longLabel(100000, 'x');
  EXPECT_EQ(elideLabel(longLabel, 12), std::string(11, 'x') + ellipsis);
}

}  // namespace
}  // namespace brivane::layout::chart
