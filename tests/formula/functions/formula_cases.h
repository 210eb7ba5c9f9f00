// Tables of formula cases for the function tests: a Spanish formula and the Value it must give, exactly
// or within a tolerance, evaluated on the two-sheet workbook of EvalFixture with a fixed clock, never
// the machine's.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "formula/eval_fixture.h"
#include "formula/functions/args.h"

namespace brivane::formula::testing {

struct FormulaCase {
  const char* formula;
  Value expected;
  double tolerance = 0;  // absolute; 0 asks for the exact Value
};

inline std::string describe(const Value& value) {
  switch (value.kind()) {
    case ValueKind::Blank: return "(blank)";
    case ValueKind::Missing: return "(missing)";
    case ValueKind::Number: {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.17g", value.number());
      return buffer;
    }
    case ValueKind::Text: return "\"" + std::string(value.text()) + "\"";
    case ValueKind::Boolean: return value.boolean() ? "TRUE" : "FALSE";
    case ValueKind::Error: return std::string(errorText(value.errorCode()));
    case ValueKind::Range: {
      std::string text = "{";
      const Range& range = value.range();
      for (std::uint64_t r = 0; r < range.rows(); ++r) {
        for (std::uint64_t c = 0; c < range.cols(); ++c) {
          if (c > 0) text += ";";
          text += describe(range.at(r, c));
        }
        if (r + 1 < range.rows()) text += "\\";
      }
      return text + "}";
    }
  }
  return "?";
}

// Numbers compare exactly unless an absolute tolerance is given; an exact zero must not be negative.
inline ::testing::AssertionResult matches(std::string_view formula, const Value& actual, const Value& expected,
                                          double tolerance = 0) {
  bool ok = false;
  if (tolerance > 0 && expected.isNumber() && actual.isNumber()) {
    ok = std::fabs(actual.number() - expected.number()) <= tolerance;
  } else {
    ok = actual == expected && !(expected.isNumber() && expected.number() == 0 && std::signbit(actual.number()));
  }
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << formula << " gave " << describe(actual) << ", expected "
                                       << describe(expected);
}

inline ::testing::AssertionResult matches(const FormulaCase& c, const Value& actual) {
  return matches(c.formula, actual, c.expected, c.tolerance);
}

inline void expectValue(const Value& actual, const Value& expected, std::string_view formula) {
  EXPECT_TRUE(matches(formula, actual, expected));
}

// A column of computed cells, for comparing array results.
inline Value columnOf(std::vector<Value> cells) {
  const auto rows = cells.size();
  return makeRange(rows, 1, std::move(cells));
}

// 2024-06-15 10:30:00, a Saturday.
inline core::LocalTime fixedClockTime() { return core::LocalTime{2024, 6, 15, 6, 10, 30, 0}; }

// A table of cases against an EvalFixture (or a subclass): one failure message per wrong case.
class FormulaTable : public EvalFixture {
 protected:
  // The formula evaluated on Hoja1!Z100 with the fixed clock.
  Value evaluate(std::string_view formula) {
    WorkbookContext context(workbook, sheet1, 100, 26);
    context.setClock([] { return fixedClockTime(); });
    return evaluateToScalar(parseOrFail(formula), context);
  }

  void check(std::span<const FormulaCase> cases) {
    for (const FormulaCase& c : cases) EXPECT_TRUE(matches(c, evaluate(c.formula)));
  }
  void setNumber(std::int32_t row, std::int32_t col, double x) { set(sheet1, row, col, model::Cell::number(x)); }
  void setText(std::int32_t row, std::int32_t col, std::string text) {
    set(sheet1, row, col, model::Cell::text(std::move(text)));
  }
  void setBoolean(std::int32_t row, std::int32_t col, bool flag) { set(sheet1, row, col, model::Cell::boolean(flag)); }
  void setError(std::int32_t row, std::int32_t col, std::string literal) {
    set(sheet1, row, col, model::Cell{model::CellType::Error, std::move(literal), {}, 0});
  }
  // A formula cell as a recalculation leaves it: the formula text and its last result.
  void setFormula(std::int32_t row, std::int32_t col, std::string formula, double result) {
    model::Cell cell = model::Cell::number(result);
    cell.formula = std::move(formula);
    set(sheet1, row, col, std::move(cell));
  }
};

}  // namespace brivane::formula::testing
