// Math, logical, conditional and information functions on a sheet as a user fills it: typed input through
// the engine, formulas recalculated in dependency order, results read back from the cells.
#include <memory>

#include "formula/engine.h"
#include "formula_cases.h"

namespace brivane::formula {
namespace {

class SheetChecks : public testing::FormulaTable {
 protected:
  Engine& engine() {
    if (!engine_) engine_ = std::make_unique<Engine>(workbook);
    return *engine_;
  }
  void type(std::int32_t row, std::int32_t col, const char* input) {
    const model::CellValue value(std::in_place_index<3>, std::string(input));
    engine().setCellInput(*sheet1, row, col, &value);
  }
  // The result a formula cell holds after recalculation, as a Value.
  Value result(std::int32_t row, std::int32_t col) { return cellToValue(sheet1->findCell(row, col)); }

  std::unique_ptr<Engine> engine_;
};

TEST_F(SheetChecks, TypedInputAndDependents) {
  type(1, 1, "1");
  type(2, 1, "'2");  // text
  type(3, 1, "VERDADERO");
  type(1, 2, "=SUMA(A1:A3)");
  type(2, 2, "=SUMA(A1;A2;A3)");  // single cells reach SUM as ranges too
  type(3, 2, "=REDONDEAR(2,675;2)*100");
  type(4, 2, "=RESIDUO(-3;2)+ENTERO(0,2)");
  type(5, 2, "=SI(Y(A3;A1>0);\"sí\";\"no\")");
  type(6, 2, "=CELDA(\"dirección\";C7)");
  type(7, 2, "=ESERR(B8)");
  type(8, 2, "=B8");  // a cycle of one: circular
  EXPECT_EQ(result(1, 2), Value(1.0));
  EXPECT_EQ(result(2, 2), Value(1.0));
  EXPECT_EQ(result(3, 2), Value(268.0));
  EXPECT_EQ(result(4, 2), Value(1.0));
  EXPECT_EQ(result(5, 2), Value("sí"));
  EXPECT_EQ(result(6, 2), Value("$C$7"));
  EXPECT_EQ(result(8, 2), Value(ErrorCode::Circular));
  EXPECT_EQ(result(7, 2), Value(true));

  type(1, 1, "5");  // dependents follow an edit
  EXPECT_EQ(result(1, 2), Value(5.0));
  EXPECT_EQ(result(2, 2), Value(5.0));
}

TEST_F(SheetChecks, SubtotalSkipsHiddenRowsAndNestedTotals) {
  for (int row = 1; row <= 4; ++row) type(row, 1, std::to_string(row).c_str());
  type(5, 1, "=subtotales(9;A1:A4)");
  sheet1->hiddenRows.insert(3);
  type(1, 3, "=SUBTOTALES(9;A1:A5)");
  type(2, 3, "=SUBTOTALES(109;A1:A5)");
  type(3, 3, "=SUMAR.SI(A1:A3;\">1\";B10)");
  type(10, 2, "10");
  type(11, 2, "20");
  type(12, 2, "30");
  engine().recalculateAll();
  EXPECT_EQ(result(5, 1), Value(10.0));
  EXPECT_EQ(result(1, 3), Value(10.0));
  EXPECT_EQ(result(2, 3), Value(7.0));
  EXPECT_EQ(result(3, 3), Value(50.0));
}

}  // namespace
}  // namespace brivane::formula
