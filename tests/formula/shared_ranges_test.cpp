// Ranges shared within a recalculation: summaries of running ranges and column totals answer as the
// functions do over the cells, and a rectangle still holding a formula to be evaluated is not shared.
#include <gtest/gtest.h>

#include <string>

#include "eval_fixture.h"
#include "formula/engine.h"

namespace brivane::formula {
namespace {

model::CellValue typed(const char* text) { return model::CellValue(std::in_place_index<3>, std::string(text)); }

class SharedRanges : public testing::EvalFixture {
 protected:
  void formula(std::int32_t row, std::int32_t col, const std::string& text) {
    sheet1->setCell(row, col, model::Cell{model::CellType::Number, {}, text, 0});
  }
  model::CellValue value(std::int32_t row, std::int32_t col) {
    const model::Cell* cell = sheet1->findCell(row, col);
    EXPECT_NE(cell, nullptr) << row << "," << col;
    return cell != nullptr ? cell->value : model::CellValue();
  }
};

TEST_F(SharedRanges, RunningAggregatesOverMixedCells) {
  // A: 1, "x", TRUE, blank, 2.5, -3, #N/A, 4. Texts, booleans and blanks inside a range count for
  // nothing; the first error stops all but the count.
  set(sheet1, 1, 1, model::Cell::number(1));
  set(sheet1, 2, 1, model::Cell::text("x"));
  set(sheet1, 3, 1, model::Cell{model::CellType::Boolean, true, {}, 0});
  set(sheet1, 5, 1, model::Cell::number(2.5));
  set(sheet1, 6, 1, model::Cell::number(-3));
  set(sheet1, 7, 1, model::Cell{model::CellType::Error, typed("#N/A"), {}, 0});
  set(sheet1, 8, 1, model::Cell::number(4));
  const char* functions[] = {"SUMA", "MAX", "MIN", "CONTAR", "PROMEDIO"};
  for (std::int32_t row = 1; row <= 8; ++row) {
    for (std::int32_t f = 0; f < 5; ++f) {
      formula(row, 2 + f, std::string("=") + functions[f] + "(A$1:A" + std::to_string(row) + ")");
    }
  }
  Engine(workbook).recalculateAll();
  const model::CellValue na = typed("#N/A");
  struct Row {
    model::CellValue sum, max, min, count, average;
  };
  const Row expected[] = {
      {1.0, 1.0, 1.0, 1.0, 1.0},       {1.0, 1.0, 1.0, 1.0, 1.0}, {1.0, 1.0, 1.0, 1.0, 1.0},
      {1.0, 1.0, 1.0, 1.0, 1.0},       {3.5, 2.5, 1.0, 2.0, 1.75},
      {0.5, 2.5, -3.0, 3.0, 0.166666666666667},  // 0.5 / 3 to 15 digits
      {na, na, na, 3.0, na},           {na, na, na, 4.0, na},
  };
  for (std::int32_t row = 1; row <= 8; ++row) {
    const Row& want = expected[row - 1];
    EXPECT_EQ(value(row, 2), want.sum) << "row " << row;
    EXPECT_EQ(value(row, 3), want.max) << "row " << row;
    EXPECT_EQ(value(row, 4), want.min) << "row " << row;
    EXPECT_EQ(value(row, 5), want.count) << "row " << row;
    EXPECT_EQ(value(row, 6), want.average) << "row " << row;
  }
}

TEST_F(SharedRanges, RunningSumsAddInRowOrder) {
  // 0.1 added row by row: each total is the running sum of a plain left-to-right loop, rounded to 15
  // significant digits as SUM rounds (0.1 + 0.2 is 0.30000000000000004 before rounding). The figures
  // are Python's: float('%.15g' % s) over s += 0.1.
  for (std::int32_t row = 1; row <= 300; ++row) {
    set(sheet1, row, 1, model::Cell::number(0.1));
    formula(row, 2, "=SUMA(A$1:A" + std::to_string(row) + ")");
  }
  Engine(workbook).recalculateAll();
  EXPECT_EQ(value(1, 2), model::CellValue(0.1));
  EXPECT_EQ(value(3, 2), model::CellValue(0.3));
  EXPECT_EQ(value(10, 2), model::CellValue(1.0));
  EXPECT_EQ(value(299, 2), model::CellValue(29.9000000000002));
  EXPECT_EQ(value(300, 2), model::CellValue(30.0000000000002));
}

TEST_F(SharedRanges, RunningExtremeOverItsOwnColumn) {
  set(sheet1, 1, 1, model::Cell::number(1));
  for (std::int32_t row = 2; row <= 500; ++row) formula(row, 1, "=MAX(A$1:A" + std::to_string(row - 1) + ")+1");
  Engine(workbook).recalculateAll();
  for (const std::int32_t row : {2, 64, 65, 66, 300, 500}) EXPECT_EQ(value(row, 1), model::CellValue(double(row)));
}

TEST_F(SharedRanges, ShareOfAColumnOfFormulas) {
  for (std::int32_t row = 1; row <= 200; ++row) {
    set(sheet1, row, 1, model::Cell::number(row));
    formula(row, 2, "=A" + std::to_string(row) + "*2");
    formula(row, 3, "=B" + std::to_string(row) + "/SUMA(B:B)");
  }
  Engine engine(workbook);
  engine.recalculateAll();
  // The column holds 2, 4, ..., 400: 40,200 in all.
  for (const std::int32_t row : {1, 77, 200}) EXPECT_EQ(value(row, 3), model::CellValue(row * 2 / 40200.0));
  // An edit reaches every share through the total.
  const model::CellValue ten = 10.0;
  engine.setCellInput(*sheet1, 1, 1, &ten);
  EXPECT_EQ(value(1, 3), model::CellValue(20 / 40218.0));
  EXPECT_EQ(value(200, 3), model::CellValue(400 / 40218.0));
}

TEST_F(SharedRanges, ARangeWithAFormulaStillToComeIsNotShared) {
  // A5 is a formula the engine never registered, so nothing orders it after A2, which it reads; it is
  // evaluated first and sees A2's old value. B6 reads the same rectangle after A2 and must see the new.
  set(sheet1, 1, 1, model::Cell::number(1));
  set(sheet1, 3, 1, model::Cell::number(1));
  Engine engine(workbook);
  formula(2, 1, "=A1+10");
  formula(6, 2, "=SUMA(A1:A3)");
  engine.rebuild();
  formula(5, 1, "=SUMA(A1:A3)");
  engine.recalculateAll();
  EXPECT_EQ(value(5, 1), model::CellValue(2.0));
  EXPECT_EQ(value(6, 2), model::CellValue(13.0));
}

}  // namespace
}  // namespace brivane::formula
