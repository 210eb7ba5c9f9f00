// Which neighbours leave room for a text: the sheet's own answer of which merged range holds a cell, and
// whether it holds something, asked in an order that keeps changing rows.
#include "render/cell/cell_spill.h"

#include <gtest/gtest.h>

#include <string>

#include "model/sheet.h"

namespace brivane::render {
namespace {

TEST(SpillNeighbours, FreeWhereNoMergeAndNoValue) {
  model::Sheet sheet;
  // A wide merge with a short one inside its columns and rows, one that starts left of another and ends
  // inside it, two whole columns, and one written with its corners swapped.
  sheet.merged = {"B2:H4", "C3:D3", "J1:L6", "K5:N9", "P1:Q1048576", "T8:R6"};
  sheet.setCell(1, 3, model::Cell::text("x"));
  sheet.setCell(7, 2, model::Cell::number(1));
  sheet.setCell(10, 5, model::Cell::text(""));
  const SpillNeighbours neighbours(sheet);
  for (const std::int32_t row : {3, 1, 5, 4, 9, 7, 2, 10, 1048576, 6, 3}) {
    for (std::int32_t col = 1; col <= 22; ++col) {
      model::Cell scratch;
      const bool inMerge = sheet.mergedRangeAt(row, col).has_value();
      const bool holds = holdsContent(sheet.peekCell(row, col, scratch));
      const std::string where = core::columnLetters(col) + std::to_string(row);
      EXPECT_EQ(neighbours.merged(row, col), inMerge) << where;
      EXPECT_EQ(neighbours.free(row, col), !inMerge && !holds) << where;
    }
  }
}

}  // namespace
}  // namespace brivane::render
