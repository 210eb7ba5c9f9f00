#include <gtest/gtest.h>

#include <algorithm>

#include "eval_fixture.h"
#include "formula/computability.h"
#include "formula/engine.h"
#include "formula/names.h"

namespace brivane::formula {
namespace {

using Strings = std::vector<std::string>;

// One NameDefinitions serves every formula and every sheet of a workbook, as the engine's does.
class SharedDefinitions : public testing::EvalFixture {
 protected:
  SharedDefinitions() { sheet3 = workbook.addSheet("Hoja3").value(); }

  void define(std::string_view name, std::string_view text) { workbook.definedNames.set(name, std::string(text)); }
  std::vector<RangeRef> references(model::Sheet* sheet, std::string_view formula) {
    return collectFormulaReferences(workbook, testing::parseOrFail(formula), *sheet, &definitions);
  }
  bool isVolatile(model::Sheet* sheet, std::string_view formula) {
    return isVolatileFormula(testing::parseOrFail(formula), workbook, sheet, &definitions);
  }

  model::Sheet* sheet3 = nullptr;
  NameDefinitions definitions;
};

// A sheet's own name shadows the workbook's for that sheet's formulas alone, through names inside
// names too, whichever sheet asks first.
TEST_F(SharedDefinitions, EachSheetSeesItsOwnScope) {
  define("Base", "Hoja1!$A$1");
  define("Doble", "=Base*2");
  define("Reloj", "=1");
  define("Datos", "=Base");
  sheet2->definedNames.set("Base", "Hoja2!$C$3:$C$5");
  sheet2->definedNames.set("RELOJ", "=AHORA()");  // any letter case shadows
  sheet3->definedNames.set("Otro", "=5");  // names of its own that none of the workbook's reaches
  define("Fijo", "=Hoja1!$B$2");
  const std::vector<RangeRef> workbookBase = {{"s1", 1, 1, 1, 1}};
  const std::vector<RangeRef> sheetBase = {{"s2", 3, 3, 5, 3}};
  for (model::Sheet* sheet : {sheet2, sheet3, sheet1, sheet2, sheet3}) {
    const bool own = sheet == sheet2;
    EXPECT_EQ(references(sheet, "=Doble"), own ? sheetBase : workbookBase) << sheet->name;
    EXPECT_EQ(references(sheet, "=Fijo+Doble"), (std::vector<RangeRef>{{"s1", 2, 2, 2, 2}, (own ? sheetBase : workbookBase)[0]}))
        << sheet->name;
    EXPECT_EQ(isVolatile(sheet, "=Doble+Reloj"), own) << sheet->name;
    ComputabilityCheck check(workbook, sheet, &definitions);
    EXPECT_EQ(check.check(testing::parseOrFail("=Datos+1")),
              own ? Uncomputable::ArrayArithmetic : Uncomputable::None)
        << sheet->name;
  }
}

// The names of a loop reach what any of them reaches, whichever is asked about first; each name's
// references keep the order of a walk from it (its own, then those of the names it uses, each name once),
// and a formula takes each name's once, however many of its names reach it.
TEST_F(SharedDefinitions, LoopsAndNamesReachedTwice) {
  define("Ida", "=Vuelta+Reloj+Hoja1!A1");
  define("Vuelta", "=Ida+Hoja1!B1");
  define("Reloj", "=AHORA()+Hoja1!D1");
  define("Nada", "=1+2");
  define("Lugar", "=FILA(Hoja1!E5)");  // a position read, not a value
  EXPECT_TRUE(isVolatile(sheet1, "=Ida"));  // Vuelta, met meanwhile, reaches the clock through Ida
  EXPECT_TRUE(isVolatile(sheet1, "=Vuelta"));
  EXPECT_FALSE(isVolatile(sheet1, "=Nada+Lugar"));

  const RangeRef a1{"s1", 1, 1, 1, 1};
  const RangeRef b1{"s1", 1, 2, 1, 2};
  const RangeRef d1{"s1", 1, 4, 1, 4};
  const struct {
    const char* formula;
    std::vector<RangeRef> refs;
  } cases[] = {
      {"=Ida", {a1, b1, d1}},
      {"=Vuelta", {b1, a1, d1}},
      {"=Reloj+Vuelta", {d1, b1, a1}},
      {"=Nada+Vuelta+Ida+Lugar+Vuelta", {b1, a1, d1}},
      {"=Lugar+Nada", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(references(sheet1, c.formula), c.refs) << c.formula;
  EXPECT_EQ(collectReferences(&workbook, sheet1, "Vuelta", &definitions),
            (std::vector<WrittenReference>{{"Hoja1", 1, 2, 1, 2}, {"Hoja1", 1, 1, 1, 1}, {"Hoja1", 1, 4, 1, 4}}));
}

// Where the facts of a loop of names depend on which of its names the check met first, each sheet's
// check meets them in its own order; what does not depend on it is learnt once for all.
TEST_F(SharedDefinitions, FactsOfALoopFollowEachChecksOwnOrder) {
  define("P", "=SI(1;Q;FOO(1))");
  define("Q", "=P");
  define("Tabla", "=SUMA(Tabla1[Importe])");
  ComputabilityCheck first(workbook, sheet1, &definitions);
  EXPECT_EQ(first.check(testing::parseOrFail("=P")), Uncomputable::UnknownFunction);
  EXPECT_EQ(first.check(testing::parseOrFail("=Q")), Uncomputable::None);  // met while P was worked out
  EXPECT_EQ(first.check(testing::parseOrFail("=Tabla")), Uncomputable::TableReference);
  workbook.definedNames.set("Tabla", "=1");  // what is learnt for all stands until the owner clears it
  ComputabilityCheck second(workbook, sheet2, &definitions);
  EXPECT_EQ(second.check(testing::parseOrFail("=Q")), Uncomputable::UnknownFunction);
  EXPECT_EQ(second.check(testing::parseOrFail("=Tabla")), Uncomputable::TableReference);
  definitions.clear();
  ComputabilityCheck third(workbook, sheet2, &definitions);
  EXPECT_EQ(third.check(testing::parseOrFail("=Tabla")), Uncomputable::None);
}

class SharedNamesInTheEngine : public SharedDefinitions {
 protected:
  void formula(model::Sheet* sheet, std::int32_t row, std::int32_t col, const std::string& text,
               model::CellValue value = {}) {
    sheet->setCell(row, col, model::Cell{model::CellType::Number, std::move(value), text, 0});
  }
  Strings input(model::Sheet* sheet, std::int32_t row, std::int32_t col, double number) {
    const model::CellValue value = number;
    Strings changed = engine->setCellInput(*sheet, row, col, &value).changed;
    std::sort(changed.begin(), changed.end());
    return changed;
  }
  std::unique_ptr<Engine> engine;
};

// Registration, evaluation, kept values and volatility through one engine answer per scope.
TEST_F(SharedNamesInTheEngine, SheetsWithAndWithoutNamesOfTheirOwn) {
  define("Base", "Hoja1!$A$1");
  define("Doble", "=Base*2");
  define("Datos", "Hoja1!$A$1");
  define("Reloj", "=1");
  sheet2->definedNames.set("Base", "Hoja2!$A$1");
  sheet2->definedNames.set("Datos", "Hoja2!$A$1:$A$3");
  sheet2->definedNames.set("Reloj", "=AHORA()*0+1");
  set(sheet1, 1, 1, model::Cell::number(2));
  set(sheet2, 1, 1, model::Cell::number(5));
  for (model::Sheet* sheet : {sheet1, sheet2, sheet3}) {
    formula(sheet, 1, 2, "=Doble");
    formula(sheet, 1, 3, "=Datos+1", 99.0);  // the value its file computed
    formula(sheet, 1, 4, "=Reloj");
  }
  engine = std::make_unique<Engine>(workbook);
  engine->recalculateAll();
  EXPECT_EQ(sheet1->valueAt(1, 2), model::CellValue(4.0));
  EXPECT_EQ(sheet2->valueAt(1, 2), model::CellValue(10.0));
  EXPECT_EQ(sheet3->valueAt(1, 2), model::CellValue(4.0));
  EXPECT_EQ(sheet1->valueAt(1, 3), model::CellValue(3.0));
  EXPECT_EQ(sheet2->valueAt(1, 3), model::CellValue(99.0));  // several cells plus one: kept
  EXPECT_EQ(sheet3->valueAt(1, 3), model::CellValue(3.0));
  const std::vector<KeptFormula> kept = engine->keptFormulas();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].sheetId, "s2");
  EXPECT_EQ(kept[0].reason, Uncomputable::ArrayArithmetic);

  // Only Hoja2's clock is volatile: it is recalculated with every edit, the others only when read.
  EXPECT_EQ(input(sheet2, 1, 1, 7), (Strings{"A1", "B1", "D1"}));
  EXPECT_EQ(sheet2->valueAt(1, 2), model::CellValue(14.0));
  EXPECT_EQ(input(sheet1, 1, 1, 3), (Strings{"A1", "B1", "C1", "s2!D1", sheet3->id + "!B1", sheet3->id + "!C1"}));
  EXPECT_EQ(sheet1->valueAt(1, 2), model::CellValue(6.0));
  EXPECT_EQ(sheet2->valueAt(1, 2), model::CellValue(14.0));
  EXPECT_EQ(sheet3->valueAt(1, 3), model::CellValue(4.0));
}

// Many sheets read one chain of names; a sheet's own name in the middle of the chain changes what that
// sheet's formula computes and reads, and nothing else's.
TEST_F(SharedNamesInTheEngine, ManySheetsOverOneChain) {
  for (int k = 1; k < 100; ++k) define("Nm_" + std::to_string(k), "=Nm_" + std::to_string(k + 1) + "+1");
  define("Nm_100", "=1");
  std::vector<model::Sheet*> sheets = {sheet1, sheet2, sheet3};
  for (int k = 4; k <= 8; ++k) sheets.push_back(workbook.addSheet("Hoja" + std::to_string(k)).value());
  sheets[3]->definedNames.set("Nm_50", "=1000");
  sheets[5]->definedNames.set("nm_70", "Hoja1!$B$1");
  set(sheet1, 1, 2, model::Cell::number(5));
  for (model::Sheet* sheet : sheets) formula(sheet, 1, 1, "=Nm_1");
  engine = std::make_unique<Engine>(workbook);
  engine->recalculateAll();
  const auto expected = [&](std::size_t k, double b1) { return k == 3 ? 1049.0 : k == 5 ? b1 + 69 : 100.0; };
  for (std::size_t k = 0; k < sheets.size(); ++k) {
    EXPECT_EQ(sheets[k]->valueAt(1, 1), model::CellValue(expected(k, 5))) << sheets[k]->name;
  }
  EXPECT_EQ(input(sheet1, 1, 2, 6), (Strings{"B1", sheets[5]->id + "!A1"}));
  for (std::size_t k = 0; k < sheets.size(); ++k) {
    EXPECT_EQ(sheets[k]->valueAt(1, 1), model::CellValue(expected(k, 6))) << sheets[k]->name;
  }
}

// A definition changed in the model is seen by the next recalculation, and by the dependencies and
// volatility once the engine is rebuilt.
TEST_F(SharedNamesInTheEngine, ChangedDefinitions) {
  define("Base", "Hoja1!$A$1");
  define("Doble", "=Base*2");
  set(sheet1, 1, 1, model::Cell::number(2));
  set(sheet1, 2, 1, model::Cell::number(30));
  formula(sheet1, 1, 2, "=Doble");
  engine = std::make_unique<Engine>(workbook);
  engine->recalculateAll();
  EXPECT_EQ(sheet1->valueAt(1, 2), model::CellValue(4.0));
  define("Doble", "=Base*3");
  engine->recalculateAll();
  EXPECT_EQ(sheet1->valueAt(1, 2), model::CellValue(6.0));
  define("Base", "Hoja1!$A$2");
  define("Doble", "=Base*2+AHORA()*0");
  engine->rebuild();
  engine->recalculateAll();
  EXPECT_EQ(sheet1->valueAt(1, 2), model::CellValue(60.0));
  EXPECT_EQ(input(sheet1, 2, 1, 40), (Strings{"A2", "B1"}));
  EXPECT_EQ(sheet1->valueAt(1, 2), model::CellValue(80.0));
  EXPECT_EQ(input(sheet1, 3, 1, 1), (Strings{"A3", "B1"}));  // volatile now
}

}  // namespace
}  // namespace brivane::formula
