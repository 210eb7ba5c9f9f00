// Lookup and reference functions on a sheet as a user fills it: typed input through the engine, volatile
// OFFSET and INDIRECT following cells they name only in text or by moving, repeated lookups over one
// table that follow edits of the table, and functions that read the evaluated cell.
#include <memory>
#include <string>

#include "formula/engine.h"
#include "formula_cases.h"

namespace brivane::formula {
namespace {

class LookupSheet : public testing::FormulaTable {
 protected:
  Engine& engine() {
    if (!engine_) engine_ = std::make_unique<Engine>(workbook);
    return *engine_;
  }
  EvalResult type(std::int32_t row, std::int32_t col, const std::string& input) {
    const model::CellValue value(std::in_place_index<3>, input);
    return engine().setCellInput(*sheet1, row, col, &value);
  }
  Value result(std::int32_t row, std::int32_t col) { return cellToValue(sheet1->findCell(row, col)); }

  std::unique_ptr<Engine> engine_;
};

TEST_F(LookupSheet, VolatileReferencesFollowTheirCells) {
  type(1, 1, "1");
  type(1, 2, "=INDIRECTO(\"A1\")*10");
  type(1, 3, "=DESREF(A2;-1;0)+1");  // names A2 but reads A1
  type(1, 4, "=FORMULATEXTO(B1)");
  type(5, 3, "=FILA()*100+COLUMNA()");
  EXPECT_EQ(result(1, 2), Value(10.0));
  EXPECT_EQ(result(1, 3), Value(2.0));
  EXPECT_EQ(result(1, 4), Value("=INDIRECTO(\"A1\")*10"));
  EXPECT_EQ(result(5, 3), Value(503.0));

  const EvalResult edit = type(1, 1, "4");
  EXPECT_EQ(result(1, 2), Value(40.0));
  EXPECT_EQ(result(1, 3), Value(5.0));
  EXPECT_NE(std::find(edit.changed.begin(), edit.changed.end(), "B1"), edit.changed.end());
  EXPECT_NE(std::find(edit.changed.begin(), edit.changed.end(), "C1"), edit.changed.end());
}

TEST_F(LookupSheet, RepeatedLookupsFollowTableEdits) {
  // A 100-row table searched by 100 formulas: long and repeated enough for the exact-match index.
  for (int row = 1; row <= 100; ++row) {
    const std::string r = std::to_string(row);
    type(row, 6, r);
    type(row, 7, "'v" + r);
    type(row, 8, "=BUSCARV(" + r + ";$F$1:$G$100;2;FALSO)");
    type(row, 9, "=COINCIDIR(\"V\"&" + r + ";$G$1:$G$100;0)");
  }
  engine().recalculateAll();
  EXPECT_EQ(result(50, 8), Value("v50"));
  EXPECT_EQ(result(77, 9), Value(77.0));

  type(50, 6, "1000");  // key 50 is gone
  type(10, 7, "'nuevo");
  type(30, 6, "'30");   // a text never matches the number 30
  setError(90, 6, "#N/A");  // an error cell, met only by searches for keys below it
  engine().recalculateAll();
  EXPECT_EQ(result(50, 8), Value(ErrorCode::NA));
  EXPECT_EQ(result(10, 8), Value("nuevo"));
  EXPECT_EQ(result(30, 8), Value(ErrorCode::NA));
  EXPECT_EQ(result(89, 8), Value("v89"));
  EXPECT_EQ(result(91, 8), Value(ErrorCode::NA));
  EXPECT_EQ(result(10, 9), Value(ErrorCode::NA));
  EXPECT_EQ(result(11, 9), Value(11.0));

  type(90, 6, "90");
  EXPECT_EQ(result(91, 8), Value("v91"));
  engine().recalculateAll();
  EXPECT_EQ(result(90, 8), Value("v90"));
  EXPECT_EQ(result(50, 8), Value(ErrorCode::NA));
}

}  // namespace
}  // namespace brivane::formula
