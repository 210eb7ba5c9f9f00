// A small workbook to evaluate formulas against, and minimal stand-ins for the few built-ins the engine
// tests need before the function library lands (a real function, once registered, is kept).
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

inline Value sumStandIn(std::span<const Value> args, FunctionContext&) {
  double total = 0;
  for (const Value& arg : args) {
    if (arg.isRange()) {
      for (const Value& cell : arg.range().cells()) {
        if (cell.isError()) throw ErrorSignal{cell.errorCode()};
        if (cell.isNumber()) total += cell.number();
      }
    } else {
      total += toNumber(arg);
    }
  }
  return total;
}

inline Value randStandIn(std::span<const Value>, FunctionContext& context) { return context.random(); }

inline Value nowStandIn(std::span<const Value>, FunctionContext& context) {
  const core::LocalTime t = context.clock()();
  return static_cast<double>(t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
}

inline void registerIfAbsent(std::string_view name, std::int32_t minArgs, std::int32_t maxArgs,
                             FunctionHandler handler) {
  FunctionRegistry& registry = FunctionRegistry::instance();
  if (registry.find(name) == nullptr) registry.registerFunction(name, minArgs, maxArgs, handler);
}

inline void registerStandIns() {
  registerIfAbsent("SUM", 1, -1, sumStandIn);
  registerIfAbsent("RAND", 0, 0, randStandIn);
  registerIfAbsent("NOW", 0, 0, nowStandIn);
}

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
    registerStandIns();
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
