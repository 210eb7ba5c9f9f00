// Rectangles keep their full size however little of them a sheet holds: aggregates over huge sparse
// rectangles, whole columns and rows and the lookups over them answer as LibreOffice does
// (tools/range_extent_oracle.py), whether a formula is evaluated alone or in a recalculation that
// shares its ranges; and where a function needs a huge block laid out, it answers an error, never 0.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "eval_fixture.h"
#include "formula/engine.h"
#include "formula/oracle_table.h"
#include "model/a1.h"

namespace brivane::formula {
namespace {

class RangeExtent : public ::testing::Test {
 protected:
  RangeExtent() : workbook("Libro") {
    calc = workbook.addSheet("Calculo").value();
    for (const char* name : {"Uno", "Dos", "Tres"}) (void)workbook.addSheet(name);
  }

  void put(std::string_view where, model::Cell cell) {
    const auto ref = core::parseSheetReference(where);
    ASSERT_TRUE(ref.ok() && ref.value().sheet) << where;
    const core::Range& at = ref.value().range;
    workbook.findSheetByName(*ref.value().sheet)->setCell(at.r1, at.c1, std::move(cell));
  }

  // The formula evaluated alone, on a cell of Calculo, with no ranges shared.
  Value evalAlone(std::string_view formula, std::int32_t row) {
    WorkbookContext context(workbook, calc, row, 1);
    return evaluateToScalar(testing::parseOrFail(formula), context);
  }

  model::Workbook workbook;
  model::Sheet* calc = nullptr;
};

// A stored result against the oracle's "number|text|boolean|error" and text.
::testing::AssertionResult storedAs(const model::Cell* cell, const std::string& kind, const std::string& expected) {
  if (cell == nullptr) return ::testing::AssertionFailure() << "no cell";
  if (kind == "error") {
    const auto* text = std::get_if<std::string>(&cell->value);
    if (cell->type == model::CellType::Error && text != nullptr && parseErrorCode(*text) == parseErrorCode(expected)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not the error " << expected;
  }
  if (kind == "number") {
    const auto* number = std::get_if<double>(&cell->value);
    if (number != nullptr && *number == std::stod(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not the number " << expected
                                         << (number != nullptr ? " but " + std::to_string(*number) : "");
  }
  if (kind == "boolean") {
    const auto* flag = std::get_if<bool>(&cell->value);
    if (flag != nullptr && *flag == (expected == "TRUE")) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not the boolean " << expected;
  }
  const auto* text = std::get_if<std::string>(&cell->value);
  if (cell->type != model::CellType::Error && text != nullptr && *text == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not the text " << expected;
}

Value expectedValue(const std::string& kind, const std::string& text) {
  if (kind == "number") return std::stod(text);
  if (kind == "boolean") return text == "TRUE";
  if (kind == "error") return *parseErrorCode(text);
  return Value(text);
}

TEST_F(RangeExtent, AgreesWithLibreOfficeAloneAndInARecalculation) {
  std::vector<testing::OracleRow> cases;
  for (const testing::OracleRow& f : testing::readOracleTable("formula/range_extent_oracle.tsv")) {
    ASSERT_EQ(f.size(), 4u) << f[0];
    if (f[0] == "cell") {
      put(f[1], f[2] == "number" ? model::Cell::number(std::stod(f[3])) : model::Cell::text(f[3]));
    } else {
      cases.push_back(f);
    }
  }
  ASSERT_FALSE(cases.empty());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto row = static_cast<std::int32_t>(i + 1);
    const Value alone = evalAlone(cases[i][1], row);
    // A blank result is what a cell shows as 0.
    EXPECT_EQ(alone.isBlank() ? Value(0.0) : alone, expectedValue(cases[i][2], cases[i][3])) << cases[i][1];
    calc->setCell(row, 1, model::Cell{model::CellType::Number, {}, cases[i][1], 0});
  }
  // The recalculation summarises single written ranges (SUMA, CONTAR, ...) and shares what it read.
  Engine(workbook).recalculateAll();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(storedAs(calc->findCell(static_cast<std::int32_t>(i + 1), 1), cases[i][2], cases[i][3])) << cases[i][1];
  }
}

TEST_F(RangeExtent, WholeColumnsAndRowsDoNotDependOnWhereElseTheSheetHoldsData) {
  for (std::int32_t row = 1; row <= 3; ++row) put("Dos!A" + std::to_string(row), model::Cell::number(row));
  struct Case {
    const char* formula;
    double expected;
  };
  const Case cases[] = {
      {"=FILAS(Dos!A:A)", 1048576},          {"=COLUMNAS(Dos!1:1)", 16384},
      {"=CONTAR.BLANCO(Dos!A:A)", 1048573},  {"=INDICE(Dos!A:A;10)", 0},
      {"=FILAS(Dos!C:C)", 1048576},          {"=COLUMNAS(Dos!A:D)", 4},
      {"=CONTAR.SI(Dos!A:A;\"\")", 1048573},   {"=COINCIDIR(3;Dos!A:A;0)", 3},
  };
  // The same answers on the bare sheet, with data far below and to the right, and with the far corner
  // filled.
  for (const char* far : {"", "Dos!Z900000", "Dos!XFD1048576"}) {
    if (*far != '\0') put(far, model::Cell::number(1));
    for (const Case& c : cases) {
      const Value got = evalAlone(c.formula, 1);
      EXPECT_EQ(got.isBlank() ? Value(0.0) : got, Value(c.expected)) << c.formula << " with " << far;
    }
  }
}

TEST_F(RangeExtent, ABlockTooLargeToLayOutIsAnErrorNeverZero) {
  // Far corners of the sheet: every rectangle reaching them would lay out billions of positions.
  put("Tres!A1", model::Cell::number(1));
  put("Tres!XFD1048576", model::Cell::number(2));
  const char* formulas[] = {
      "=FILAS(TRANSPONER(Tres!A:XFD))",         // a matrix result
      "=BUSCARV(1;Tres!A:XFD;2;FALSO)",        // a column searched inside a laid-out table
      "=UNIRCADENAS(\",\";FALSO;Tres!A:XFD)",  // every position joined, blanks included
  };
  for (const char* formula : formulas) EXPECT_EQ(evalAlone(formula, 1), Value(ErrorCode::Value)) << formula;
  // Aggregates walk the two stored cells instead.
  EXPECT_EQ(evalAlone("=SUMA(Tres!A:XFD)", 1), Value(3.0));
  EXPECT_EQ(evalAlone("=CONTAR.BLANCO(Tres!A1:XFD1048576)", 1), Value(17179869182.0));  // 2^34 - 2
}

}  // namespace
}  // namespace brivane::formula
