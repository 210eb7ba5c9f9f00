// Formulas from files evaluated over a small two-sheet workbook with defined names, a formula cell and
// one cell of each kind: whatever the formula, evaluation answers a Value (errors included) and no
// exception gets past it. libFuzzer's timeout and memory limit catch a formula that hangs or blows up.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "formula/context.h"
#include "formula/evaluator.h"
#include "formula/parser.h"
#include "fuzz_require.h"
#include "model/workbook.h"

using namespace brivane;
using brivane::fuzz::require;

namespace {

struct Book {
  model::Workbook workbook{"Libro"};
  model::Sheet* first = nullptr;

  Book() {
    first = workbook.addSheet("Hoja1").value();
    model::Sheet* second = workbook.addSheet("Mi hoja").value();
    for (int row = 1; row <= 4; ++row) first->setCell(row, 1, model::Cell::number(row * 1.5));
    first->setCell(1, 2, model::Cell::text("abc"));
    first->setCell(2, 2, model::Cell::text("5"));
    first->setCell(3, 2, model::Cell::boolean(true));
    first->setCell(4, 2, model::Cell{model::CellType::Error, std::string("#DIV/0!"), {}, 0});
    first->setCell(1, 3, model::Cell::date(45366.5));
    model::Cell formula = model::Cell::number(3);
    formula.formula = "=A1*2";
    first->setCell(2, 3, std::move(formula));
    second->setCell(1, 1, model::Cell::number(-7));
    second->setCell(2, 1, model::Cell::text("Hoja1"));
    workbook.definedNames.set("Tasa", 0.21);
    workbook.definedNames.set("Bloque", "Hoja1!$A$1:$B$4");
    workbook.definedNames.set("Doble", "=Tasa*2");
    workbook.definedNames.set("Ciclo", "=Ciclo+1");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Book book;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  const formula::ParseResult parsed = formula::parseFormula(text, formula::FormulaLocale::Spanish);
  const auto* tree = std::get_if<formula::Node>(&parsed);
  if (tree == nullptr) return 0;
  formula::WorkbookContext context(book.workbook, book.first, 5, 3);
  context.setClock([] { return core::LocalTime{2024, 6, 15, 6, 10, 30, 0}; });
  context.seedRandom(7);
  try {
    const formula::Value value = formula::evaluateToScalar(*tree, context);
    require(!value.isMissing(), "evaluation answered the missing-argument value");
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    require(false, "an exception got past evaluation");
  } catch (...) {
    require(false, "an exception got past evaluation");
  }
  return 0;
}
