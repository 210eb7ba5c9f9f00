// Tables of formula cases for the built-in function families: a Spanish formula and the Value it must
// give, evaluated on the two-sheet test workbook with a fixed clock, never the machine's.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string_view>

#include "formula/eval_fixture.h"

namespace brivane::formula::testing {

struct FunctionCase {
  const char* formula;
  Value expected;
};

// Numbers compare exactly unless a relative tolerance is given; a zero must not be negative.
inline void expectValue(const Value& actual, const Value& expected, std::string_view formula, double tolerance = 0) {
  ASSERT_EQ(actual.kind(), expected.kind()) << formula;
  if (expected.isText()) {
    EXPECT_EQ(actual.text(), expected.text()) << formula;
    return;
  }
  if (!expected.isNumber()) {
    EXPECT_EQ(actual, expected) << formula;
    return;
  }
  if (tolerance > 0) {
    EXPECT_NEAR(actual.number(), expected.number(), tolerance * std::fabs(expected.number())) << formula;
  } else {
    EXPECT_EQ(actual.number(), expected.number()) << formula;
  }
  if (expected.number() == 0) {
    EXPECT_FALSE(std::signbit(actual.number())) << formula << ": negative zero";
  }
}

// 2024-06-15 10:30:00, a Saturday.
inline core::LocalTime fixedClockTime() { return core::LocalTime{2024, 6, 15, 6, 10, 30, 0}; }

class FunctionFixture : public EvalFixture {
 protected:
  // The formula evaluated on Hoja1!Z100 with the fixed clock.
  Value evaluate(std::string_view formula) {
    WorkbookContext context(workbook, sheet1, 100, 26);
    context.setClock([] { return fixedClockTime(); });
    return evaluateToScalar(parseOrFail(formula), context);
  }

  void check(std::span<const FunctionCase> cases, double tolerance = 0) {
    for (const FunctionCase& c : cases) expectValue(evaluate(c.formula), c.expected, c.formula, tolerance);
  }

  void setText(std::int32_t row, std::int32_t col, std::string text) {
    set(sheet1, row, col, model::Cell::text(std::move(text)));
  }
  void setNumber(std::int32_t row, std::int32_t col, double x) { set(sheet1, row, col, model::Cell::number(x)); }
  void setBoolean(std::int32_t row, std::int32_t col, bool b) { set(sheet1, row, col, model::Cell::boolean(b)); }
  void setError(std::int32_t row, std::int32_t col, std::string literal) {
    set(sheet1, row, col, model::Cell{model::CellType::Error, std::move(literal), {}, 0});
  }
};

}  // namespace brivane::formula::testing
