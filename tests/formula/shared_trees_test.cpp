// Formulas filled down a column share one parsed tree, each cell reading it moved to its own place: the
// results, the cells an edit reaches and the circular marks are those of the formulas written out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eval_fixture.h"
#include "formula/engine.h"

namespace brivane::formula {
namespace {

using Strings = std::vector<std::string>;

model::CellValue typed(const char* text) { return model::CellValue(std::in_place_index<3>, std::string(text)); }

class SharedTrees : public testing::EvalFixture {
 protected:
  // The formula with every "{n}" replaced by the row number plus n.
  static std::string atRow(std::string text, std::int32_t row) {
    for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at)) {
      const std::size_t close = text.find('}', at);
      text.replace(at, close + 1 - at, std::to_string(row + std::stoi(text.substr(at + 1, close - at - 1))));
    }
    return text;
  }
  static Strings sorted(Strings list) {
    std::sort(list.begin(), list.end());
    return list;
  }
  void fill(model::Sheet* sheet, std::int32_t col, std::int32_t first, std::int32_t last, const std::string& text) {
    for (std::int32_t row = first; row <= last; ++row) formula(sheet, row, col, atRow(text, row));
  }
  void formula(model::Sheet* sheet, std::int32_t row, std::int32_t col, const std::string& text) {
    sheet->setCell(row, col, model::Cell{model::CellType::Number, {}, text, 0});
  }
  void numbers(model::Sheet* sheet, std::int32_t col, std::int32_t first, const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      set(sheet, first + static_cast<std::int32_t>(i), col, model::Cell::number(values[i]));
    }
  }
  model::CellValue value(model::Sheet* sheet, std::int32_t row, std::int32_t col) {
    model::Cell scratch;
    const model::Cell* cell = sheet->peekCell(row, col, scratch);
    EXPECT_NE(cell, nullptr) << row << "," << col;
    return cell != nullptr ? cell->value : model::CellValue();
  }
  void expectColumn(model::Sheet* sheet, std::int32_t col, std::int32_t first, const std::vector<model::CellValue>& want) {
    for (std::size_t i = 0; i < want.size(); ++i) {
      const auto row = first + static_cast<std::int32_t>(i);
      EXPECT_EQ(value(sheet, row, col), want[i]) << "row " << row << ", column " << col;
    }
  }
  Strings input(model::Sheet* sheet, std::int32_t row, std::int32_t col, const char* text) {
    const model::CellValue typedValue = typed(text);
    return sorted(engine().setCellInput(*sheet, row, col, &typedValue).changed);
  }
  Engine& engine() {
    if (!engine_) engine_ = std::make_unique<Engine>(workbook);
    return *engine_;
  }

  std::unique_ptr<Engine> engine_;
};

TEST_F(SharedTrees, ColumnsOfTheBenchmarkShapeShareOneTreeEach) {
  // A, B, C constants; D a condition with rounding; E an exact look-up into G1:H3.
  numbers(sheet1, 1, 2, {10, 3, 5, -1});
  numbers(sheet1, 2, 2, {4, 4, 5, -2});
  numbers(sheet1, 3, 2, {14, 10, 1, 0});
  numbers(sheet1, 7, 1, {10, 3, 5});
  set(sheet1, 1, 8, model::Cell::text("diez"));
  set(sheet1, 2, 8, model::Cell::text("tres"));
  set(sheet1, 3, 8, model::Cell::text("cinco"));
  fill(sheet1, 4, 2, 5, "=SI(A{0}>B{0};A{0}-B{0};REDONDEAR(C{0}/7;2))");
  fill(sheet1, 5, 2, 5, "=BUSCARV(A{0};$G$1:$H$3;2;FALSO)");
  engine().recalculateAll();
  EXPECT_EQ(engine().formulaCount(), 8u);
  EXPECT_EQ(engine().treeCount(), 2u);
  // 10 > 4: 6; 10/7 to two places; 1/7 to two places; -1 > -2: 1.
  expectColumn(sheet1, 4, 2, {6.0, 1.43, 0.14, 1.0});
  expectColumn(sheet1, 5, 2, {typed("diez"), typed("tres"), typed("cinco"), typed("#N/A")});

  EXPECT_EQ(input(sheet1, 3, 3, "70"), Strings({"C3", "D3"}));
  expectColumn(sheet1, 4, 2, {6.0, 10.0, 0.14, 1.0});
  EXPECT_EQ(input(sheet1, 5, 1, "3"), Strings({"A5", "D5", "E5"}));
  expectColumn(sheet1, 4, 5, {5.0});
  expectColumn(sheet1, 5, 5, {typed("tres")});
}

TEST_F(SharedTrees, MixedAbsoluteAndRelativeReferences) {
  numbers(sheet1, 1, 1, {1, 2, 4, 8, 16});
  // The range's fixed end is row 3: from row 1 it reaches down to it, from row 4 on it reaches past it.
  fill(sheet1, 2, 1, 5, "=SUMA(A$3:A{0})");
  fill(sheet1, 3, 1, 5, "=A{0}*$A$2+A$1");
  fill(sheet1, 4, 1, 4, "=$A{0}+$A{1}+1");  // absolute column, relative rows, two rows apart
  engine().recalculateAll();
  EXPECT_EQ(engine().treeCount(), 3u);
  expectColumn(sheet1, 2, 1, {7.0, 6.0, 4.0, 12.0, 28.0});
  expectColumn(sheet1, 3, 1, {3.0, 5.0, 9.0, 17.0, 33.0});
  expectColumn(sheet1, 4, 1, {4.0, 7.0, 13.0, 25.0});

  EXPECT_EQ(input(sheet1, 3, 1, "0"), Strings({"A3", "B1", "B2", "B3", "B4", "B5", "C3", "D2", "D3"}));
  expectColumn(sheet1, 2, 1, {3.0, 2.0, 0.0, 8.0, 24.0});
  expectColumn(sheet1, 3, 3, {1.0});
  expectColumn(sheet1, 4, 1, {4.0, 3.0, 9.0, 25.0});
  // A$1 and $A$2 are read by every cell of C.
  EXPECT_EQ(input(sheet1, 2, 1, "10"), Strings({"A2", "B1", "B2", "C1", "C2", "C3", "C4", "C5", "D1", "D2"}));
  expectColumn(sheet1, 3, 1, {11.0, 101.0, 1.0, 81.0, 161.0});
  expectColumn(sheet1, 4, 1, {12.0, 11.0});
}

TEST_F(SharedTrees, WholeRowsWholeColumnsAndOtherSheets) {
  numbers(sheet1, 1, 1, {1, 10, 100});
  numbers(sheet1, 2, 1, {2, 20, 200});
  numbers(sheet1, 3, 1, {3, 30, 300});
  fill(sheet2, 1, 1, 3, "=SUMA(Hoja1!{0}:{0})");           // the row moves, every column
  fill(sheet2, 2, 1, 3, "=SUMA(Hoja1!A:A)-Hoja1!A{0}");    // the column stays, every row
  fill(sheet2, 3, 1, 3, "=SUMA(Hoja1!A{0}:C{0})*2");
  engine().recalculateAll();
  EXPECT_EQ(engine().treeCount(), 3u);
  expectColumn(sheet2, 1, 1, {6.0, 60.0, 600.0});
  expectColumn(sheet2, 2, 1, {110.0, 101.0, 11.0});
  expectColumn(sheet2, 3, 1, {12.0, 120.0, 1200.0});

  const std::string other = sheet2->id + "!";
  EXPECT_EQ(input(sheet1, 2, 2, "0"), sorted({"B2", other + "A2", other + "C2"}));
  expectColumn(sheet2, 1, 1, {6.0, 40.0, 600.0});
  expectColumn(sheet2, 3, 1, {12.0, 80.0, 1200.0});
  EXPECT_EQ(input(sheet1, 3, 1, "0"),
            sorted({"A3", other + "A3", other + "B1", other + "B2", other + "B3", other + "C3"}));
  expectColumn(sheet2, 2, 1, {10.0, 1.0, 11.0});
}

TEST_F(SharedTrees, PositionsOfTheCellAndOfItsReferences) {
  fill(sheet1, 2, 1, 3, "=FILA()*10");  // the same text in every row
  fill(sheet1, 3, 1, 3, "=FILA(A{4})");
  fill(sheet1, 4, 1, 3, "=FILA(D{0})+COLUMNA(D{0})");  // its own cell, for the position only: no cycle
  fill(sheet1, 5, 1, 3, "=CELDA(\"fila\";A{7})");
  fill(sheet1, 6, 1, 3, "=FILAS(A{0}:A5)");
  engine().recalculateAll();
  expectColumn(sheet1, 2, 1, {10.0, 20.0, 30.0});
  expectColumn(sheet1, 3, 1, {5.0, 6.0, 7.0});
  expectColumn(sheet1, 4, 1, {5.0, 6.0, 7.0});
  expectColumn(sheet1, 5, 1, {8.0, 9.0, 10.0});
  expectColumn(sheet1, 6, 1, {5.0, 4.0, 3.0});
}

TEST_F(SharedTrees, ReferencesMadeAtEvaluationTime) {
  numbers(sheet1, 1, 1, {1, 2, 4, 8, 16});
  fill(sheet1, 2, 1, 4, "=DESREF(A{0};1;0)");
  fill(sheet1, 3, 1, 3, "=SUMA(DESREF(A{0};0;0;2;1))");
  fill(sheet1, 4, 1, 3, "=INDIRECTO(\"A\"&FILA()+1)");
  fill(sheet1, 5, 1, 3, "=INDIRECTO(DIRECCION(FILA(A{2});1))*1");
  engine().recalculateAll();
  expectColumn(sheet1, 2, 1, {2.0, 4.0, 8.0, 16.0});
  expectColumn(sheet1, 3, 1, {3.0, 6.0, 12.0});
  expectColumn(sheet1, 4, 1, {2.0, 4.0, 8.0});
  expectColumn(sheet1, 5, 1, {4.0, 8.0, 16.0});

  input(sheet1, 3, 1, "100");
  expectColumn(sheet1, 2, 1, {2.0, 100.0, 8.0, 16.0});
  expectColumn(sheet1, 3, 1, {3.0, 102.0, 108.0});
  expectColumn(sheet1, 4, 1, {2.0, 100.0, 8.0});
  expectColumn(sheet1, 5, 1, {100.0, 8.0, 16.0});
}

TEST_F(SharedTrees, NamesKeepTheirOwnReferences) {
  // A formula name written with a relative-looking reference still reads that cell from every row,
  // and a name that asks for the position answers for the cell using it.
  workbook.definedNames.set("Primero", "=A1*2");
  workbook.definedNames.set("Tasa", "Hoja1!$B$1");
  workbook.definedNames.set("Aqui", "=FILA()");
  numbers(sheet1, 1, 1, {100, 1, 2, 3});
  numbers(sheet1, 2, 1, {0.5});
  fill(sheet1, 3, 2, 4, "=A{0}+Primero");
  fill(sheet1, 4, 2, 4, "=A{0}*Tasa");
  fill(sheet1, 5, 2, 4, "=A{0}+Aqui");
  engine().recalculateAll();
  expectColumn(sheet1, 3, 2, {201.0, 202.0, 203.0});
  expectColumn(sheet1, 4, 2, {0.5, 1.0, 1.5});
  expectColumn(sheet1, 5, 2, {3.0, 5.0, 7.0});

  EXPECT_EQ(input(sheet1, 1, 1, "1"), Strings({"A1", "C2", "C3", "C4"}));
  expectColumn(sheet1, 3, 2, {3.0, 4.0, 5.0});
  EXPECT_EQ(input(sheet1, 1, 2, "2"), Strings({"B1", "D2", "D3", "D4"}));
  expectColumn(sheet1, 4, 2, {2.0, 4.0, 6.0});
}

TEST_F(SharedTrees, CircularColumnsAndChains) {
  numbers(sheet1, 4, 1, {1});
  fill(sheet1, 2, 2, 4, "=B{0}*2");  // each reads itself
  fill(sheet1, 3, 2, 4, "=C{1}+1");  // each reads the next, and C5 closes the ring
  formula(sheet1, 5, 3, "=C2");
  fill(sheet1, 4, 2, 4, "=D{-1}+1");  // a chain from D1
  engine().recalculateAll();
  const model::CellValue circular = typed("#¡CIRCULAR!");
  expectColumn(sheet1, 2, 2, {circular, circular, circular});
  expectColumn(sheet1, 3, 2, {circular, circular, circular, circular});
  expectColumn(sheet1, 4, 2, {2.0, 3.0, 4.0});
  const model::CellValue ten = typed("10");
  // The chain's order, not sorted: each cell after the one it reads.
  const EvalResult result = engine().setCellInput(*sheet1, 1, 4, &ten);
  EXPECT_EQ(result.changed, Strings({"D1", "D2", "D3", "D4"}));
  expectColumn(sheet1, 4, 2, {11.0, 12.0, 13.0});
}

TEST_F(SharedTrees, TextsThatReadDifferentlyAreNotShared) {
  set(sheet1, 2, 1, model::Cell::text("x"));
  set(sheet1, 3, 1, model::Cell::text("y"));
  set(sheet1, 4, 1, model::Cell::text("z"));
  // A quoted text is no reference: "A2" in row 2 and "A3" in row 3 are different formulas.
  formula(sheet1, 2, 2, "=\"A2\"&A2");
  formula(sheet1, 3, 2, "=\"A3\"&A3");
  formula(sheet1, 4, 2, "=\"A2\"&A4");
  // A text that does not parse sits between two that share.
  formula(sheet1, 2, 3, "=A2&\"!\"");
  formula(sheet1, 3, 3, "=A3&");
  formula(sheet1, 4, 3, "=A4&\"!\"");
  // One row past the last is a name, not a cell.
  formula(sheet1, core::kMaxRows - 1, 2, "=A" + std::to_string(core::kMaxRows) + "+1");
  formula(sheet1, core::kMaxRows, 2, "=A" + std::to_string(core::kMaxRows + 1) + "+1");
  // Another sheet's cell is not this sheet's.
  numbers(sheet2, 1, 1, {7});
  formula(sheet1, 1, 5, "=Hoja2!A1*3");
  formula(sheet1, 2, 5, "=A2*3");
  formula(sheet1, 3, 5, "=Hoja2!A3+1");
  engine().recalculateAll();
  expectColumn(sheet1, 2, 2, {typed("A2x"), typed("A3y"), typed("A2z")});
  expectColumn(sheet1, 3, 2, {typed("x!"), typed("#NAME?"), typed("z!")});
  expectColumn(sheet1, 2, core::kMaxRows - 1, {1.0, typed("#NAME?")});
  expectColumn(sheet1, 5, 1, {21.0, typed("#VALUE!"), 1.0});
  // B: "A2"&, "A3"& and the two last rows; C: one for the two that parse alike; E: three.
  EXPECT_EQ(engine().treeCount(), 8u);
}

TEST_F(SharedTrees, ColumnsGiveWhatEachFormulaGivesAlone) {
  // Each form filled down its own column, against the cell's own text parsed and evaluated at the cell
  // with no sharing at all. The inputs are constants, so the order of evaluation cannot matter.
  std::uint64_t seed = 12345;
  const auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>((seed >> 33) % 41) - 20;
  };
  for (std::int32_t row = 1; row <= 24; ++row) {
    for (std::int32_t col = 1; col <= 3; ++col) set(sheet1, row, col, model::Cell::number(next()));
  }
  const char* forms[] = {
      "=A{0}+B{0}*C{0}",
      "=SUMA(A{0}:C{1})",
      "=SUMA($A$1:A{0})",
      "=PROMEDIO(A$1:B{0})",
      "=MAX(B{-1}:B{1})",
      "=SI(A{0}>B{0};A{0};C{0})",
      "=CONTAR.SI(A$1:A$24;\">\"&A{0})",
      "=INDICE(A$1:C$24;FILA();2)",
      "=DESREF(A{0};1;1)",
      "=SUMAPRODUCTO(A{0}:A{2};B{0}:B{2})",
      "=FILA(C{3})*COLUMNA()",
      "=$A{0}&\"-\"&B$1",
      "=SUMA(A{0}:A{-1})-SUMA(B$2:C{0})",
  };
  const std::int32_t first = 2;
  const std::int32_t last = 20;
  for (std::size_t f = 0; f < std::size(forms); ++f) fill(sheet1, 5 + static_cast<std::int32_t>(f), first, last, forms[f]);
  engine().recalculateAll();
  EXPECT_EQ(engine().treeCount(), std::size(forms));
  for (std::size_t f = 0; f < std::size(forms); ++f) {
    const auto col = 5 + static_cast<std::int32_t>(f);
    for (std::int32_t row = first; row <= last; ++row) {
      const std::string text = atRow(forms[f], row);
      WorkbookContext context(workbook, sheet1, row, col);
      const Value alone = evaluateToScalar(testing::parseOrFail(text), context);
      const model::CellPatch patch = cellPatchFromResult(toCellResult(alone));
      EXPECT_EQ(value(sheet1, row, col), *patch.value) << text << " at row " << row;
    }
  }
}

}  // namespace
}  // namespace brivane::formula
