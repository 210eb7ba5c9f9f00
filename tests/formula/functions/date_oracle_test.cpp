// The date functions against Python's calendar: every row of tests/data/formula/date_functions.tsv
// (written by tools/date_function_oracle.py) is a formula and the result it must give.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/number_text.h"
#include "formula/functions/formula_cases.h"

namespace brivane::formula {
namespace {

class DateFunctionOracle : public testing::FormulaTable {};

TEST_F(DateFunctionOracle, AgreesWithPythonsCalendar) {
  std::ifstream file(BRIVANE_TEST_DATA_DIR "/formula/date_functions.tsv", std::ios::binary);
  ASSERT_TRUE(file);
  std::string line;
  std::size_t rows = 0;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string formula = line.substr(0, tab);
    const std::string expected = line.substr(tab + 1);
    const Value actual = evaluate(formula);
    if (expected.starts_with('#')) {
      const auto code = parseErrorCode(expected);
      ASSERT_TRUE(code.has_value()) << line;
      testing::expectValue(actual, *code, formula);
    } else {
      // The year fractions are rounded to 15 digits on both sides.
      testing::expectValue(actual, core::stringToNumber(expected), formula);
    }
    ++rows;
  }
  EXPECT_GT(rows, 1000u);
}

}  // namespace
}  // namespace brivane::formula
