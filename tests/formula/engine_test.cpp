#include "formula/engine.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "eval_fixture.h"

namespace brivane::formula {
namespace {

using Strings = std::vector<std::string>;

model::CellValue typed(const char* text) { return model::CellValue(std::in_place_index<3>, std::string(text)); }

class EngineTest : public testing::EvalFixture {
 protected:
  EngineTest() {
    subscription = workbook.bus->subscribe("cells:changed", [this](const model::Event& event) {
      events.push_back(event.sheetId + ":" + join(event.ranges));
    });
  }
  ~EngineTest() override { workbook.bus->unsubscribe(subscription); }

  static std::string join(const Strings& parts) {
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : ",") + part;
    return out;
  }
  void formula(model::Sheet* sheet, std::int32_t row, std::int32_t col, const char* text) {
    sheet->setCell(row, col, model::Cell{model::CellType::Number, {}, std::string(text), 0});
  }
  const model::Cell& cell(model::Sheet* sheet, std::int32_t row, std::int32_t col) {
    static const model::Cell none;
    const model::Cell* found = sheet->findCell(row, col);
    EXPECT_NE(found, nullptr);
    return found != nullptr ? *found : none;
  }
  EvalResult input(model::Sheet* sheet, std::int32_t row, std::int32_t col, const char* text) {
    const model::CellValue value = typed(text);
    return engine().setCellInput(*sheet, row, col, &value);
  }
  Engine& engine() {
    if (!engine_) engine_ = std::make_unique<Engine>(workbook);
    return *engine_;
  }

  std::uint64_t subscription = 0;
  Strings events;
  std::unique_ptr<Engine> engine_;
};

TEST_F(EngineTest, RecalculatesAndPropagatesAnEdit) {
  set(sheet1, 1, 1, model::Cell::number(1));
  formula(sheet1, 2, 1, "=A1*2");
  EXPECT_EQ(engine().recalculateAll(), Strings({"A2"}));
  EXPECT_EQ(cell(sheet1, 2, 1).type, model::CellType::Number);
  EXPECT_EQ(cell(sheet1, 2, 1).value, model::CellValue(2.0));
  EXPECT_EQ(cell(sheet1, 2, 1).formula, "=A1*2");
  events.clear();

  const EvalResult result = input(sheet1, 1, 1, "5");
  EXPECT_EQ(cell(sheet1, 2, 1).value, model::CellValue(10.0));
  EXPECT_EQ(result.changed, Strings({"A1", "A2"}));
  EXPECT_EQ(events, Strings({"s1:A1,A2"}));
  ASSERT_TRUE(result.cell.has_value());
  EXPECT_EQ(result.cell->value, model::CellValue(5.0));
  EXPECT_FALSE(result.error.has_value());
}

TEST_F(EngineTest, CircularReferences) {
  formula(sheet1, 1, 1, "=B1");
  formula(sheet1, 1, 2, "=A1");
  formula(sheet1, 1, 3, "=A1+1");
  formula(sheet1, 5, 1, "=SUMA(A1:A10)");
  formula(sheet1, 6, 2, "=B6");
  // Seeds in (row, column) order: A1, B1, C1, A5, B6. From A1 the graph reaches B1, C1 and A5 (its
  // readers in registration order); components close as C1, A5, {B1, A1}, B6, and the order is
  // their reverse.
  const Strings changed = engine().recalculateAll();
  EXPECT_EQ(changed, Strings({"B6", "B1", "A1", "A5", "C1"}));
  for (const auto& [row, col] : {std::pair{1, 1}, {1, 2}, {5, 1}, {6, 2}, {1, 3}}) {
    EXPECT_EQ(cell(sheet1, row, col).type, model::CellType::Error);
    EXPECT_EQ(cell(sheet1, row, col).value, typed("#¡CIRCULAR!"));
  }
  EXPECT_EQ(cell(sheet1, 1, 1).formula, "=B1");
  // Breaking the cycle clears the error at the next recalculation that reaches it.
  input(sheet1, 1, 2, "3");
  EXPECT_EQ(cell(sheet1, 1, 1).value, model::CellValue(3.0));
  EXPECT_EQ(cell(sheet1, 1, 3).value, model::CellValue(4.0));
}

TEST_F(EngineTest, FormulaInput) {
  const EvalResult broken = input(sheet1, 1, 1, "=SUMA(");
  ASSERT_TRUE(broken.error.has_value());
  EXPECT_FALSE(broken.error->empty());
  EXPECT_EQ(cell(sheet1, 1, 1).type, model::CellType::Text);
  EXPECT_EQ(cell(sheet1, 1, 1).value, typed("=SUMA("));
  EXPECT_FALSE(cell(sheet1, 1, 1).formula.has_value());

  const EvalResult sum = input(sheet1, 2, 1, "=1+2");
  EXPECT_EQ(cell(sheet1, 2, 1).value, model::CellValue(3.0));
  EXPECT_EQ(cell(sheet1, 2, 1).formula, "=1+2");
  EXPECT_EQ(sum.changed, Strings({"A2"}));

  // A literal replaces the formula and the cell stops reading anything.
  input(sheet1, 3, 1, "=A2*10");
  EXPECT_EQ(cell(sheet1, 3, 1).value, model::CellValue(30.0));
  input(sheet1, 3, 1, "7");
  const EvalResult edit = input(sheet1, 2, 1, "=1");
  EXPECT_EQ(edit.changed, Strings({"A2"}));
  EXPECT_EQ(cell(sheet1, 3, 1).value, model::CellValue(7.0));
}

TEST_F(EngineTest, ClearingInput) {
  set(sheet1, 1, 1, model::Cell::number(1, 3));
  set(sheet1, 2, 1, model::Cell::number(2));
  const EvalResult styled = engine().setCellInput(*sheet1, 1, 1, nullptr);
  ASSERT_TRUE(styled.cell.has_value());
  EXPECT_EQ(styled.cell->type, model::CellType::Text);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(styled.cell->value));
  EXPECT_EQ(styled.cell->styleIndex, 3);
  const EvalResult plain = input(sheet1, 2, 1, "");
  EXPECT_FALSE(plain.cell.has_value());
  EXPECT_EQ(sheet1->findCell(2, 1), nullptr);
  EXPECT_EQ(plain.changed, Strings({"A2"}));
}

TEST_F(EngineTest, InputOutsideTheSheet) {
  EXPECT_THROW(input(sheet1, 1048577, 1, "5"), std::out_of_range);
  EXPECT_THROW(input(sheet1, 1, 0, "=1"), std::out_of_range);
  EXPECT_EQ(sheet1->cellCount(), 0u);
  EXPECT_NO_THROW(input(sheet1, 0, 0, ""));
  EXPECT_EQ(sheet1->cellCount(), 0u);
}

TEST_F(EngineTest, VolatileCellsAndOtherSheets) {
  formula(sheet1, 2, 2, "=AHORA()");
  formula(sheet2, 3, 3, "=Hoja1!A1*2");
  engine().setClock([] { return core::LocalTime{2024, 3, 5, 2, 12, 0, 0}; });
  engine().recalculateAll();
  EXPECT_EQ(cell(sheet1, 2, 2).value, model::CellValue(45356.5));
  events.clear();

  // The start is the volatile cells, then the edited cell; independent components close in that
  // order and come out reversed, and the changes are grouped by sheet in order of first appearance.
  EXPECT_EQ(input(sheet2, 9, 9, "x").changed, Strings({"I9", "s1!B2"}));
  EXPECT_EQ(input(sheet1, 5, 5, "x").changed, Strings({"E5", "B2"}));
  // A1 closes after its reader C3 on s2: order A1, C3, B2.
  EXPECT_EQ(input(sheet1, 1, 1, "4").changed, Strings({"A1", "B2", "s2!C3"}));
  EXPECT_EQ(cell(sheet2, 3, 3).value, model::CellValue(8.0));
  EXPECT_EQ(events, Strings({"s2:I9", "s1:B2", "s1:E5,B2", "s1:A1,B2", "s2:C3"}));
}

// Without the list, a recalculation computes the same values and announces the same changes.
TEST_F(EngineTest, RecalculationWithoutTheList) {
  set(sheet1, 1, 1, model::Cell::number(3));
  formula(sheet1, 2, 1, "=A1*2");
  formula(sheet2, 1, 1, "=Hoja1!A2+1");
  engine().recalculateAllUnlisted();
  EXPECT_EQ(cell(sheet1, 2, 1).value, model::CellValue(6.0));
  EXPECT_EQ(cell(sheet2, 1, 1).value, model::CellValue(7.0));
  EXPECT_EQ(events, Strings({"s1:A2", "s2:A1"}));
}

// Past a handful of sheets the engine finds them through a map of ids: every sheet still gets its own
// results, in a chain that runs through all of them.
TEST_F(EngineTest, ManySheets) {
  std::vector<model::Sheet*> sheets{sheet1, sheet2};
  for (int n = 3; n <= 30; ++n) sheets.push_back(workbook.addSheet("Hoja" + std::to_string(n)).value());
  set(sheet1, 1, 1, model::Cell::number(1));
  for (std::size_t i = 1; i < sheets.size(); ++i) {
    const std::string text = "=Hoja" + std::to_string(i) + "!A1+1";
    formula(sheets[i], 1, 1, text.c_str());
  }
  engine().recalculateAll();
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    EXPECT_EQ(cell(sheets[i], 1, 1).value, model::CellValue(static_cast<double>(i + 1))) << i;
  }
  input(sheet1, 1, 1, "10");
  EXPECT_EQ(cell(sheets.back(), 1, 1).value, model::CellValue(39.0));
}

// A rebuild registers every sheet again, the sheets another sheet reads included: its formulas over them,
// through one cell and through a range too large to list cell by cell, follow their edits once each.
TEST_F(EngineTest, RebuildKeepsWhatOtherSheetsRead) {
  for (std::int32_t row = 1; row <= 100; ++row) set(sheet2, row, 1, model::Cell::number(row));
  formula(sheet1, 1, 1, "=SUMA(Hoja2!A1:A100)");
  formula(sheet1, 2, 1, "=Hoja2!A1*2");
  formula(sheet2, 1, 2, "=A1+1");
  engine().recalculateAll();
  engine().rebuild();
  engine().rebuild();
  EXPECT_EQ(input(sheet2, 1, 1, "1000").changed, Strings({"A1", "B1", "s1!A1", "s1!A2"}));
  EXPECT_EQ(cell(sheet1, 1, 1).value, model::CellValue(6049.0));  // 5050 - 1 + 1000
  EXPECT_EQ(cell(sheet1, 2, 1).value, model::CellValue(2000.0));
  EXPECT_EQ(cell(sheet2, 1, 2).value, model::CellValue(1001.0));
}

TEST_F(EngineTest, FormulasTheEngineDidNotRegister) {
  formula(sheet1, 1, 1, "=SUMA(");  // stored by a reader, never parsable
  engine();
  formula(sheet1, 2, 1, "=2*3");  // written after the engine was built
  engine().recalculateAll();
  EXPECT_EQ(cell(sheet1, 1, 1).type, model::CellType::Error);
  EXPECT_EQ(cell(sheet1, 1, 1).value, typed("#NAME?"));
  EXPECT_EQ(cell(sheet1, 1, 1).formula, "=SUMA(");
  EXPECT_EQ(cell(sheet1, 2, 1).value, model::CellValue(6.0));
  // A fresh registration sees it from now on.
  engine().rebuild();
  input(sheet1, 3, 1, "=A2+1");
  EXPECT_EQ(input(sheet1, 2, 1, "1").changed, Strings({"A2", "A3"}));
}

// An array formula keeps the value the file computed, and cells that read it read that value; typed
// input replaces it like any cell.
TEST_F(EngineTest, ArrayFormulasKeepTheirValues) {
  for (std::int32_t row = 2; row <= 5; ++row) {
    set(sheet1, row, 1, model::Cell::number(row));
    set(sheet1, row, 2, model::Cell::number(10));
  }
  sheet1->setCell(2, 4, model::Cell{model::CellType::Number, 110.0, std::string("=SUMA(A2:A5*B2:B5)"), 0});
  sheet1->setCell(3, 4, model::Cell{model::CellType::Text, std::string("x"), std::string("=A2:A3&\"x\""), 0});
  formula(sheet1, 2, 5, "=D2+1");
  sheet1->arrayFormulas = core::Json::object();
  sheet1->arrayFormulas.set("D2", "D2");
  sheet1->arrayFormulas.set("D3", "D3:D4");
  engine().recalculateAll();
  EXPECT_EQ(cell(sheet1, 2, 4).value, model::CellValue(110.0));
  EXPECT_EQ(cell(sheet1, 3, 4).value, typed("x"));
  EXPECT_EQ(cell(sheet1, 2, 5).value, model::CellValue(111.0));
  engine().rebuild();
  engine().recalculateAll();
  EXPECT_EQ(cell(sheet1, 2, 4).value, model::CellValue(110.0));

  input(sheet1, 2, 4, "=A2+1");
  EXPECT_EQ(cell(sheet1, 2, 4).value, model::CellValue(3.0));
  EXPECT_EQ(cell(sheet1, 2, 5).value, model::CellValue(4.0));
  EXPECT_EQ(sheet1->arrayFormulas.dump(-1), R"j({"D3":"D3:D4"})j");
}

// A formula the engine cannot compute keeps the value its file holds; cells that read it compute from
// that value. Without a value it is computed like any formula and ends in the error that gives.
TEST_F(EngineTest, FormulasItCannotComputeKeepTheirValues) {
  for (std::int32_t row = 1; row <= 3; ++row) set(sheet2, row, 1, model::Cell::number(row));
  const auto stored = [](std::string formula, model::CellValue value) {
    const model::CellType type = std::holds_alternative<std::monostate>(value) ? model::CellType::Empty
                                 : std::holds_alternative<double>(value)         ? model::CellType::Number
                                                                                 : model::CellType::Text;
    return model::Cell{type, std::move(value), std::move(formula), 0};
  };
  set(sheet2, 1, 2, stored("=SUMA(A1:A3*2)", 12.0));
  set(sheet2, 2, 2, stored("=SUMA(Tabla1[Importe])", 19.0));
  set(sheet2, 3, 2, stored("=FOO(A1)", typed("x")));
  set(sheet2, 4, 2, stored("=SUMA(A1:B2 B2:C3)", 4.0));
  set(sheet2, 5, 2, stored("=" + std::string(200, '(') + "1" + std::string(200, ')'), 1.0));
  set(sheet1, 1, 2, stored("=SUMA(A1:A3*2)", {}));
  set(sheet1, 2, 2, stored("=FOO(1)", {}));
  set(sheet1, 3, 2, stored("=" + std::string(200, '(') + "1" + std::string(200, ')'), {}));
  formula(sheet2, 1, 3, "=B1+B2+1");
  engine().recalculateAll();
  EXPECT_EQ(cell(sheet2, 1, 2).value, model::CellValue(12.0));
  EXPECT_EQ(cell(sheet2, 2, 2).value, model::CellValue(19.0));
  EXPECT_EQ(cell(sheet2, 3, 2).value, typed("x"));
  EXPECT_EQ(cell(sheet2, 4, 2).value, model::CellValue(4.0));
  EXPECT_EQ(cell(sheet2, 5, 2).value, model::CellValue(1.0));
  EXPECT_EQ(cell(sheet2, 1, 3).value, model::CellValue(32.0));
  EXPECT_EQ(cell(sheet1, 1, 2).value, typed("#VALUE!"));
  EXPECT_EQ(cell(sheet1, 2, 2).value, typed("#NAME?"));
  EXPECT_EQ(cell(sheet1, 3, 2).value, typed("#VALUE!"));  // refused for its nesting: nothing is unknown

  const auto kept = engine().keptFormulas();
  ASSERT_EQ(kept.size(), 5u);
  const Uncomputable reasons[] = {Uncomputable::ArrayArithmetic, Uncomputable::TableReference,
                                  Uncomputable::UnknownFunction, Uncomputable::Intersection, Uncomputable::TooNested};
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].sheetId, "s2");
    EXPECT_EQ(kept[i].row, static_cast<std::int32_t>(i) + 1);
    EXPECT_EQ(kept[i].col, 2);
    EXPECT_EQ(kept[i].reason, reasons[i]);
  }
  // A rebuild keeps them (and the errors the others now hold); typed input replaces one like any cell.
  engine().rebuild();
  engine().recalculateAll();
  EXPECT_EQ(cell(sheet2, 1, 2).value, model::CellValue(12.0));
  input(sheet2, 1, 2, "=A1*2");
  EXPECT_EQ(cell(sheet2, 1, 3).value, model::CellValue(22.0));
  for (const KeptFormula& k : engine().keptFormulas()) EXPECT_FALSE(k.sheetId == "s2" && k.row == 1) << k.col;
}

// Formulas filled down share one parse, and what the parse decided.
TEST_F(EngineTest, FilledDownFormulasItCannotCompute) {
  for (std::int32_t row = 1; row <= 4; ++row) {
    set(sheet1, row, 1, model::Cell::number(row));
    const std::string text = "=SUMAPRODUCTO(A" + std::to_string(row) + ":A" + std::to_string(row + 3) + "*2)";
    set(sheet1, row, 2, model::Cell{model::CellType::Number, row * 10.0, text, 0});
  }
  set(sheet1, 5, 2, model::Cell{model::CellType::Empty, {}, std::string("=SUMAPRODUCTO(A5:A8*2)"), 0});
  engine().recalculateAll();
  for (std::int32_t row = 1; row <= 4; ++row) EXPECT_EQ(cell(sheet1, row, 2).value, model::CellValue(row * 10.0));
  EXPECT_EQ(cell(sheet1, 5, 2).value, typed("#VALUE!"));
  EXPECT_EQ(engine().keptFormulas().size(), 4u);
  EXPECT_EQ(engine().treeCount(), 1u);
}

// An array formula its file left without a value is computed as an ordinary formula.
TEST_F(EngineTest, ArrayFormulasWithoutAValueAreComputed) {
  set(sheet1, 2, 1, model::Cell::number(3));
  formula(sheet1, 2, 2, "=A2+1");
  sheet1->arrayFormulas = core::Json::object();
  sheet1->arrayFormulas.set("B2", "B2");
  EXPECT_EQ(engine().recalculateAll(), Strings({"B2"}));
  EXPECT_EQ(cell(sheet1, 2, 2).value, model::CellValue(4.0));
  EXPECT_TRUE(engine().keptFormulas().empty());
  input(sheet1, 2, 1, "5");
  EXPECT_EQ(cell(sheet1, 2, 2).value, model::CellValue(6.0));
  input(sheet1, 2, 2, "7");
  EXPECT_EQ(sheet1->arrayFormulas.dump(-1), "{}");
}

TEST_F(EngineTest, ResultsOfEveryKind) {
  input(sheet1, 1, 1, "=\"a\"&1");
  input(sheet1, 2, 1, "=1>0");
  input(sheet1, 3, 1, "=1/0");
  input(sheet1, 4, 1, "=+C9");
  input(sheet1, 5, 1, "=B1:B2");
  input(sheet1, 6, 1, "=-0");
  EXPECT_EQ(cell(sheet1, 1, 1).type, model::CellType::Text);
  EXPECT_EQ(cell(sheet1, 1, 1).value, typed("a1"));
  EXPECT_EQ(cell(sheet1, 2, 1).type, model::CellType::Boolean);
  EXPECT_EQ(cell(sheet1, 3, 1).value, typed("#DIV/0!"));
  EXPECT_EQ(cell(sheet1, 4, 1).value, model::CellValue(0.0));
  EXPECT_EQ(cell(sheet1, 5, 1).value, typed("#VALUE!"));
  EXPECT_FALSE(std::signbit(std::get<double>(cell(sheet1, 6, 1).value)));
}

// Results go through the store: a formula cell read only by peeks stays in its compact record (a peek
// answers with the scratch), and one whose address was handed out keeps that address.
TEST_F(EngineTest, ResultsDoNotPinFormulaCells) {
  const struct {
    const char* formula;
    model::CellValue result;
  } cases[] = {{"=A1*3", model::CellValue(6.0)},
               {"=B1&\"x\"", typed("6x")},
               {"=B1>5", model::CellValue(true)},
               {"=B9/0", typed("#DIV/0!")},
               {"=B5", typed("#¡CIRCULAR!")}};
  set(sheet1, 1, 1, model::Cell::number(2));
  for (std::int32_t row = 1; row <= 5; ++row) formula(sheet1, row, 2, cases[row - 1].formula);
  formula(sheet1, 6, 2, "=A1+1");
  const model::Cell* pinned = sheet1->findCell(6, 2);
  engine().recalculateAll();
  for (std::int32_t row = 1; row <= 5; ++row) {
    model::Cell scratch;
    EXPECT_EQ(sheet1->peekCell(row, 2, scratch), &scratch) << row;
    EXPECT_EQ(scratch.value, cases[row - 1].result) << row;
  }
  EXPECT_EQ(sheet1->findCell(6, 2), pinned);
  EXPECT_EQ(pinned->value, model::CellValue(3.0));
  input(sheet1, 1, 1, "4");
  model::Cell scratch;
  EXPECT_EQ(sheet1->peekCell(2, 2, scratch), &scratch);
  EXPECT_EQ(scratch.value, typed("12x"));
  EXPECT_EQ(pinned->value, model::CellValue(5.0));
}

TEST_F(EngineTest, ImpliedFormatOnFormulaInput) {
  input(sheet1, 1, 1, "=HOY()");
  EXPECT_EQ(sheet1->styleAt(1, 1)["numFmt"].stringValue(), "dd/mm/aaaa");
  input(sheet1, 2, 1, "50%");
  EXPECT_EQ(sheet1->styleAt(2, 1)["numFmt"].stringValue(), "0%");
  input(sheet1, 2, 1, "=AHORA()");  // the cell's own format stays
  EXPECT_EQ(sheet1->styleAt(2, 1)["numFmt"].stringValue(), "0%");
}

TEST_F(EngineTest, NamesAreDependencies) {
  workbook.definedNames.set("Base", "Hoja1!$A$1");
  workbook.definedNames.set("Doble", "=Base*2");
  set(sheet1, 1, 1, model::Cell::number(2));
  formula(sheet1, 1, 2, "=Doble+1");
  engine().recalculateAll();
  EXPECT_EQ(cell(sheet1, 1, 2).value, model::CellValue(5.0));
  EXPECT_EQ(input(sheet1, 1, 1, "10").changed, Strings({"A1", "B1"}));
  EXPECT_EQ(cell(sheet1, 1, 2).value, model::CellValue(21.0));
}

TEST_F(EngineTest, VolatileThroughNamesUsedManyTimes) {
  std::string many = "=1";
  for (int i = 0; i < 40; ++i) many += "+Muchos";
  workbook.definedNames.set("Muchos", many + "+Reloj");
  workbook.definedNames.set("Reloj", "=AHORA()");
  EXPECT_TRUE(isVolatileFormula(testing::parseOrFail("=Muchos"), workbook, sheet1));
  workbook.definedNames.set("Reloj", "=1");
  EXPECT_FALSE(isVolatileFormula(testing::parseOrFail("=Muchos"), workbook, sheet1));
}

TEST_F(EngineTest, VolatileThroughNamesAtAnyDepth) {
  // A clock forty names down, and a loop of names that never reaches one.
  for (int i = 1; i < 40; ++i) {
    workbook.definedNames.set("Paso" + std::to_string(i), "=Paso" + std::to_string(i + 1) + "+1");
  }
  workbook.definedNames.set("Paso40", "=AHORA()");
  workbook.definedNames.set("Ida", "=Vuelta");
  workbook.definedNames.set("Vuelta", "=Ida*2");
  EXPECT_TRUE(isVolatileFormula(testing::parseOrFail("=Paso1"), workbook, sheet1));
  EXPECT_FALSE(isVolatileFormula(testing::parseOrFail("=Ida"), workbook, sheet1));
}

TEST(EngineFunctions, Helpers) {
  EXPECT_EQ(cellAddressText(3, 2), "B3");
  EXPECT_EQ(cellAddressText(1048576, 16384), "XFD1048576");
  const model::CellPatch patch = errorCellPatch(ErrorCode::Circular);
  EXPECT_EQ(patch.type, model::CellType::Error);
  EXPECT_FALSE(patch.formula.has_value());
  EXPECT_FALSE(patch.styleIndex.has_value());
}

}  // namespace
}  // namespace brivane::formula

namespace brivane::formula {
namespace {

TEST_F(EngineTest, RepeatedFormulasShareTheirTree) {
  set(sheet1, 1, 1, model::Cell::number(3));
  for (std::int32_t row = 1; row <= 3; ++row) {
    formula(sheet1, row, 2, "=$A$1*2");
    formula(sheet1, row, 3, "=A1+1");  // the same text: every copy reads A1
  }
  engine().recalculateAll();
  for (std::int32_t row = 1; row <= 3; ++row) {
    EXPECT_EQ(cell(sheet1, row, 2).value, model::CellValue(6.0));
    EXPECT_EQ(cell(sheet1, row, 3).value, model::CellValue(4.0));
  }
  input(sheet1, 2, 3, "=A1*10");  // one copy changes; the others keep the shared tree
  // A1's readers in registration order are B1, C1, B2, B3, C3 and C2 (registered again last); each
  // closes alone after A1's search reaches it, so the order is A1 and then the readers reversed.
  EXPECT_EQ(input(sheet1, 1, 1, "5").changed, Strings({"A1", "C2", "C3", "B3", "B2", "C1", "B1"}));
  EXPECT_EQ(cell(sheet1, 1, 3).value, model::CellValue(6.0));
  EXPECT_EQ(cell(sheet1, 2, 3).value, model::CellValue(50.0));
  EXPECT_EQ(cell(sheet1, 3, 3).value, model::CellValue(6.0));
  input(sheet1, 1, 3, "");
  input(sheet1, 3, 3, "");
  EXPECT_EQ(input(sheet1, 1, 1, "1").changed, Strings({"A1", "C2", "B3", "B2", "B1"}));
}

}  // namespace
}  // namespace brivane::formula
