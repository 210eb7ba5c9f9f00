#include "io/csv/csv_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "model/numfmt/format_value.h"

namespace brivane::io {
namespace {

using model::CellType;

// Serials from Python: (date(y, m, d) - date(1899, 12, 30)).days.
constexpr double k20240115 = 45306;
constexpr double k20241213 = 45639;
constexpr double k20240201 = 45323;

struct Expected {
  const char* field;
  char delimiter;
  CellType type;  // Empty: no cell
  double number;  // numbers, dates; 1/0 for booleans
  const char* text;
  const char* format;  // the look's number format; empty for General
};

void expectInferred(const Expected& c) {
  SCOPED_TRACE(std::string(c.field) + " with '" + c.delimiter + "'");
  const auto value = inferCsvValue(c.field, c.delimiter);
  if (c.type == CellType::Empty) {
    EXPECT_FALSE(value.has_value());
    return;
  }
  ASSERT_TRUE(value.has_value());
  const model::Cell* cell = &value->cell;
  ASSERT_EQ(cell->type, c.type);
  EXPECT_EQ(value->look.code(), c.format);
  if (c.type == CellType::Text) {
    EXPECT_EQ(std::get<std::string>(cell->value), c.text);
  } else if (c.type == CellType::Boolean) {
    EXPECT_EQ(std::get<bool>(cell->value), c.number != 0);
  } else {
    EXPECT_NEAR(std::get<double>(cell->value), c.number, 1e-11);
  }
}

TEST(CsvValues, InferCsvValue) {
  const Expected cases[] = {
      {"1.234", ';', CellType::Number, 1234, nullptr, ""},
      {"3,5", ';', CellType::Number, 3.5, nullptr, ""},
      {"1.234,5", ';', CellType::Number, 1234.5, nullptr, ""},
      {"-1.234.567,25", ';', CellType::Number, -1234567.25, nullptr, ""},
      {"+1.500", '\t', CellType::Number, 1500, nullptr, ""},
      {"-12,5", ';', CellType::Number, -12.5, nullptr, ""},
      {"1.2345", ';', CellType::Number, 1.2345, nullptr, ""},
      {"1234.567", ';', CellType::Number, 1234.567, nullptr, ""},
      {"1.234x", ';', CellType::Text, 0, "1.234x", ""},
      {"1.23,5", ';', CellType::Text, 0, "1.23,5", ""},
      {"1.234,", ';', CellType::Text, 0, "1.234,", ""},
      {"3,5", ',', CellType::Text, 0, "3,5", ""},
      {"1.234", ',', CellType::Number, 1.234, nullptr, ""},
      {"1e3", ';', CellType::Number, 1000, nullptr, ""},
      {"007", ';', CellType::Text, 0, "007", ""},
      {"1234567890123456", ';', CellType::Text, 0, "1234567890123456", ""},
      {"1.234.567.890.123.456", ';', CellType::Text, 0, "1.234.567.890.123.456", ""},
      {" 42 ", ';', CellType::Number, 42, nullptr, ""},
      {"true", ';', CellType::Boolean, 1, nullptr, ""},
      {"FALSE", ';', CellType::Boolean, 0, nullptr, ""},
      {"VERDADERO", ';', CellType::Boolean, 1, nullptr, ""},
      {" falso ", ',', CellType::Boolean, 0, nullptr, ""},
      {"Verdadero", '\t', CellType::Boolean, 1, nullptr, ""},
      {"VERDADEROS", ';', CellType::Text, 0, "VERDADEROS", ""},
      {"1,5E-07", ';', CellType::Number, 1.5e-7, nullptr, ""},
      {"-1,23456789012346E+17", '\t', CellType::Number, -1.23456789012346e17, nullptr, ""},
      {"0,000123456789012346", ';', CellType::Number, 0.000123456789012346, nullptr, ""},
      {"1,5E-07", ',', CellType::Text, 0, "1,5E-07", ""},
      {"1,5E", ';', CellType::Text, 0, "1,5E", ""},
      {"15/01/2024", ';', CellType::Date, k20240115, nullptr, "dd/mm/aaaa"},
      {"01/15/2024", ',', CellType::Date, k20240115, nullptr, "dd/mm/aaaa"},
      {"12/13/2024", ';', CellType::Date, k20241213, nullptr, "dd/mm/aaaa"},
      {"1.2.2024", ';', CellType::Date, k20240201, nullptr, "dd/mm/aaaa"},
      {"1-2/2024", ';', CellType::Date, k20240201, nullptr, "dd/mm/aaaa"},
      {"31/02/2024", ';', CellType::Text, 0, "31/02/2024", ""},
      {"15/01/1899", ';', CellType::Text, 0, "15/01/1899", ""},
      {"29/02/2023", ';', CellType::Text, 0, "29/02/2023", ""},
      {"15/01/24", ';', CellType::Text, 0, "15/01/24", ""},
      {"15-01-2024 10:30", ';', CellType::Date, k20240115 + 10.5 / 24, nullptr, "dd/mm/aaaa hh:mm"},
      {"15.01.2024T7:05:30", ';', CellType::Date, k20240115 + (7 * 3600 + 5 * 60 + 30) / 86400.0, nullptr,
       "dd/mm/aaaa hh:mm:ss"},
      {"15/01/2024 24:00", ';', CellType::Text, 0, "15/01/2024 24:00", ""},
      {"15/01/2024 10:3", ';', CellType::Text, 0, "15/01/2024 10:3", ""},
      {"15/01/2024 10:30:5", ';', CellType::Text, 0, "15/01/2024 10:30:5", ""},
      {"2024-01-15", ';', CellType::Date, k20240115, nullptr, "dd/mm/aaaa"},
      {"2024-01-15T10:30:00+02:00", ';', CellType::Date, k20240115 + 8.5 / 24, nullptr, "dd/mm/aaaa hh:mm:ss"},
      // Seconds and their fraction are kept and shown. Python: (datetime(2024, 1, 15, 10, 30, 45, 250000) -
      // datetime(1899, 12, 30)) / timedelta(days=1).
      {"15/01/2024 10:30:45", ';', CellType::Date, 45306.43802083333, nullptr, "dd/mm/aaaa hh:mm:ss"},
      {"15/01/2024 10:30:45,25", ';', CellType::Date, 45306.43802372685, nullptr, "dd/mm/aaaa hh:mm:ss,00"},
      {"15/01/2024 10:30:45.250", '\t', CellType::Date, 45306.43802372685, nullptr, "dd/mm/aaaa hh:mm:ss,000"},
      {"15/01/2024 10:30:45,", ';', CellType::Text, 0, "15/01/2024 10:30:45,", ""},
      // Times, and durations of 24 hours or more. Python: timedelta(hours=13, minutes=45) / timedelta(days=1).
      {"13:45:00", ';', CellType::Date, 0.5729166666666666, nullptr, "hh:mm:ss"},
      {"7:05", ';', CellType::Date, 0.2951388888888889, nullptr, "hh:mm"},
      {"23:59:59,5", ';', CellType::Date, 0.999994212962963, nullptr, "hh:mm:ss,0"},
      {"36:15:00", '\t', CellType::Date, 1.5104166666666667, nullptr, "[h]:mm:ss"},
      {"100:00", ';', CellType::Date, 4.166666666666667, nullptr, "[h]:mm"},
      {"13:60", ';', CellType::Text, 0, "13:60", ""},
      {"13:5", ';', CellType::Text, 0, "13:5", ""},
      {"13:45:00:00", ';', CellType::Text, 0, "13:45:00:00", ""},
      {"1:2:3", ';', CellType::Text, 0, "1:2:3", ""},
      {"-2:00", ';', CellType::Text, 0, "-2:00", ""},
      {"1234567:00", ';', CellType::Text, 0, "1234567:00", ""},
      // Percentages and negatives in brackets, as the writer writes them.
      {"25%", ';', CellType::Number, 0.25, nullptr, "0%"},
      {"-12,5%", ';', CellType::Number, -0.125, nullptr, "0,0%"},
      {"1.234,50%", ';', CellType::Number, 12.345, nullptr, "#.##0,00%"},
      {"12.5%", ',', CellType::Number, 0.125, nullptr, "0,0%"},
      {"(3)", ';', CellType::Number, -3, nullptr, "0;(0)"},
      {"(1.234,50)", ';', CellType::Number, -1234.5, nullptr, "#.##0,00;(#.##0,00)"},
      {"(0,5)", '\t', CellType::Number, -0.5, nullptr, "0,0;(0,0)"},
      {"%", ';', CellType::Text, 0, "%", ""},
      {"25 %", ';', CellType::Text, 0, "25 %", ""},
      {"1e3%", ';', CellType::Text, 0, "1e3%", ""},
      {"(see note)", ';', CellType::Text, 0, "(see note)", ""},
      {"(-3)", ';', CellType::Text, 0, "(-3)", ""},
      {"(3", ';', CellType::Text, 0, "(3", ""},
      {"()", ';', CellType::Text, 0, "()", ""},
      {"(3,5)", ',', CellType::Text, 0, "(3,5)", ""},
      // Amounts of money, the symbol before or after, as currency formats write them.
      {"$ 45,00", ';', CellType::Number, 45, nullptr, "$ #.##0,00"},
      {"-$ 1.234,50", ';', CellType::Number, -1234.5, nullptr, "$ #.##0,00"},
      {"$1.234", ';', CellType::Number, 1234, nullptr, "$#.##0"},
      {"1.234,50 \xE2\x82\xAC", ';', CellType::Number, 1234.5, nullptr, "#.##0,00 \"\xE2\x82\xAC\""},
      {"-0,5\xE2\x82\xAC", '\t', CellType::Number, -0.5, nullptr, "#.##0,0\"\xE2\x82\xAC\""},
      {"\xC2\xA3 7", ';', CellType::Number, 7, nullptr, "\"\xC2\xA3\" #.##0"},
      {"$ 1234.50", ',', CellType::Number, 1234.5, nullptr, "$ #.##0,00"},
      {"$", ';', CellType::Text, 0, "$", ""},
      {"$ -45", ';', CellType::Text, 0, "$ -45", ""},
      {"$  45", ';', CellType::Text, 0, "$  45", ""},
      {"45 $ 3", ';', CellType::Text, 0, "45 $ 3", ""},
      {"US$ 5", ';', CellType::Text, 0, "US$ 5", ""},
      {"  Pera ", ';', CellType::Text, 0, "Pera", ""},
      {" \t ", ';', CellType::Empty, 0, nullptr, ""},
  };
  for (const Expected& c : cases) expectInferred(c);
}

// A slash form is a fraction only as a "# ?/?" or "# ??/??" look writes one: an optional sign and whole
// part, a numerator below its denominator of one or two digits, in lowest terms, without leading zeros.
// Every other form (days and months, months and years, expiry dates, scores, unreduced fractions) stays
// its text. Values from Python's fractions.Fraction.
TEST(CsvValues, SlashFormsReadAsFractionsOnlyAsAFractionLookWritesThem) {
  const Expected cases[] = {
      {"3/4", ';', CellType::Number, 0.75, nullptr, "# ?/?"},
      {"1/2", ',', CellType::Number, 0.5, nullptr, "# ?/?"},
      {"7/9", '\t', CellType::Number, 0.7777777777777778, nullptr, "# ?/?"},
      {"12/25", ';', CellType::Number, 0.48, nullptr, "# ?\?/?\?"},
      {"1/99", ';', CellType::Number, 0.010101010101010102, nullptr, "# ?\?/?\?"},
      {"1 5/16", ';', CellType::Number, 1.3125, nullptr, "# ?\?/?\?"},
      {"2 1/3", ',', CellType::Number, 2.3333333333333335, nullptr, "# ?/?"},
      {"99 98/99", ';', CellType::Number, 99.98989898989899, nullptr, "# ?\?/?\?"},
      {"999999999 98/99", ';', CellType::Number, 999999999.989899, nullptr, "# ?\?/?\?"},
      {"-123456789 1/3", ';', CellType::Number, -123456789.33333333, nullptr, "# ?/?"},
      {"-1 1/2", '\t', CellType::Number, -1.5, nullptr, "# ?/?"},
      {"-10 11/12", ';', CellType::Number, -10.916666666666666, nullptr, "# ?\?/?\?"},
      // "# ?/?" writes -0,75 as "- 3/4"; "-3/4" is how "?/?" writes it.
      {"- 3/4", ';', CellType::Number, -0.75, nullptr, "# ?/?"},
      {"-3/4", ';', CellType::Number, -0.75, nullptr, "?/?"},
      {"-12/25", ';', CellType::Number, -0.48, nullptr, "?\?/?\?"},
      // Days and months, months and years, expiry dates.
      {"10/12", ';', CellType::Text, 0, "10/12", ""},
      {"15/12", ';', CellType::Text, 0, "15/12", ""},
      {"15/01", ';', CellType::Text, 0, "15/01", ""},
      {"01/02", ';', CellType::Text, 0, "01/02", ""},
      {"06/26", ';', CellType::Text, 0, "06/26", ""},
      {"12/30", ';', CellType::Text, 0, "12/30", ""},
      {"3/2025", ';', CellType::Text, 0, "3/2025", ""},
      {"1/2025", ',', CellType::Text, 0, "1/2025", ""},
      {"11/2024", ';', CellType::Text, 0, "11/2024", ""},
      // Scores and spans, unreduced and improper fractions.
      {"6/8", ';', CellType::Text, 0, "6/8", ""},
      {"4/10", ';', CellType::Text, 0, "4/10", ""},
      {"2/4", ';', CellType::Text, 0, "2/4", ""},
      {"10/10", ';', CellType::Text, 0, "10/10", ""},
      {"24/7", ';', CellType::Text, 0, "24/7", ""},
      {"5/4", ';', CellType::Text, 0, "5/4", ""},
      {"-5/4", ';', CellType::Text, 0, "-5/4", ""},
      {"1 2/4", ';', CellType::Text, 0, "1 2/4", ""},
      {"2 2/4", ';', CellType::Text, 0, "2 2/4", ""},
      {"-1 6/8", ';', CellType::Text, 0, "-1 6/8", ""},
      {"-2/4", ';', CellType::Text, 0, "-2/4", ""},
      // Forms no fraction look writes: leading zeros, a zero whole part or numerator, a denominator of
      // three digits, a plus sign, blanks other than one after the whole part.
      {"1 05/16", ';', CellType::Text, 0, "1 05/16", ""},
      {"01 1/2", ';', CellType::Text, 0, "01 1/2", ""},
      {"0 1/2", ';', CellType::Text, 0, "0 1/2", ""},
      {"-0 1/2", ';', CellType::Text, 0, "-0 1/2", ""},
      {"0/4", ';', CellType::Text, 0, "0/4", ""},
      {"3/0", ';', CellType::Text, 0, "3/0", ""},
      {"1/100", ';', CellType::Text, 0, "1/100", ""},
      {"+3/4", ';', CellType::Text, 0, "+3/4", ""},
      {"1  1/2", ';', CellType::Text, 0, "1  1/2", ""},
      {"-  3/4", ';', CellType::Text, 0, "-  3/4", ""},
      {"- 1 1/2", ';', CellType::Text, 0, "- 1 1/2", ""},
      {"1 2/3/4", ';', CellType::Text, 0, "1 2/3/4", ""},
      {"1/", ';', CellType::Text, 0, "1/", ""},
      {"1 /2", ';', CellType::Text, 0, "1 /2", ""},
      {"1/ 2", ';', CellType::Text, 0, "1/ 2", ""},
      {"1234567890 1/2", ';', CellType::Text, 0, "1234567890 1/2", ""},  // whole parts of up to 9 digits
  };
  for (const Expected& c : cases) {
    expectInferred(c);
    // A fraction's look writes it as it came (the CSV writer leaves out the blanks around a number).
    const auto value = inferCsvValue(c.field, c.delimiter);
    if (c.type != CellType::Number || !value) continue;
    const std::string written =
        model::numfmt::formatNumber(std::get<double>(value->cell.value), value->look.code(),
                                    model::numfmt::defaultLocale())
            .text;
    EXPECT_EQ(trimWhitespace(written), c.field);
  }
}

// A number keeps 15 significant digits: a field of more, in any form the typing otherwise reads as a
// number (a decimal comma or point, thousands, an exponent, a percentage, brackets, an amount), stays
// the text it was, whatever the file's convention. Leading zeros are not significant; trailing ones are,
// since a number would drop them. Digit counts from Python: len(digits.lstrip('0')). The one exception is
// the text the writer writes for the few numbers whose 15 digits would round past the largest double.
TEST(CsvValues, MoreThanFifteenSignificantDigitsStayText) {
  const struct {
    const char* field;
    char delimiter;
  } longFields[] = {
      {"3,141592653589793", ';'},          {"12345678901234,56", ';'},        {"0,30000000000000004", ';'},
      {"-0,30000000000000004", '\t'},      {"12.345.678.901.234,56", ';'},    {"1,2345678901234567E+05", ';'},
      {"0,0000000000000000012345678901234567", ';'},                          {"1,500000000000000000", ';'},
      {"12,34567890123456%", ';'},         {"(12.345.678.901.234,56)", ';'},  {"$ 12.345.678.901.234,56", ';'},
      {"12.345.678.901.234,56 \xE2\x82\xAC", '\t'},                          {"1234567890123456", '\t'},
      {"3.141592653589793", ';'},          {"3.141592653589793", ','},        {"0.30000000000000004", ','},
      {"12345678901234.56", ','},          {"1.2345678901234567E+05", ','},   {"1.500000000000000000", ','},
      {"12.34567890123456%", ','},         {"(12345678901234.56)", ','},      {"$ 12345678901234.56", ','},
      {"0.30000000000000004", '\t'},
      // Beside the largest double only its shortest digits are a number (below): not 17 other digits
      // that read as it, nor the same digits in another form, nor 16 digits whose 15 would do.
      {"1,7976931348623158E+308", ';'},    {"17976931348623157E+292", ';'},   {"1,797693134862315E+308", ';'},
  };
  for (const auto& c : longFields) expectInferred({c.field, c.delimiter, CellType::Text, 0, c.field, ""});

  // Up to 15 they are numbers; values from Python's float() of the text with a decimal point.
  const struct {
    const char* field;
    char delimiter;
    double number;
  } numbers[] = {
      {"3,14159265358979", ';', 3.14159265358979},
      {"1.234.567.890.123,45", ';', 1234567890123.45},
      {"12345678901234,5", '\t', 12345678901234.5},
      {"0,000000000000000001", ';', 1e-18},
      {"-0,300000000000004", ';', -0.300000000000004},
      {"3.14159265358979", ',', 3.14159265358979},
      {"0.000000000000000001", ',', 1e-18},
      {"1,23456789012345E-300", ';', 1.23456789012345e-300},
      // The writer's text of a number whose 15 digits would round past the largest double.
      {"1,7976931348623157E+308", ';', 1.7976931348623157e308},
      {"-1,7976931348623151E+308", '\t', -1.7976931348623151e308},
      {"1.7976931348623155e+308", ',', 1.7976931348623155e308},
  };
  for (const auto& c : numbers) {
    const auto value = inferCsvValue(c.field, c.delimiter);
    ASSERT_TRUE(value.has_value()) << c.field;
    EXPECT_EQ(value->cell.value, model::CellValue(c.number)) << c.field << " with '" << c.delimiter << "'";
  }
}

TEST(CsvValues, NormalizeEuropeanNumber) {
  EXPECT_EQ(normalizeEuropeanNumber("1.500"), "1500");
  EXPECT_EQ(normalizeEuropeanNumber("1.234,5"), "1234.5");
  EXPECT_EQ(normalizeEuropeanNumber("-12,5"), "-12.5");
  EXPECT_EQ(normalizeEuropeanNumber("12345,5"), "12345.5");
  EXPECT_EQ(normalizeEuropeanNumber("1234.500"), std::nullopt);  // a group needs 1 to 3 digits before it
  EXPECT_EQ(normalizeEuropeanNumber("1.5"), std::nullopt);
  EXPECT_EQ(normalizeEuropeanNumber(",5"), std::nullopt);
  EXPECT_EQ(normalizeEuropeanNumber("12"), std::nullopt);
  EXPECT_EQ(normalizeEuropeanNumber("1,2,3"), std::nullopt);
  EXPECT_EQ(normalizeEuropeanNumber("-1,5E-07"), "-1.5E-07");
  EXPECT_EQ(normalizeEuropeanNumber("1,5e3"), "1.5e3");
  EXPECT_EQ(normalizeEuropeanNumber("1,5E+"), std::nullopt);
  EXPECT_EQ(normalizeEuropeanNumber("1.234,5E3"), std::nullopt);  // thousands take no exponent
}

TEST(CsvValues, ParseCsvDateFlagsTime) {
  const auto date = parseCsvDate("15/01/2024");
  ASSERT_TRUE(date);
  EXPECT_FALSE(date->hasTime);
  const auto withTime = parseCsvDate("15/01/2024 0:00");
  ASSERT_TRUE(withTime);
  EXPECT_TRUE(withTime->hasTime);
  EXPECT_FALSE(withTime->hasSeconds);
  EXPECT_EQ(withTime->serial, k20240115);
  EXPECT_FALSE(parseCsvDate("15/01/20245"));
  EXPECT_FALSE(parseCsvDate("115/01/2024"));
  EXPECT_FALSE(parseCsvDate("15/01/2024x"));
  EXPECT_FALSE(parseCsvDate("13/13/2024"));
  EXPECT_FALSE(parseCsvDate("0/1/2024"));
}

}  // namespace
}  // namespace brivane::io
