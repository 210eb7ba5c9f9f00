#include "io/csv/csv_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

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
  std::int32_t style;
};

TEST(CsvValues, InferCsvValue) {
  const Expected cases[] = {
      {"1.234", ';', CellType::Number, 1234, nullptr, 0},
      {"3,5", ';', CellType::Number, 3.5, nullptr, 0},
      {"1.234,5", ';', CellType::Number, 1234.5, nullptr, 0},
      {"-1.234.567,25", ';', CellType::Number, -1234567.25, nullptr, 0},
      {"+1.500", '\t', CellType::Number, 1500, nullptr, 0},
      {"-12,5", ';', CellType::Number, -12.5, nullptr, 0},
      {"1.2345", ';', CellType::Number, 1.2345, nullptr, 0},
      {"1234.567", ';', CellType::Number, 1234.567, nullptr, 0},
      {"1.234x", ';', CellType::Text, 0, "1.234x", 0},
      {"1.23,5", ';', CellType::Text, 0, "1.23,5", 0},
      {"1.234,", ';', CellType::Text, 0, "1.234,", 0},
      {"3,5", ',', CellType::Text, 0, "3,5", 0},
      {"1.234", ',', CellType::Number, 1.234, nullptr, 0},
      {"1e3", ';', CellType::Number, 1000, nullptr, 0},
      {"007", ';', CellType::Text, 0, "007", 0},
      {"1234567890123456", ';', CellType::Text, 0, "1234567890123456", 0},
      {"1.234.567.890.123.456", ';', CellType::Text, 0, "1.234.567.890.123.456", 0},
      {" 42 ", ';', CellType::Number, 42, nullptr, 0},
      {"true", ';', CellType::Boolean, 1, nullptr, 0},
      {"FALSE", ';', CellType::Boolean, 0, nullptr, 0},
      {"VERDADERO", ';', CellType::Boolean, 1, nullptr, 0},
      {" falso ", ',', CellType::Boolean, 0, nullptr, 0},
      {"Verdadero", '\t', CellType::Boolean, 1, nullptr, 0},
      {"VERDADEROS", ';', CellType::Text, 0, "VERDADEROS", 0},
      {"1,5E-07", ';', CellType::Number, 1.5e-7, nullptr, 0},
      {"-1,23456789012346E+17", '\t', CellType::Number, -1.23456789012346e17, nullptr, 0},
      {"0,000123456789012346", ';', CellType::Number, 0.000123456789012346, nullptr, 0},
      {"1,5E-07", ',', CellType::Text, 0, "1,5E-07", 0},
      {"1,5E", ';', CellType::Text, 0, "1,5E", 0},
      {"15/01/2024", ';', CellType::Date, k20240115, nullptr, 2},
      {"01/15/2024", ',', CellType::Date, k20240115, nullptr, 2},
      {"12/13/2024", ';', CellType::Date, k20241213, nullptr, 2},
      {"1.2.2024", ';', CellType::Date, k20240201, nullptr, 2},
      {"1-2/2024", ';', CellType::Date, k20240201, nullptr, 2},
      {"31/02/2024", ';', CellType::Text, 0, "31/02/2024", 0},
      {"15/01/1899", ';', CellType::Text, 0, "15/01/1899", 0},
      {"29/02/2023", ';', CellType::Text, 0, "29/02/2023", 0},
      {"15/01/24", ';', CellType::Text, 0, "15/01/24", 0},
      {"15-01-2024 10:30", ';', CellType::Date, k20240115 + 10.5 / 24, nullptr, 3},
      {"15.01.2024T7:05:30", ';', CellType::Date, k20240115 + (7 * 3600 + 5 * 60 + 30) / 86400.0, nullptr, 3},
      {"15/01/2024 24:00", ';', CellType::Text, 0, "15/01/2024 24:00", 0},
      {"15/01/2024 10:3", ';', CellType::Text, 0, "15/01/2024 10:3", 0},
      {"15/01/2024 10:30:5", ';', CellType::Text, 0, "15/01/2024 10:30:5", 0},
      {"2024-01-15", ';', CellType::Date, k20240115, nullptr, 2},
      {"2024-01-15T10:30:00+02:00", ';', CellType::Date, k20240115 + 8.5 / 24, nullptr, 3},
      {"  Pera ", ';', CellType::Text, 0, "Pera", 0},
      {" \t ", ';', CellType::Empty, 0, nullptr, 0},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " with '" + c.delimiter + "'");
    const auto cell = inferCsvValue(c.field, c.delimiter);
    if (c.type == CellType::Empty) {
      EXPECT_FALSE(cell.has_value());
      continue;
    }
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->type, c.type);
    EXPECT_EQ(cell->styleIndex, c.style);
    if (c.type == CellType::Text) {
      EXPECT_EQ(std::get<std::string>(cell->value), c.text);
    } else if (c.type == CellType::Boolean) {
      EXPECT_EQ(std::get<bool>(cell->value), c.number != 0);
    } else {
      EXPECT_NEAR(std::get<double>(cell->value), c.number, 1e-9);
    }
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
  EXPECT_FALSE(date->second);
  const auto withTime = parseCsvDate("15/01/2024 0:00");
  ASSERT_TRUE(withTime);
  EXPECT_TRUE(withTime->second);
  EXPECT_EQ(withTime->first, k20240115);
  EXPECT_FALSE(parseCsvDate("15/01/20245"));
  EXPECT_FALSE(parseCsvDate("115/01/2024"));
  EXPECT_FALSE(parseCsvDate("15/01/2024x"));
  EXPECT_FALSE(parseCsvDate("13/13/2024"));
  EXPECT_FALSE(parseCsvDate("0/1/2024"));
}

}  // namespace
}  // namespace brivane::io
