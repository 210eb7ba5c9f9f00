// A small workbook to evaluate formulas against; calls reach the registry's built-in library.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "formula/context.h"
#include "formula/evaluator.h"
#include "formula/functions/args.h"
#include "formula/parser.h"
#include "formula/registry.h"
#include "model/json_fixture.h"
#include "model/workbook.h"

namespace brivane::formula::testing {

inline Node parseOrFail(std::string_view formula) {
  std::string_view body = formula;
  if (!body.empty() && body.front() == '=') body.remove_prefix(1);
  ParseResult parsed = parseFormula(body, FormulaLocale::Spanish);
  if (parsed.index() != 0) {
    ADD_FAILURE() << formula << ": " << std::get<1>(parsed);
    return Node();
  }
  return std::move(std::get<0>(parsed));
}

// A workbook with the sheets Hoja1 (s1) and Hoja2 (s2).
class EvalFixture : public ::testing::Test {
 protected:
  EvalFixture() : workbook("Libro") {
    sheet1 = workbook.addSheet("Hoja1").value();
    sheet2 = workbook.addSheet("Hoja2").value();
  }

  void set(model::Sheet* sheet, std::int32_t row, std::int32_t col, model::Cell cell) {
    sheet->setCell(row, col, std::move(cell));
  }

  // The formula evaluated on Hoja1!Z100 (a cell no test fills).
  Value eval(std::string_view formula) {
    WorkbookContext context(workbook, sheet1, 100, 26);
    return evaluateToScalar(parseOrFail(formula), context);
  }

  model::Workbook workbook;
  model::Sheet* sheet1 = nullptr;
  model::Sheet* sheet2 = nullptr;
};

}  // namespace brivane::formula::testing
