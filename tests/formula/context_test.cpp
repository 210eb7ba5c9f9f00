/*
 * Tests WorkbookContext, through which formulas read cells, ranges, formula texts, hidden rows,
 * the clock and random numbers. The fixture supplies a workbook with the sheets Hoja1 and Hoja2; a
 * test stores cells first and then asks a context placed on Hoja1, where an empty sheet name means
 * that sheet. Much of the file concerns ranges: they keep their full nominal size while holding
 * only stored cells when sparse, and are laid out in full when small or well filled. The last test
 * shares such ranges between requests through a RangeCache.
 */
#include "formula/context.h"

#include <gtest/gtest.h>

#include "eval_fixture.h"

namespace brivane::formula {
namespace {

class Context : public testing::EvalFixture {
 protected:
  // Builds a new context for each request, and the Value is used after that context is gone, so a
  // range must not depend on the context that made it.
  Value range(std::string_view sheetName, RangeRequest request) {
    WorkbookContext context(workbook, sheet1, 1, 1);
    return context.rangeValues(sheetName, request);
  }
};

TEST_F(Context, CellValues) {
  set(sheet1, 2, 2, model::Cell::date(45000));
  set(sheet1, 3, 3, model::Cell{model::CellType::Text, 7.0, {}, 0});
  set(sheet1, 4, 4, model::Cell{model::CellType::Error, std::string("#N/D"), {}, 0});
  set(sheet1, 5, 5, model::Cell{model::CellType::Error, std::string("oops"), {}, 0});
  set(sheet1, 6, 6, model::Cell::boolean(true));
  set(sheet2, 1, 1, model::Cell::text("otra"));
  WorkbookContext context(workbook, sheet1, 1, 1);
  EXPECT_EQ(context.cellValue("", 2, 2), Value(45000.0));  // dates are numbers
  EXPECT_EQ(context.cellValue("", 3, 3), Value(7.0));      // the value's kind decides
  // Error cells store the Spanish text, which is mapped back to its code; a text that names no
  // error, like "oops" below, becomes #VALUE!.
  EXPECT_EQ(context.cellValue("", 4, 4), Value(ErrorCode::NA));
  EXPECT_EQ(context.cellValue("", 5, 5), Value(ErrorCode::Value));
  EXPECT_EQ(context.cellValue("", 6, 6), Value(true));
  EXPECT_TRUE(context.cellValue("", 9, 9).isBlank());
  // Sheet names match regardless of case and surrounding blanks.
  EXPECT_EQ(context.cellValue(" hoja2 ", 1, 1), Value("otra"));
  EXPECT_EQ(context.cellValue("Nada", 1, 1), Value(ErrorCode::Ref));
  // Rows run from 1 to 1048576 and columns from 1 to 16384; one step outside either gives #REF!,
  // as an unknown sheet does.
  EXPECT_EQ(context.cellValue("", 0, 1), Value(ErrorCode::Ref));
  EXPECT_EQ(context.cellValue("", 1048577, 1), Value(ErrorCode::Ref));
  EXPECT_EQ(context.cellValue("", 1, 16385), Value(ErrorCode::Ref));
  EXPECT_TRUE(cellToValue(nullptr).isBlank());
}

TEST_F(Context, WholeColumnKeepsItsFullSize) {
  set(sheet1, 10, 1, model::Cell::number(10));
  set(sheet1, 3, 1, model::Cell::number(3));
  // The request lists row, column, row, column, counted from 1.
  const Value column = range("", {1, 1, 1048576, 1, true, false});
  ASSERT_TRUE(column.isRange());
  const Range& a = column.range();
  EXPECT_EQ(a.rows(), 1048576u);
  EXPECT_EQ(a.cols(), 1u);
  EXPECT_EQ(a.sourceRow(), 1);
  EXPECT_EQ(a.sourceSheet(), std::optional<std::string>("Hoja1"));
  // at() counts from 0 within the range, while sourceRow() is a sheet row counted from 1: index 2
  // here is row 3.
  EXPECT_EQ(a.at(2, 0), Value(3.0));
  EXPECT_EQ(a.at(9, 0), Value(10.0));
  EXPECT_TRUE(a.at(1048575, 0).isBlank());
  EXPECT_EQ(a.held().size(), 2u);  // what the sheet stores, not a million blanks
  // The head reaches down to the last held cell, here row 10, and not to the bottom of the column.
  EXPECT_EQ(a.headRows(), 10u);

  const Value empty = range("Hoja2", {1, 1, 1048576, 1, true, false});
  ASSERT_TRUE(empty.isRange());
  EXPECT_EQ(empty.range().rows(), 1048576u);
  EXPECT_TRUE(empty.range().held().empty());
  const Value below = range("", {20, 2, 1048576, 2, true, false});  // B20:B1048576
  ASSERT_TRUE(below.isRange());
  // Both ends count: 1048576 - 20 + 1 = 1048557.
  EXPECT_EQ(below.range().rows(), 1048557u);
  EXPECT_EQ(below.range().sourceRow(), 20);
}

TEST_F(Context, CornersInAnyOrder) {
  set(sheet1, 4, 3, model::Cell::text("x"));
  // The corners are sorted for rows and columns separately: rows 5 and 3 become 3 to 5, columns
  // stay 2 to 3. Position (1, 1) is then row 4, column 3, the cell set above.
  const Value block = range("", {5, 2, 3, 3, false, false});  // B5:C3
  ASSERT_TRUE(block.isRange());
  EXPECT_EQ(block.range().rows(), 3u);
  EXPECT_EQ(block.range().cols(), 2u);
  EXPECT_EQ(block.range().sourceRow(), 3);
  EXPECT_EQ(block.range().sourceCol(), 2);
  EXPECT_EQ(block.range().at(1, 1), Value("x"));
}

TEST_F(Context, HugeRectanglesCostWhatTheSheetHolds) {
  set(sheet1, 5, 4, model::Cell::number(1));
  set(sheet1, 1048576, 16384, model::Cell::number(2));
  // This rectangle has 2^20 * 2^14 = 2^34 positions, so its cost must follow the two stored cells
  // instead of its area.
  const Value whole = range("", {1, 1, 1048576, 16384, false, false});  // A1:XFD1048576
  ASSERT_TRUE(whole.isRange());
  EXPECT_EQ(whole.range().rows(), 1048576u);
  EXPECT_EQ(whole.range().cols(), 16384u);
  EXPECT_EQ(whole.range().held().size(), 2u);
  EXPECT_EQ(whole.range().at(4, 3), Value(1.0));
  EXPECT_EQ(whole.range().at(1048575, 16383), Value(2.0));
  // Laying such a rectangle out, whole or up to its last held cell, is refused with #VALUE!.
  const auto refusal = [](auto&& layOut) {
    try {
      layOut();
    } catch (const ErrorSignal& signal) {
      // Only an ErrorSignal carrying #VALUE! counts as the refusal; a normal return falls through
      // to false.
      return signal.code == ErrorCode::Value;
    }
    return false;
  };
  EXPECT_TRUE(refusal([&] { (void)whole.range().cells(); }));
  // The last held cell is the bottom right corner, so the head is as large as the whole rectangle
  // and is refused too.
  EXPECT_TRUE(refusal([&] { (void)whole.range().head(); }));

  const Value tall = range("", {1, 1, 1048575, 2, false, false});
  ASSERT_TRUE(tall.isRange());
  EXPECT_EQ(tall.range().rows(), 1048575u);
  EXPECT_EQ(tall.range().held().size(), 0u);  // (5, 4) lies outside two columns
  EXPECT_EQ(range("Nada", {1, 1, 2, 2, false, false}), Value(ErrorCode::Ref));
  EXPECT_EQ(range("", {0, 1, 2, 2, false, false}), Value(ErrorCode::Ref));
}

TEST_F(Context, SmallOrMostlyFilledRectanglesAreDenseOthersSparse) {
  set(sheet1, 2, 2, model::Cell::number(4));
  // Four columns of this many rows fill the dense limit exactly; one more row exceeds it by four
  // cells.
  const auto rows = static_cast<std::int32_t>(kDenseRangeCells / 4);
  const Value small = range("", {1, 1, rows, 4, false, false});
  ASSERT_TRUE(small.isRange());
  EXPECT_FALSE(small.range().isSparse());
  EXPECT_EQ(small.range().cells().size(), kDenseRangeCells);
  const Value large = range("", {1, 1, rows + 1, 4, false, false});
  ASSERT_TRUE(large.isRange());
  EXPECT_TRUE(large.range().isSparse());
  EXPECT_EQ(large.range().held().size(), 1u);
  // Within the limit a sparse range still lays out every position for the functions that need them.
  EXPECT_EQ(large.range().cells().size(), kDenseRangeCells + 4);
  // Cells are laid out row by row: B2 is row 1, column 1 from 0, so its index is 1 * 4 + 1 = 5.
  EXPECT_EQ(large.range().cells()[5], Value(4.0));
  EXPECT_EQ(large.range().at(1, 1), Value(4.0));
  // Half of it filled (columns C and D), it is laid out.
  for (std::int32_t row = 1; row <= rows + 1; ++row) {
    set(sheet1, row, 3, model::Cell::number(row));
    set(sheet1, row, 4, model::Cell::text("d"));
  }
  // Columns C and D are full and B2 is still set, so 2 * (rows + 1) + 1 of the 4 * (rows + 1)
  // cells are held, just over half. The size is the same as that of the sparse range above; only
  // the filling has changed.
  const Value filled = range("", {1, 1, rows + 1, 4, false, false});
  ASSERT_TRUE(filled.isRange());
  EXPECT_FALSE(filled.range().isSparse());
  EXPECT_EQ(filled.range().at(rows, 2), Value(static_cast<double>(rows + 1)));
  EXPECT_TRUE(filled.range().at(rows, 0).isBlank());
}

TEST_F(Context, FormulaTextHiddenRowsAndPosition) {
  set(sheet1, 1, 1, model::Cell{model::CellType::Number, 2.0, std::string("=1+1"), 0});
  set(sheet1, 1, 2, model::Cell{model::CellType::Number, 2.0, std::string(""), 0});
  sheet1->hiddenRows.insert(4);
  WorkbookContext context(workbook, sheet1, 3, 2);
  EXPECT_EQ(context.formulaText("", 1, 1), std::optional<std::string>("=1+1"));
  // An empty formula string counts as no formula, just as a missing sheet does.
  EXPECT_EQ(context.formulaText("", 1, 2), std::nullopt);
  EXPECT_EQ(context.formulaText("Nada", 1, 1), std::nullopt);
  EXPECT_TRUE(context.isRowHidden("", 4));
  EXPECT_FALSE(context.isRowHidden("Nada", 4));
  EXPECT_EQ(context.currentCell(), (core::CellRef{3, 2, false, false}));
  EXPECT_EQ(context.currentSheetName(), "Hoja1");
  EXPECT_EQ(context.sheetNames(), (std::vector<std::string>{"Hoja1", "Hoja2"}));
  // Row 0 is no cell, so this context has no current position.
  WorkbookContext nowhere(workbook, sheet1, 0, 5);
  EXPECT_EQ(nowhere.currentCell(), std::nullopt);
}

TEST_F(Context, RandomSource) {
  WorkbookContext context(workbook, sheet1, 1, 1);
  // Seeding waits for the first draw, so a context that never draws stays unseeded.
  EXPECT_FALSE(context.randomSeeded());
  const double a = context.random();
  const double b = context.random();
  EXPECT_TRUE(context.randomSeeded());
  EXPECT_NE(a, b);
  for (const double x : {a, b}) {
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
  }
  // A known seed gives the generator's known sequence: the standard fixes the 10000th output of
  // MT19937-64 seeded with 5489 as 9981545732273789042; a draw is its top 53 bits scaled by 2^-53.
  WorkbookContext seeded(workbook, sheet1, 1, 1);
  seeded.seedRandom(5489);
  // Drops the first 9999 draws so that the next is the 10000th; this relies on each draw using
  // exactly one generator output.
  for (int i = 1; i < 10000; ++i) seeded.random();
  EXPECT_DOUBLE_EQ(seeded.random(), static_cast<double>(9981545732273789042ULL >> 11) * 0x1.0p-53);
  WorkbookContext injected(workbook, sheet1, 1, 1);
  injected.randomFunction = [] { return 0.25; };
  // The injected function replaces the generator, which is therefore never seeded.
  EXPECT_EQ(injected.random(), 0.25);
  EXPECT_FALSE(injected.randomSeeded());
}

TEST_F(Context, ClockFallsBackToTheMachine) {
  WorkbookContext context(workbook, sheet1, 1, 1);
  // With no clock set, the context still hands out a callable one; setClock then replaces it,
  // which gives tests a fixed time.
  EXPECT_TRUE(static_cast<bool>(context.clock()));
  const core::LocalTime fixed{2024, 3, 5, 2, 10, 30, 0};
  context.setClock([fixed] { return fixed; });
  EXPECT_EQ(context.clock()(), fixed);
}

TEST_F(Context, RangeCacheSharesRectanglesWithoutFormulas) {
  for (int r = 1; r <= 40; ++r) set(sheet1, r, 1, model::Cell::number(r));
  set(sheet1, 1, 2, model::Cell{model::CellType::Number, 2.0, std::string("=A1*2"), 0});
  // Declared before the context, which is given its address, so it is destroyed after it.
  RangeCache cache;
  WorkbookContext context(workbook, sheet1, 1, 3);
  context.setRangeCache(&cache);
  const Value first = context.rangeValues("", {1, 1, 40, 1, false, false});
  // The same rectangle with its corners swapped must find the first request's entry, so corners
  // are put in order before the cache is consulted.
  const Value second = context.rangeValues("", {40, 1, 1, 1, false, false});
  ASSERT_TRUE(first.isRange());
  // Compares addresses, not contents: equal cells in two separate copies would fail here.
  EXPECT_EQ(&first.range().cells(), &second.range().cells());  // one shared block
  EXPECT_EQ(cache.size(), 1u);
  // B1 holds a formula, whose result may change on recalculation, so a kept copy could go stale.
  context.rangeValues("", {1, 1, 40, 2, false, false});  // holds a formula cell: never kept
  EXPECT_EQ(cache.size(), 1u);
  // Three cells leave no entry, while the forty above did.
  context.rangeValues("", {1, 1, 3, 1, false, false});  // too small to be worth an entry
  EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace brivane::formula
