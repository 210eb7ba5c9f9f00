// Tables of (Spanish formula, expected value) evaluated on the two-sheet test workbook, with helpers to
// fill cells. Numbers compare exactly, a zero's sign included, unless a tolerance is given.
#pragma once

#include <cmath>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "formula/eval_fixture.h"

namespace brivane::formula::testing {

struct FormulaCase {
  std::string_view formula;
  Value expected;
};

struct ApproxCase {
  std::string_view formula;
  double expected;
  double tolerance = 1e-12;
};

inline std::string describe(const Value& value) {
  std::ostringstream out;
  switch (value.kind()) {
    case ValueKind::Blank: return "blank";
    case ValueKind::Missing: return "missing";
    case ValueKind::Number: out.precision(17); out << (std::signbit(value.number()) ? "number " : "number +") << value.number(); return out.str();
    case ValueKind::Text: return "text \"" + std::string(value.text()) + "\"";
    case ValueKind::Boolean: return value.boolean() ? "TRUE" : "FALSE";
    case ValueKind::Error: return "error " + std::string(errorText(value.errorCode()));
    case ValueKind::Range: return "range";
  }
  return "?";
}

inline bool sameValue(const Value& a, const Value& b) {
  if (!(a == b)) return false;
  return !a.isNumber() || std::signbit(a.number()) == std::signbit(b.number());
}

class FunctionFixture : public EvalFixture {
 protected:
  void expectCases(std::span<const FormulaCase> cases) {
    for (const FormulaCase& c : cases) {
      const Value got = eval(c.formula);
      EXPECT_TRUE(sameValue(got, c.expected))
          << c.formula << " gave " << describe(got) << ", expected " << describe(c.expected);
    }
  }

  void expectApprox(std::span<const ApproxCase> cases) {
    for (const ApproxCase& c : cases) {
      const Value got = eval(c.formula);
      ASSERT_TRUE(got.isNumber()) << c.formula << " gave " << describe(got);
      EXPECT_NEAR(got.number(), c.expected, c.tolerance) << c.formula;
    }
  }

  // Cells of Hoja1 by A1 position (row, column).
  void number(std::int32_t row, std::int32_t col, double x) { set(sheet1, row, col, model::Cell::number(x)); }
  void text(std::int32_t row, std::int32_t col, std::string t) { set(sheet1, row, col, model::Cell::text(std::move(t))); }
  void boolean(std::int32_t row, std::int32_t col, bool b) { set(sheet1, row, col, model::Cell::boolean(b)); }
  void error(std::int32_t row, std::int32_t col, std::string literal) {
    set(sheet1, row, col, model::Cell{model::CellType::Error, model::CellValue(std::in_place_index<3>, std::move(literal)), {}, 0});
  }
  // A formula cell as the engine leaves it: the formula text and its last result.
  void formula(std::int32_t row, std::int32_t col, std::string text, double result) {
    model::Cell cell = model::Cell::number(result);
    cell.formula = std::move(text);
    set(sheet1, row, col, std::move(cell));
  }
};

}  // namespace brivane::formula::testing
