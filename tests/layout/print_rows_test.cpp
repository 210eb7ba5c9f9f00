#include "layout/print_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "layout/print_model.h"
#include "layout/print_positions.h"
#include "model/sheet.h"

namespace brivane::layout {
namespace {

std::vector<PrintRow> printRows(std::initializer_list<std::int32_t> numbers) {
  std::vector<PrintRow> rows;
  for (const std::int32_t row : numbers) rows.push_back({row, 20});
  return rows;
}

// Rows 1..last of 20 pixels, and columns 1..last.
std::vector<PrintRow> rowsUpTo(std::int32_t last) {
  std::vector<PrintRow> rows;
  for (std::int32_t r = 1; r <= last; ++r) rows.push_back({r, 20});
  return rows;
}
std::vector<std::int32_t> columnsUpTo(std::int32_t last) {
  std::vector<std::int32_t> columns;
  for (std::int32_t c = 1; c <= last; ++c) columns.push_back(c);
  return columns;
}

// Random overlapping merges over rows 1..lastRow and columns A..L, of every size: every eleventh as tall
// as the rows, every seventh nested at A1.
std::vector<core::Range> randomMerges(std::mt19937& random, std::size_t count, std::int32_t lastRow) {
  std::uniform_int_distribution<std::int32_t> row(1, lastRow);
  std::uniform_int_distribution<std::int32_t> col(1, 12);
  std::uniform_int_distribution<std::int32_t> size(0, 9);
  std::vector<core::Range> merges;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t r = row(random);
    const std::int32_t c = col(random);
    if (i % 7 == 3) {
      merges.push_back({1, 1, r, c});
    } else {
      merges.push_back({r, c, i % 11 == 0 ? lastRow : std::min(lastRow, r + size(random)), std::min(12, c + size(random) / 3)});
    }
  }
  return merges;
}

std::string described(const MergeSpan& s) {
  return std::string(s.anchored ? "anchored" : "apart") + " rows " + std::to_string(s.row0) + "-" +
         std::to_string(s.row1) + " cols " + std::to_string(s.col0) + "-" + std::to_string(s.col1) + " sides " +
         (s.topShown ? "t" : "") + (s.bottomShown ? "b" : "") + (s.leftShown ? "l" : "") + (s.rightShown ? "r" : "");
}

// A group prints rows 2, 4, 5 and 6 of the area A1:F6 (row 1 and row 3 are hidden, or row 3 is a title row
// another group prints) and columns B, C, D and F (A and E hidden).
TEST(PrintRowGroup, MergesOverRowsAndColumnsThatDoNotPrint) {
  const std::vector<PrintRow> rows = printRows({2, 4, 5, 6});
  const std::vector<std::int32_t> columns{2, 3, 4, 6};
  const struct {
    const char* merge;
    bool titleRow3;  // row 3 is a title row, not a hidden one
    const char* span;  // empty: the merge does not meet the group
  } cases[] = {
      {"B2:D4", false, "anchored rows 0-2 cols 0-3 sides tblr"},
      // Its first row or column is hidden: it prints from its first printed cell, without that side.
      {"A1:D2", false, "anchored rows 0-1 cols 0-3 sides br"},
      {"B3:C5", false, "anchored rows 1-3 cols 0-2 sides blr"},
      {"C4:E6", false, "anchored rows 1-4 cols 1-3 sides tbl"},
      // A shown row another group prints starts it: there it is that group's. One that starts above it
      // in hidden rows prints from its first printed row here.
      {"B3:C5", true, "apart rows 1-3 cols 0-2 sides blr"},
      {"B1:C5", true, "anchored rows 0-3 cols 0-2 sides blr"},
      // Wholly in hidden rows or columns: nothing to print.
      {"A2:A6", false, ""},
      {"B1:D1", false, ""},
      {"E3:E4", false, ""},
  };
  for (const auto& c : cases) {
    GroupEdges edges{1, 6, 1, 6, {}, {}, {}};
    if (c.titleRow3) edges.leftOutRows = {3};
    const PrintRowGroup group(rows, columns, {*core::tryParseRange(c.merge)}, edges);
    const std::string span = group.spans().empty() ? "" : described(group.spans().front());
    EXPECT_EQ(span, c.span) << c.merge;
  }
}

// Which span owns its first printed cell, against testing every earlier span.
TEST(PrintRowGroup, TheFirstMergeHoldingACellOwnsIt) {
  std::mt19937 random(76);
  const std::vector<PrintRow> rows = rowsUpTo(60);
  const std::vector<std::int32_t> columns = columnsUpTo(12);
  for (const std::size_t count : {1u, 5u, 40u, 300u}) {
    const std::vector<core::Range> merges = randomMerges(random, count, 60);
    const PrintRowGroup group(rows, columns, merges);
    const std::vector<MergeSpan>& spans = group.spans();
    ASSERT_EQ(spans.size(), count);
    for (std::size_t i = 0; i < spans.size(); ++i) {
      bool held = false;
      for (std::size_t j = 0; j < i && !held; ++j) {
        held = spans[i].row0 >= spans[j].row0 && spans[i].row0 < spans[j].row1 && spans[i].col0 >= spans[j].col0 &&
               spans[i].col0 < spans[j].col1;
      }
      EXPECT_EQ(group.ownsAnchor(i), !held) << count << " merges, merge " << i;
    }
  }
}

// The cells of a block, against the rule read cell by cell: the first merge (in the sheet's order) that
// holds a cell decides it; a cell no merge holds prints on its own, the first cell of the merge holding
// it prints that merge spanning, any other prints nothing; and merges whose first cell lies above or left
// of the block and is their own print there too, before the block's own rows. A block inside the sheet's
// 40 rows and 12 columns; with grid lines every position gets a cell, without them only stored cells and
// merges' first cells.
TEST(PrintRowGroup, BlocksFollowTheFirstMergeHoldingEachCell) {
  std::mt19937 random(81);
  const std::vector<PrintRow> rows = rowsUpTo(40);
  const std::vector<std::int32_t> columns = columnsUpTo(12);
  const auto described = [](const PrintCell& cell) {
    return cell.address + " " + std::to_string(cell.colSpan) + "x" + std::to_string(cell.rowSpan);
  };
  std::uniform_int_distribution<std::int32_t> row(1, 40);
  std::uniform_int_distribution<std::int32_t> col(1, 12);
  for (const std::size_t count : {1u, 6u, 30u, 120u}) {
    const std::vector<core::Range> merges = randomMerges(random, count, 40);
    const auto firstHolding = [&](std::int32_t r, std::int32_t c) -> const core::Range* {
      for (const core::Range& m : merges) {
        if (m.contains(r, c)) return &m;
      }
      return nullptr;
    };
    const auto owns = [&](const core::Range& m) { return firstHolding(m.r1, m.c1) == &m; };
    const auto spanOf = [](const core::Range& m) {
      return core::columnLetters(m.c1) + std::to_string(m.r1) + " " + std::to_string(m.c2 - m.c1 + 1) + "x" +
             std::to_string(m.r2 - m.r1 + 1);
    };
    for (const bool gridlines : {true, false}) {
      model::Sheet sheet("s1", "Hoja1");
      for (int k = 0; k < 60; ++k) sheet.setCell(row(random), col(random), model::Cell::number(k));
      PrintCellContext context(sheet, {});
      const PrintPositions positions(sheet, columns, gridlines);
      const PrintRowGroup group(rows, columns, merges);
      // Rows 10..25 and columns D..I of the sheet.
      const std::size_t rowFirst = 9, rowEnd = 25, colFirst = 3, colEnd = 9;
      std::vector<std::string> expected;
      for (std::size_t r = 0; r < rowEnd; ++r) {
        const auto number = static_cast<std::int32_t>(r + 1);
        for (std::size_t c = 0; c < colEnd; ++c) {
          const auto letter = static_cast<std::int32_t>(c + 1);
          const core::Range* m = firstHolding(number, letter);
          const bool inside = r >= rowFirst && c >= colFirst;
          if (m == nullptr || m->r1 != number || m->c1 != letter) {
            if (inside && m == nullptr && (gridlines || sheet.findCell(number, letter) != nullptr)) {
              expected.push_back(std::to_string(r) + ": " + core::columnLetters(letter) + std::to_string(number) + " 1x1");
            }
            continue;
          }
          // Its own first cell: inside the block, or one that reaches into it from above or the left.
          if (inside || (m->r2 > static_cast<std::int32_t>(rowFirst) && m->c2 > static_cast<std::int32_t>(colFirst) &&
                         r < rowEnd)) {
            if (owns(*m)) expected.push_back(std::to_string(r) + ": " + spanOf(*m));
          }
        }
      }
      std::vector<std::string> printed;
      for (const BlockRow& blockRow : group.block(context, positions, rows, columns, rowFirst, rowEnd, colFirst, colEnd)) {
        for (const PrintCell& cell : blockRow.cells) printed.push_back(std::to_string(blockRow.position) + ": " + described(cell));
      }
      EXPECT_EQ(printed, expected) << count << " merges, grid lines " << gridlines;
    }
  }
}

}  // namespace
}  // namespace brivane::layout
