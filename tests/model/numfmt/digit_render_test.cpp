/*
 * Checks how numbers are laid out over the digit placeholders of a format section: fixed decimals,
 * scientific notation and fractions, followed by the helper functions they are built from. The
 * render helper parses a code, derives its digit layout and passes both to renderNumeric. Rounding
 * gets the closest look: decimalParts is compared with a slow reference over many generated
 * doubles. Expected texts use the comma for decimals and the dot for thousands.
 */
#include "model/numfmt/digit_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "core/number_text.h"

namespace brivane::model::numfmt {
namespace {

NumericText render(double x, const char* code) {
  const Section section = parseSection(code, defaultLocale());
  // The layout refers to tokens by index, so it has to be built from the very section that is
  // rendered.
  return renderNumeric(x, section, defaultLocale(), buildDigitLayout(section));
}

TEST(DigitRender, Fixed) {
  struct Case {
    double x;
    const char* code;
    const char* expected;
  };
  // Rounding starts from 15 significant digits, so 1.005, stored slightly below that value, still
  // gives 1,01. The leftmost placeholder takes the surplus digits: 1234567 under 0-00 splits into
  // 12345, 6 and 7. Each trailing separator divides by 1000, so 1500000 under 0,0.. becomes 1,5. A
  // quoted slash is plain text, which makes 0"/"0 two integer digits and not a fraction.
  const Case cases[] = {
      {1234.5, "#.##0,00", "1.234,50"},
      {0, "#", ""},
      {0, "#.##0,00", "0,00"},
      {0, "??", "  "},
      {5, "000", "005"},
      {5, "?0", " 5"},
      {1.005, "0,00", "1,01"},
      {0.125, "0,00", "0,13"},
      {2.675, "0,00", "2,68"},
      {0.1 + 0.2, "0,0000000000", "0,3000000000"},
      {9.999, "0,00", "10,00"},
      {999999.5, "#.##0", "1.000.000"},
      {123456789, "000-000-000", "123-456-789"},
      {42, "000-000-000", "000-000-042"},
      {1234567, "0-00", "12345-67"},
      {0.5, "0%", "50%"},
      {0.1234, "0,00%", "12,34%"},
      {1500000, "0,0..", "1,5"},
      {1500000, "0,", "1500"},   // a trailing decimal separator scales like a thousands separator
      {1.5, "0,0##", "1,5"},
      {1.5, "0,0??", "1,5  "},
      {1.25, "#,#", "1,3"},
      {0.25, "#,##", ",25"},
      {12, "#.##0 \"kg\"", "12 kg"},
      {1234567.891, "#.##0,00", "1.234.567,89"},
      {1e20, "#.##0", "100.000.000.000.000.000.000"},
      {123.456, "0,0-0", "123,4-6"},
      {7, "0\"/\"0", "0/7"},
      {1e-7, "0,00000000", "0,00000010"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.x, c.code).text, c.expected) << c.x << " " << c.code;

  EXPECT_EQ(render(5, "000.000").text, "000.005");  // zero padding is grouped too
  std::string googol = "10";
  // The starting "10" holds one zero and the 33 groups add 99, which makes the 100 zeros of 1e100.
  for (int i = 0; i < 33; ++i) googol += ".000";
  EXPECT_EQ(render(1e100, "#.##0").text, googol);
}

TEST(DigitRender, NonZeroFlag) {
  // The flag follows the digits shown after rounding, not the input: 0.001 under 0 displays as 0.
  EXPECT_FALSE(render(0.001, "0").nonZero);
  EXPECT_TRUE(render(0.001, "0,000").nonZero);
  EXPECT_TRUE(render(0.5, "0").nonZero);  // rounds up to 1
  EXPECT_FALSE(render(0, "0,0E+0").nonZero);
  EXPECT_FALSE(render(0, "# ?/?").nonZero);
  EXPECT_TRUE(render(0.5, "# ?/?").nonZero);
}

TEST(DigitRender, Scientific) {
  struct Case {
    double x;
    const char* code;
    const char* expected;
  };
  // Three integer placeholders keep the exponent a multiple of three, so 12345 gives 12,3E+3 and
  // 0.01 gives 10E-3. When rounding carries into a new digit the mantissa is normalised again:
  // 999.96 becomes 1,0E+3. E- writes a sign only for negative exponents, and the exponent
  // placeholders set a minimum width, so 308 fits under 00.
  const Case cases[] = {
      {12345, "0,00E+00", "1,23E+04"},
      {0.00012, "0,0E-0", "1,2E-4"},
      {12345, "##0,0E+0", "12,3E+3"},
      {123, "0,0E+00", "1,2E+02"},
      {0, "0,0E+00", "0,0E+00"},
      {9.96, "0,0E+0", "1,0E+1"},
      {999.96, "##0,0E+0", "1,0E+3"},
      {1, "0E-0", "1E0"},
      {0.001, "##0E+0", "1E-3"},
      {0.01, "##0E+0", "10E-3"},
      {5e-324, "0,00E+000", "4,94E-324"},
      {1.7976931348623157e308, "0,00E+00", "1,80E+308"},
      {12345, "0,00e+00 \"u\"", "1,23e+04 u"},
      {0.5, "0,0E+0%", "5,0E+1%"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.x, c.code).text, c.expected) << c.x << " " << c.code;
}

TEST(DigitRender, Fractions) {
  struct Case {
    double x;
    const char* code;
    const char* expected;
  };
  // The number of denominator placeholders bounds the denominator: one allows up to 9, three up to
  // 999. With an integer placeholder, a fraction that rounds to a whole carries over, so 0.999
  // gives 1, and a zero fraction disappears. Without one the whole value goes into the numerator,
  // as in 11/4. Very large values such as 1e300 fall back to the plain number text.
  const Case cases[] = {
      {0.5, "# ?/?", " 1/2"},
      {2.75, "# ?/?", "2 3/4"},
      {2, "# ?/?", "2"},
      {0, "# ?/?", "0"},
      {1.333, "# ??" "/??", "1 1/3"},
      {0.3, "# ?/10", " 3/10"},
      {2.75, "?/?", "11/4"},
      {0.999, "?/?", "1/1"},
      {0.999, "# ?/?", "1"},
      {0, "?/?", "0"},
      {0.25, "0 ?/?", "0 1/4"},
      {3.14159265, "# ?????" "/?????", "3 13901/98176"},  // best approximation below 10^5 (Python's Fraction)
      {3.14159265, "# ???" "/???", "3 16/113"},
      {1.5, "# ?/? \"h\"", "1 1/2 h"},
      {0.5, "?/2", "1/2"},
      {1e300, "# ?/?", "1e+300"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.x, c.code).text, c.expected) << c.x << " " << c.code;
}

TEST(DigitRender, Overflow) {
  // The percent sign multiplies by 100, and 1e309 is beyond the range of a double.
  EXPECT_EQ(render(1e307, "0%").text, kNumberErrorText);
  EXPECT_TRUE(render(1e307, "0%").nonZero);
  // 400 percent signs mean a factor of 10^800, which overflows by itself; zero must still come out
  // as 0 and not as the NaN of zero times infinity.
  EXPECT_EQ(render(0, std::string(400, '%').insert(0, "0").c_str()).text, "0" + std::string(400, '%'));
}

TEST(DigitRender, DecimalParts) {
  struct Case {
    double x;
    int decimals;
    const char* integer;
    const char* fraction;
  };
  // The parts carry no sign: -2.5 gives 3, with halves rounded away from zero. A negative number
  // of decimals counts as 0.
  const Case cases[] = {
      {0, 2, "0", "00"},         {1.005, 2, "1", "01"},       {-2.5, 0, "3", ""},
      {0.0004, 3, "0", "000"},   {0.0005, 3, "0", "001"},     {99.995, 2, "100", "00"},
      {1e21, 0, "1000000000000000000000", ""},                 {123.456, -3, "123", ""},
      {1e-7, 8, "0", "00000010"},
  };
  for (const auto& c : cases) {
    const DecimalParts parts = decimalParts(c.x, c.decimals);
    EXPECT_EQ(parts.integerText, c.integer) << c.x;
    EXPECT_EQ(parts.fractionText, c.fraction) << c.x;
  }
}

// The rounding written out the slow way: the correctly rounded 15-digit text, then decimal rounding.
DecimalParts referenceParts(double x, std::int32_t decimals) {
  const std::size_t n = static_cast<std::size_t>(std::max(decimals, 0));
  // Expanding the exponent puts the decimal point at its true position, so the text can be cut
  // there.
  const std::string s = x == 0 ? "0" : expandExponent(core::numberToPrecision(std::fabs(x), 15));
  const std::size_t point = s.find('.');
  const std::string integer = s.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : s.substr(point + 1);
  std::string digits = integer + fraction.substr(0, std::min(n, fraction.size()));
  // Only the first dropped digit decides, as the text has already been rounded to 15 digits.
  if (n < fraction.size() && fraction[n] >= '5') {
    // Carries leftwards: trailing nines turn into zeros and the digit before them goes up by one.
    // For 99.995 with 2 decimals, 9999 becomes 0000, then 10000, which is split into 100 and 00.
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i - 1];
    }
  }
  if (n > fraction.size()) digits.append(n - fraction.size(), '0');
  // Cutting n digits from the right stays correct when the carry has added a digit on the left.
  std::string integerText = digits.substr(0, digits.size() - n);
  while (integerText.size() > 1 && integerText[0] == '0') integerText.erase(0, 1);
  return DecimalParts{integerText.empty() ? "0" : integerText, digits.substr(digits.size() - n)};
}

TEST(DigitRender, FastRoundingMatchesTheExactOne) {
  // The fixed seed repeats the same values on every run, so a mismatch can be reproduced.
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-320, 307);
  std::uniform_int_distribution<std::uint64_t> bits;
  const std::int32_t decimalCounts[] = {0, 1, 2, 5, 10, 20};
  int checked = 0;
  for (int i = 0; i < 100000; ++i) {
    double x = 0;
    switch (i % 4) {
      case 0: x = mantissa(random) * std::pow(10.0, exponent(random)); break;
      case 1: x = std::round(mantissa(random) * 1e6) / 1e4; break;        // amounts with cents
      case 2: {  // near the rounding midpoint of the 15th digit, on either side
        // The mantissa is rounded to 15 significant digits, then half a unit of the last one is
        // added. The next line moves one representable step down when i % 8 is 2 and up when it is
        // 6, then scales by a power of ten between -19 and 19.
        const double tie = std::round(mantissa(random) * 1e14) / 1e14 + 5e-15;
        x = std::nextafter(tie, i % 8 == 2 ? 0.0 : 10.0) * std::pow(10.0, exponent(random) % 20);
        break;
      }
      default: {
        // The mask clears the sign bit and the lowest exponent bit. The exponent can then never be
        // all ones, which would encode infinity or NaN.
        const std::uint64_t raw = bits(random) & 0x7FEF'FFFF'FFFF'FFFFull;  // any finite positive double
        std::memcpy(&x, &raw, sizeof x);
      }
    }
    if (!std::isfinite(x)) continue;
    for (std::int32_t n : decimalCounts) {
      const DecimalParts fast = decimalParts(x, n);
      const DecimalParts slow = referenceParts(x, n);
      ASSERT_EQ(fast.integerText, slow.integerText) << x << " to " << n;
      ASSERT_EQ(fast.fractionText, slow.fractionText) << x << " to " << n;
      ++checked;
    }
  }
  // Six decimal counts for 100000 values allow 600000 checks; the bound shows that skipping
  // non-finite values did not hollow out the test.
  EXPECT_GT(checked, 500000);
}

TEST(DigitRender, Helpers) {
  EXPECT_EQ(expandExponent("1.5e+3"), "1500");
  EXPECT_EQ(expandExponent("1.23456e2"), "123.456");
  EXPECT_EQ(expandExponent("1.5e-3"), "0.0015");
  EXPECT_EQ(expandExponent("12e-2"), "0.12");
  EXPECT_EQ(expandExponent("123.45"), "123.45");
  // Text with no mantissa, no exponent digits or trailing characters comes back unchanged.
  EXPECT_EQ(expandExponent("e5"), "e5");
  EXPECT_EQ(expandExponent("1e"), "1e");
  EXPECT_EQ(expandExponent("1e5x"), "1e5x");
  EXPECT_EQ(expandExponent("1e99999999999").size(), 100001u);  // exponent capped

  EXPECT_EQ(groupDigits("1234567", '.'), "1.234.567");
  EXPECT_EQ(groupDigits("123", '.'), "123");
  EXPECT_EQ(groupDigits("1234", '.'), "1.234");

  // Trimming runs from the right while the digit is zero: # drops it, ? turns it into a space, and
  // a 0 placeholder or a nonzero digit stops it. That is why 050 under ### keeps its leading zero
  // and gives 05.
  EXPECT_EQ(trimFractionDigits("500", {'0', '#', '#'}), "5");
  EXPECT_EQ(trimFractionDigits("500", {'0', '?', '?'}), "5  ");
  EXPECT_EQ(trimFractionDigits("000", {'0', '0', '#'}), "00");
  EXPECT_EQ(trimFractionDigits("050", {'#', '#', '#'}), "05");

  EXPECT_EQ(splitIntegerDigits("1234567", {'0', '0', '0'}), (std::vector<std::string>{"12345", "6", "7"}));
  // Digits are dealt out from the right; a placeholder left without one gives a space for ? and
  // nothing for #. A lone 0 counts as no digit at all under #.
  EXPECT_EQ(splitIntegerDigits("5", {'?', '#', '0'}), (std::vector<std::string>{" ", "", "5"}));
  EXPECT_EQ(splitIntegerDigits("0", {'#', '#'}), (std::vector<std::string>{"", ""}));

  EXPECT_EQ(renderIntegerDigits("0", {'#'}, false, defaultLocale()), "");
  EXPECT_EQ(renderIntegerDigits("1234", {'#', '0'}, true, defaultLocale()), "1.234");
  EXPECT_EQ(renderIntegerDigits("7", {'?', '?', '0'}, false, defaultLocale()), "  7");

  EXPECT_EQ(dividePow10(5, 2), 0.05);
  // A value this small has few significant bits left, hence the tolerance instead of an exact
  // comparison.
  EXPECT_NEAR(dividePow10(5e-320, -320), 5.0, 1e-3);  // no overflow of 10^320
}

}  // namespace
}  // namespace brivane::model::numfmt
