// Recalculation through references made at evaluation time (INDIRECTO, DESREF), names nested at any
// depth, and references that supply only a position. Expected values follow from the rule that a cell
// is read only once it is up to date, and that a cell reached again while it is being evaluated is
// circular; each case is small enough to work out by hand.
#include <gtest/gtest.h>

#include <string>

#include "eval_fixture.h"
#include "formula/engine.h"

namespace brivane::formula {
namespace {

const Value kCircular(ErrorCode::Circular);

class DynamicReferences : public testing::EvalFixture {
 protected:
  void formula(model::Sheet* sheet, const std::string& address, const std::string& text) {
    const auto ref = core::parseCellRef(address);
    ASSERT_TRUE(ref.ok()) << address;
    sheet->setCell(ref.value().row, ref.value().col, model::Cell{model::CellType::Number, {}, text, 0});
  }
  void number(model::Sheet* sheet, const std::string& address, double value) {
    const auto ref = core::parseCellRef(address);
    ASSERT_TRUE(ref.ok()) << address;
    sheet->setCell(ref.value().row, ref.value().col, model::Cell::number(value));
  }
  Value at(model::Sheet* sheet, const std::string& address) {
    const auto ref = core::parseCellRef(address);
    model::Cell scratch;
    return cellToValue(sheet->peekCell(ref.value().row, ref.value().col, scratch));
  }
  Engine& engine() {
    if (!engine_) engine_ = std::make_unique<Engine>(workbook);
    return *engine_;
  }
  void type(model::Sheet* sheet, std::int32_t row, std::int32_t col, const char* text) {
    const model::CellValue value(std::in_place_index<3>, std::string(text));
    engine().setCellInput(*sheet, row, col, &value);
  }

  std::unique_ptr<Engine> engine_;
};

// Each INDIRECTO reads the cell above it; the order knows nothing of that and puts the last first.
TEST_F(DynamicReferences, ChainThroughIndirectIsReadInOrder) {
  number(sheet1, "B1", 7);
  formula(sheet1, "G1", "=INDIRECTO(\"B1\")+1");
  formula(sheet1, "G2", "=INDIRECTO(\"G1\")+1");
  formula(sheet1, "G3", "=INDIRECTO(\"G2\")+1");
  formula(sheet1, "G4", "=INDIRECTO(\"G3\")+1");
  for (int pass = 0; pass < 2; ++pass) {
    engine().recalculateAll();
    EXPECT_EQ(at(sheet1, "G1"), Value(8.0));
    EXPECT_EQ(at(sheet1, "G2"), Value(9.0));
    EXPECT_EQ(at(sheet1, "G3"), Value(10.0));
    EXPECT_EQ(at(sheet1, "G4"), Value(11.0));
  }
  type(sheet1, 1, 2, "100");  // B1
  EXPECT_EQ(at(sheet1, "G4"), Value(104.0));
}

TEST_F(DynamicReferences, RandomReadThroughIndirectIsTheSameDraw) {
  formula(sheet1, "A1", "=ALEATORIO()");
  formula(sheet1, "A2", "=INDIRECTO(\"A1\")");
  formula(sheet1, "A3", "=A2=A1");
  formula(sheet1, "A4", "=DESREF(A1;0;0)=A1");
  for (int pass = 0; pass < 3; ++pass) {
    engine().recalculateAll();
    EXPECT_EQ(at(sheet1, "A3"), Value(true));
    EXPECT_EQ(at(sheet1, "A4"), Value(true));
  }
}

// Cells ahead of their place read every cell as it will be. The order puts A9 first (the volatile
// cells come last first) and everything that hangs on the clock in D5 after it: B5 and C1:C3 are wanted
// early by A9, and what they read by written references is brought up to date first too.
TEST_F(DynamicReferences, CellsEvaluatedAheadReadWrittenReferencesUpToDate) {
  formula(sheet1, "A9", "=INDIRECTO(\"B5\")+SUMA(INDIRECTO(\"C1:C3\"))");
  formula(sheet1, "B5", "=C5*2");
  formula(sheet1, "C5", "=D5+1");
  formula(sheet1, "D5", "=1+0*AHORA()");
  formula(sheet1, "C1", "=C2+1");
  formula(sheet1, "C2", "=C3+1");
  formula(sheet1, "C3", "=D5*10");
  engine().recalculateAll();
  // B5 = 2 * (1 + 1) = 4; C3 = 10, C2 = 11, C1 = 12.
  EXPECT_EQ(at(sheet1, "A9"), Value(4.0 + 33.0));
  type(sheet1, 5, 4, "2");  // D5
  EXPECT_EQ(at(sheet1, "A9"), Value(6.0 + 63.0));
}

TEST_F(DynamicReferences, LoopsThroughDynamicReferencesAreCircular) {
  // A loop closed by INDIRECTO, one closed by DESREF over three cells, and a cell reading itself.
  formula(sheet1, "A1", "=INDIRECTO(\"B1\")");
  formula(sheet1, "B1", "=A1+1");
  formula(sheet1, "A3", "=DESREF(C2;1;0)");
  formula(sheet1, "B3", "=SI.ERROR(A3;0)");
  formula(sheet1, "C3", "=B3*2");
  formula(sheet1, "A5", "=INDIRECTO(\"A5\")");
  // Outside the loops: a cell reading a loop member by a written reference, and one by INDIRECTO, see
  // the error as a value (the second catches it).
  formula(sheet1, "D1", "=B1");
  formula(sheet1, "D2", "=SI.ERROR(INDIRECTO(\"A1\");\"fuera\")");
  for (int pass = 0; pass < 2; ++pass) {
    engine().recalculateAll();
    for (const char* member : {"A1", "B1", "A3", "B3", "C3", "A5"}) EXPECT_EQ(at(sheet1, member), kCircular) << member;
    EXPECT_EQ(at(sheet1, "D1"), kCircular);
    EXPECT_EQ(at(sheet1, "D2"), Value("fuera"));
  }
  // Breaking the loop: B1 becomes a number, and A1 reads it.
  type(sheet1, 1, 2, "5");
  EXPECT_EQ(at(sheet1, "A1"), Value(5.0));
  EXPECT_EQ(at(sheet1, "D2"), Value(5.0));
}

// Dynamic reads into a cycle the written references already close: the cycle's cells are circular, and
// the reader sees the error as a value. The clock in B1 puts the cycle after A9 in the order.
TEST_F(DynamicReferences, ReadingIntoAWrittenCycle) {
  formula(sheet1, "A9", "=SI.ERROR(INDIRECTO(\"B1\");-1)");
  formula(sheet1, "B1", "=C1+0*AHORA()");
  formula(sheet1, "C1", "=B1");
  engine().recalculateAll();
  EXPECT_EQ(at(sheet1, "A9"), Value(-1.0));
  EXPECT_EQ(at(sheet1, "B1"), kCircular);
  EXPECT_EQ(at(sheet1, "C1"), kCircular);
}

// A name read by a cell evaluated ahead of its place, before what the name reads is up to date: the
// read is refused and retried, and the name's value from the refused attempt is not kept for later
// uses. The clock in B1 puts B1 and C1 after A9 in the order. Doble = B1 * 2 = (D1 + 0) * 2 = 8.
TEST_F(DynamicReferences, NameReadAheadOfItsCellsIsNotKeptStale) {
  workbook.definedNames.set("Doble", "=B1*2");
  formula(sheet1, "A9", "=INDIRECTO(\"C1\")");
  formula(sheet1, "B1", "=D1+0*AHORA()");
  formula(sheet1, "C1", "=Doble");
  formula(sheet1, "C2", "=Doble+1");
  number(sheet1, "D1", 4);
  for (int pass = 0; pass < 2; ++pass) {
    engine().recalculateAll();
    EXPECT_EQ(at(sheet1, "A9"), Value(8.0));
    EXPECT_EQ(at(sheet1, "C1"), Value(8.0));
    EXPECT_EQ(at(sheet1, "C2"), Value(9.0));
  }
  type(sheet1, 1, 4, "5");  // D1
  EXPECT_EQ(at(sheet1, "A9"), Value(10.0));
  EXPECT_EQ(at(sheet1, "C2"), Value(11.0));
}

// Twenty thousand cells, each reading the one above through INDIRECTO, recalculated from the last:
// brought up to date with no deep call stack, and the loop at the end of a long chain found.
TEST_F(DynamicReferences, LongDynamicChains) {
  constexpr int kRows = 20000;
  number(sheet1, "A1", 1);
  for (int row = 2; row <= kRows; ++row) {
    formula(sheet1, "A" + std::to_string(row), "=INDIRECTO(\"A\"&(FILA()-1))+1");
    formula(sheet1, "B" + std::to_string(row), "=INDIRECTO(\"B\"&(FILA()+1))+1");
  }
  formula(sheet1, "B1", "=INDIRECTO(\"B2\")+1");
  formula(sheet1, "B" + std::to_string(kRows + 1), "=INDIRECTO(\"B1\")");  // closes the loop of column B
  engine().recalculateAll();
  EXPECT_EQ(at(sheet1, "A" + std::to_string(kRows)), Value(static_cast<double>(kRows)));
  EXPECT_EQ(at(sheet1, "A2"), Value(2.0));
  EXPECT_EQ(at(sheet1, "B1"), kCircular);
  EXPECT_EQ(at(sheet1, "B" + std::to_string(kRows / 2)), kCircular);
  EXPECT_EQ(at(sheet1, "B" + std::to_string(kRows + 1)), kCircular);
}

// Nom_1 .. Nom_7, each the next, the last a formula cell: the cell using Nom_1 reads it up to date and
// follows its edits.
TEST_F(DynamicReferences, NamesNestedAtAnyDepthAreDependencies) {
  for (int k = 1; k < 7; ++k) {
    workbook.definedNames.set("Nom_" + std::to_string(k), "=Nom_" + std::to_string(k + 1));
  }
  workbook.definedNames.set("Nom_7", "Hoja1!A1");
  workbook.definedNames.set("Eco", "=Eco+Nom_1");  // a loop of names beside the chain
  formula(sheet1, "A1", "=B1*2");
  number(sheet1, "B1", 3);
  formula(sheet1, "C1", "=Nom_1");
  formula(sheet1, "C2", "=Eco");
  engine().recalculateAll();
  EXPECT_EQ(at(sheet1, "C1"), Value(6.0));
  EXPECT_EQ(at(sheet1, "C2"), kCircular);
  type(sheet1, 1, 2, "5");  // B1
  EXPECT_EQ(at(sheet1, "C1"), Value(10.0));
}

TEST_F(DynamicReferences, PositionOnlyArgumentsAreNoDependencies) {
  const struct {
    const char* address;
    const char* formula;
    Value expected;
  } cases[] = {
      {"A2", "=FILA(A2)", 2.0},
      {"A7", "=COLUMNA(A7)", 1.0},
      {"A8", "=CELDA(\"fila\";A8)", 8.0},
      {"B8", "=CELDA(\"columna\";B8)", 2.0},
      {"C8", "=CELDA(\"direccion\";C8)", Value("$C$8")},
      {"D8", "=CELDA(\"Dirección\";D8)", Value("$D$8")},
      {"B2", "=FILAS(B1:B10)+COLUMNAS(A2:C2)", 13.0},
      {"B3", "=AREAS(B3)", 1.0},
      {"B4", "=HOJA(B4)+HOJAS(B4)", 2.0},
      {"B5", "=FILA(INDIRECTO(\"B5\"))", 5.0},
      {"XFD1048576", "=FILA(XFD1048576)", 1048576.0},
      // A reference read for its value stays a dependency: these name their own cell.
      {"C2", "=CELDA(\"contenido\";C2)", kCircular},
      {"C3", "=FILA(C3)+C3", kCircular},
      {"C4", "=FILAS(DESREF(C4;0;0;C4;1))", kCircular},
  };
  for (const auto& c : cases) formula(sheet1, c.address, c.formula);
  engine().recalculateAll();
  for (const auto& c : cases) EXPECT_EQ(at(sheet1, c.address), c.expected) << c.formula;
}

}  // namespace
}  // namespace brivane::formula
