/*
 * Checks the text and colour that formatNumber, formatText and formatValue give for a value and a
 * format code in the default locale, whose texts use a decimal comma, a thousands point and
 * Spanish words. Most tests are tables of rows passed to expectCases, which formats each number
 * and compares both results. Others call the steps below that level directly: choosing a section,
 * rendering a text section, writing General in scientific form and listing its shorter forms. The
 * last test feeds in malformed and oversized codes and looks only at text length and exceptions.
 * The tests share nothing but constants, so their order does not matter.
 */
#include "model/numfmt/format_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brivane::model::numfmt {
namespace {

// Shown for NaN, infinities and results too large for a double. The escape ends at the N because
// that is not a hex digit, so the literal needs no split.
const std::string kNum = "#\xC2\xA1NUM!";
const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// An empty colour is an expectation too: the row fails if the format sets one.
struct Case {
  double x;
  const char* code;
  std::string text;
  std::optional<std::uint32_t> color;
};

// Uses EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the message
// names the value and the code.
void expectCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const FormatResult result = formatNumber(c.x, c.code, defaultLocale());
    EXPECT_EQ(result.text, c.text) << c.x << " with " << c.code;
    EXPECT_EQ(result.color, c.color) << c.x << " with " << c.code;
  }
}

// With one section a negative number gets a minus in front; a second section must bring its own
// sign, so -5 gives "(5)" with "0;(0)". A section that is present but empty hides the number,
// which is why "0;" shows nothing for -5. A value that rounds to zero loses its sign: -0.001 with
// "0" is "0".
TEST(FormatValue, SectionsBySign) {
  expectCases({
      {-5, "0", "-5", {}},
      {-5, "0;(0)", "(5)", {}},
      {-5, "0;-0", "-5", {}},
      {-0.001, "0", "0", {}},
      {0, "0;-0;\"cero\"", "cero", {}},
      {0, "0;-0", "0", {}},
      {-5, "0;", "", {}},
      {-5, "0;;", "", {}},
      {0, "0;0;", "", {}},
      {5, "0;-0;0;@", "5", {}},
      {-5, "0,00;[Rojo]-0,00", "-5,00", 0xFF0000},
      {5, "[Rojo]0", "5", 0xFF0000},
      {-5, "0;[Rojo]-0", "-5", 0xFF0000},
      {-1234.5, "#.##0,00 \"\xE2\x82\xAC\"", "-1.234,50 \xE2\x82\xAC", {}},
  });
}

// The first section whose condition holds is taken, and one without a condition is only a
// fallback. For 50 with "[>100]0;[<0]0,0;0,00" both conditions fail, so the third section gives
// "50,00". A section picked by its condition keeps the minus, even as the second one: -2 gives
// "-2,0".
TEST(FormatValue, SectionsByCondition) {
  expectCases({
      {-5, "[<0]0;0", "-5", {}},
      {50, "[>100]0;[<0]0,0;0,00", "50,00", {}},
      {150, "[>100]0;[<0]0,0;0,00", "150", {}},
      {-2, "[>100]0;[<0]0,0;0,00", "-2,0", {}},
      {5, "0;[<10][Azul]0", "5", 0x0000FF},            // a condition on the second section counts too
      {50, "[<10]0;[<20]0", "50", {}},                  // none holds and all have one: the last section
      {50, "[<10]0;[<20]0;0,0;[Verde]0,00", "50,0", {}},  // the first without a condition
      {50, "[<10]0;[<20]0;[<30]0;0,00", "50,00", {}},   // the fallback may reach the fourth section
      {5, "[=5]\"cinco\";0", "cinco", {}},
      {5, "[<>5]\"otro\";0", "5", {}},
      {5, "[>.]\"nan\";0", "5", {}},                    // an unreadable value compares as NaN
      {5, "[<>.]\"nan\";0", "nan", {}},
  });
}

// Two kinds of failure. A number that is not finite, or stops being so, gives the error text and
// loses its colour: 1e307 as a percentage becomes 1e309, beyond the range of a double. A finite
// number that cannot be shown as a date or time gives hashes and keeps the section's colour.
TEST(FormatValue, NotRepresentable) {
  expectCases({
      {1e307, "[Rojo]0%", kNum, {}},
      {kNan, "0", kNum, {}},
      {kInf, "[Azul]0", kNum, {}},
      {-kInf, "dd/mm/aaaa", kNum, {}},
      {kNan, "General", kNum, {}},
      {kNan, "", kNum, {}},
      {kNan, "@", kNum, {}},
      {1e300, "[h]:mm", "#####", {}},
      {-1, "[Rojo]dd/mm/aaaa", "#####", 0xFF0000},
      {1e300, "0,0E+0", "1,0E+300", {}},
  });
}

// A number whose whole part needs more than 11 digits goes to scientific form with six significant
// digits. The test applies after rounding: 99999999999.5 rounds up to twelve digits and so becomes
// "1E+11", while 12345678901 stays whole. At the small end 0.0001 stays plain and 0.00001 does
// not. 9.999995e-5 carries to "1E-04" when rounded and still stays scientific.
TEST(FormatValue, General) {
  expectCases({
      {123456789012, "General", "1,23457E+11", {}},
      {1.0 / 3, "General", "0,33333333333", {}},
      {2.0 / 3, "General", "0,66666666667", {}},
      {123.456, "General", "123,456", {}},
      {0.0001, "General", "0,0001", {}},
      {0.00001, "General", "1E-05", {}},
      {-0.00001, "General", "-1E-05", {}},
      {12345678901, "General", "12345678901", {}},
      {99999999999.5, "General", "1E+11", {}},
      {1e100, "General", "1E+100", {}},
      {1234.5, "General", "1234,5", {}},
      {0, "", "0", {}},
      {-0.0, "General", "0", {}},
      {5e-324, "General", "4,94066E-324", {}},
      {1.7976931348623157e308, "General", "1,79769E+308", {}},
      {9.999995e-5, "General", "1E-04", {}},
      {-7, "\"Total: \"General", "-Total: 7", {}},  // the sign goes in front of the whole text
      {-7, "General;(General)", "(7)", {}},
      {0.5, "General%", "0,5%", {}},
      {5, "[Azul]General", "5", 0x0000FF},
  });
}

// "@" shows a number as General would. A section with neither a digit place nor "@" shows only its
// literals, and no minus is added: 7 and -7 both give "-" with a quoted dash.
TEST(FormatValue, NumbersThroughTextSections) {
  expectCases({
      {7, "@", "7", {}},
      {7, "\"Total: \"@", "Total: 7", {}},
      {-7, "@", "-7", {}},
      {7, "\"-\"", "-", {}},
      {-7, "\"-\"", "-", {}},
      {7, "%", "%", {}},
      {0.5, "[Verde]@", "0,5", 0x008000},
  });
}

// One row for each main kind of code. The fraction of a serial is the time of day, so .75 is
// 18:00, and 1.5 days are 36 hours under "[h]". 0.0000001 of a day is 0.00864 seconds, hence
// ",009". Three integer places before the exponent make it a multiple of three: 12345 is 12,3E+3.
TEST(FormatValue, BriefChecks) {
  expectCases({
      {45000.75, "dd/mm/aaaa hh:mm", "15/03/2023 18:00", {}},
      {45000.75, "dddd, d \"de\" mmmm \"de\" aaaa", "mi\xC3\xA9rcoles, 15 de marzo de 2023", {}},
      {1.5, "[h]:mm", "36:00", {}},
      {0.5000001, "hh:mm:ss,000", "12:00:00,009", {}},
      {1234.5, "#.##0,00", "1.234,50", {}},
      {1.005, "0,00", "1,01", {}},
      {12345, "##0,0E+0", "12,3E+3", {}},
      {2.75, "# ?/?", "2 3/4", {}},
      {1234567, "0-00", "12345-67", {}},
  });
}

TEST(FormatValue, Text) {
  const auto text = [](std::string_view value, std::string_view code) {
    return formatText(value, code, defaultLocale());
  };
  EXPECT_EQ(text("abc", "@").text, "abc");
  EXPECT_EQ(text("abc", "\"Nombre: \"@").text, "Nombre: abc");
  const FormatResult blue = text("abc", "0;0;0;[Azul]@");
  EXPECT_EQ(blue.text, "abc");
  EXPECT_EQ(blue.color, 0x0000FFu);
  // A code made only for numbers leaves text as it is, and its colour is not used either.
  EXPECT_EQ(text("abc", "0,00").text, "abc");
  EXPECT_FALSE(text("abc", "0,00").color);
  EXPECT_EQ(text("abc", "0;@").text, "abc");
  EXPECT_FALSE(text("abc", "[Rojo]0;@").color);
  EXPECT_EQ(text("abc", "General").text, "abc");
  EXPECT_EQ(text("abc", "0;0;0;\"<\"@\">\"").text, "<abc>");
  // A fourth section without "@" replaces the text altogether.
  EXPECT_EQ(text("abc", "0;0;0;\"fijo\"").text, "fijo");
  EXPECT_EQ(text("abc", "0;0;0;0;@").text, "");  // the fourth section shows no text placeholder
  // In a text section the comma, point, slash and percent sign are plain characters.
  EXPECT_EQ(text("a,b", "@ ,./%").text, "a,b ,./%");
}

TEST(FormatValue, Values) {
  const FormatLocale& locale = defaultLocale();
  // Booleans skip the code: they give the locale's word with no colour, even under "@".
  EXPECT_EQ(formatValue(FormatInput(true), "0,00", locale).text, "VERDADERO");
  EXPECT_EQ(formatValue(FormatInput(false), "[Rojo]@", locale).text, "FALSO");
  EXPECT_FALSE(formatValue(FormatInput(true), "[Rojo]@", locale).color);
  // An empty value shows nothing, so even a section with a colour yields none.
  const FormatResult empty = formatValue(FormatInput(), "[Rojo]0", locale);
  EXPECT_EQ(empty.text, "");
  EXPECT_FALSE(empty.color);
  EXPECT_EQ(formatValue(FormatInput(2.5), "0,0", locale).text, "2,5");
  EXPECT_EQ(formatValue(FormatInput(std::string_view("x")), "\"[\"@\"]\"", locale).text, "[x]");
  const std::string owned = "owned";
  EXPECT_EQ(formatValue(owned, "@", locale).text, "owned");
  EXPECT_EQ(booleanText(true, locale), "VERDADERO");
  EXPECT_EQ(booleanText(false, locale), "FALSO");
  // A boolean inside a text section goes through the same words.
  EXPECT_EQ(renderTextSection(FormatInput(true), parseSection("\"b: \"@", locale), locale), "b: VERDADERO");
}

TEST(FormatValue, ChooseSection) {
  // Returns the sections by value, so they outlive the temporary ParsedFormat.
  const auto sections = [](const char* code) { return ParsedFormat(code, defaultLocale()).sections; };
  const auto one = sections("0");
  EXPECT_EQ(chooseSection(-1, one).index, 0u);
  // isSigned says that the minus still has to be written; it is false once a negative number has a
  // section of its own.
  EXPECT_TRUE(chooseSection(-1, one).isSigned);
  const auto three = sections("0;0;0");
  EXPECT_EQ(chooseSection(-1, three).index, 1u);
  EXPECT_FALSE(chooseSection(-1, three).isSigned);
  EXPECT_EQ(chooseSection(0, three).index, 2u);
  EXPECT_EQ(chooseSection(0, sections("0;0")).index, 0u);
  EXPECT_EQ(chooseSection(-1, sections("0;0;0;0")).index, 1u);
  // NaN differs from every number, so "<>1" holds for it.
  EXPECT_EQ(chooseSection(kNan, sections("[<>1]0;0")).index, 0u);
}

TEST(FormatValue, GeneralScientific) {
  const FormatLocale& locale = defaultLocale();
  EXPECT_EQ(generalScientific(123456789012, 11, locale), "1,23457E+11");
  // The second argument is an estimate of the decimal exponent.
  EXPECT_EQ(generalScientific(123456789012, 10, locale), "1,23457E+11");  // a low guess is corrected
  // Six digits turn 9.999995 into 10.0000, so the exponent moves from 11 to 12.
  EXPECT_EQ(generalScientific(999999500000, 11, locale), "1E+12");
  // Scaling by 1e310 in one step would overflow a double, so subnormal numbers need their own row.
  EXPECT_EQ(generalScientific(1e-310, -310, locale), "1E-310");
}

// Each shorter form rounds the number (half away from zero) to fewer decimals, then to fewer significant
// digits in scientific form; trailing zeros are dropped, and a form that rounds to 0, or repeats the one
// before, is left out.
TEST(FormatValue, GeneralShortenings) {
  using Forms = std::vector<std::string>;
  // In the 0.00999 row, four, three and two decimals all give "0,01", listed once; one decimal
  // gives 0 and is left out. Scientific form then starts at "9,99E-03", and two digits carry to
  // "1E-02".
  const struct {
    double x;
    Forms forms;
  } cases[] = {
      {98765432.1, {"98765432", "9,87654E+07", "9,8765E+07", "9,877E+07", "9,88E+07", "9,9E+07", "1E+08"}},
      {-0.000123456789,
       {"-0,00012345679", "-0,0001234568", "-0,000123457", "-0,00012346", "-0,0001235", "-0,000123", "-0,00012",
        "-0,0001", "-1,23457E-04", "-1,2346E-04", "-1,235E-04", "-1,23E-04", "-1,2E-04", "-1E-04"}},
      // Rounding carries into a new digit; the trimmed forms that repeat appear once.
      {9.99999999, {"10", "1E+01"}},
      {0.00999, {"0,01", "9,99E-03", "1E-02"}},
      // Already scientific: fewer significant digits only.
      {12345678901234, {"1,2346E+13", "1,235E+13", "1,23E+13", "1,2E+13", "1E+13"}},
      {1.5e-7, {"2E-07"}},
      {1e100, {}},
      {0, {}},
      {kNan, {}},
      {kInf, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(generalShortenings(c.x, defaultLocale()), c.forms) << c.x;
  }
}

// Crosses long, unbalanced and non-UTF-8 codes with zeros, extremes, NaN and infinities. The text
// itself is not compared, since the point is that any code yields a bounded result instead of an
// exception.
TEST(FormatValue, HostileCodesNeverFail) {
  const std::vector<std::string> codes = {
      "", std::string(10000, '0'), std::string(10000, '#') + ",", std::string(5000, '"'), "[[[[", "]]]]",
      std::string(3000, '[') + "h", "\"unbalanced", "0;0;0;0;0;0", std::string(300, ';'), "[h]", "[ssssssssss]",
      std::string(400, '0') + "E+0", "0E+" + std::string(400, '0'), "#" + std::string(500, '?') + "/" + std::string(500, '?'),
      "# ?/" + std::string(400, '9'), "0" + std::string(200, '%'), "0" + std::string(200, '.'),
      "[>1e5]0", "[Color1000000000000]0", "\xFF\xFE\xFD", "[$\xF0\x9F\x98\x80-409]0",
      std::string(300, 'E') + "+", "0,0E-0" + std::string(1000, '%'), "dddd mmmmmm yyyyyyy [hhhhhhhhhh]",
  };
  const double values[] = {0, -0.0, 1, -1, 0.5, 1e-300, -1e300, 1e300, 2958465.99, 5e-324, kNan, kInf, -kInf};
  for (const auto& code : codes) {
    for (double x : values) {
      const FormatResult result = formatNumber(x, code, defaultLocale());
      // The limit is in bytes; the message shows only the first 40 bytes of the code, as some run
      // to thousands.
      EXPECT_LE(result.text.size(), 1'000'000u) << code.substr(0, 40);
    }
    EXPECT_NO_THROW(formatText("t", code, defaultLocale()));
  }
}

}  // namespace
}  // namespace brivane::model::numfmt
