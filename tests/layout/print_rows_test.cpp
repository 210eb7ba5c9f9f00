#include "layout/print_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "layout/print_model.h"

namespace brivane::layout {
namespace {

std::vector<PrintRow> printRows(std::initializer_list<std::int32_t> numbers) {
  std::vector<PrintRow> rows;
  for (const std::int32_t row : numbers) rows.push_back({row, 20});
  return rows;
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

// Which span owns its first printed cell, against testing every earlier span: random overlapping merges
// of every size, some as tall as the group.
TEST(PrintRowGroup, TheFirstMergeHoldingACellOwnsIt) {
  std::mt19937 random(76);
  std::vector<PrintRow> rows;
  for (std::int32_t r = 1; r <= 60; ++r) rows.push_back({r, 20});
  std::vector<std::int32_t> columns;
  for (std::int32_t c = 1; c <= 12; ++c) columns.push_back(c);
  for (const std::size_t count : {1u, 5u, 40u, 300u}) {
    std::vector<core::Range> merges;
    std::uniform_int_distribution<std::int32_t> row(1, 60);
    std::uniform_int_distribution<std::int32_t> col(1, 12);
    std::uniform_int_distribution<std::int32_t> tall(0, 8);
    for (std::size_t i = 0; i < count; ++i) {
      const std::int32_t r = row(random);
      const std::int32_t c = col(random);
      merges.push_back({r, c, i % 11 == 0 ? 60 : std::min(60, r + tall(random)), std::min(12, c + tall(random) / 2)});
    }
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

}  // namespace
}  // namespace brivane::layout
