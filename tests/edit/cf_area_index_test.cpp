/*
 * Holds CfAreaIndex to a plain scan over the areas of all rules. The random test builds the index
 * once, then asks it about many cells and compares both rulesAt and anyAt with byHand, the
 * reference. Rules are named by their index in the vector given to build. The second test covers
 * areas that leave the sheet or have their corners reversed.
 */
#include "edit/cf_area_index.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace brivane::edit {
namespace {

// The rules whose areas hold the cell, looked for one by one.
std::vector<std::uint32_t> byHand(const std::vector<CfRule>& rules, std::int32_t row, std::int32_t col) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    for (const core::Range& area : rules[i].areas) {
      if (area.contains(row, col)) {
        out.push_back(static_cast<std::uint32_t>(i));
        // A rule is listed once however many of its areas hold the cell; the outer loop leaves the
        // indices ascending, and rulesAt is held to that order as well.
        break;
      }
    }
  }
  return out;
}

TEST(CfAreaIndex, FindsWhatALookAtEveryAreaFinds) {
  std::mt19937 random(7);
  // Areas of every shape: cells, short and long runs, whole columns and rows, the whole sheet, and
  // corners at the sheet's edges; the cells asked about lie in, on the edges of and between them.
  const auto coordinate = [&](std::int32_t limit) {
    // Draws from 1 to 40, from the last 40 positions, from the whole span or from 1 to 2000; the
    // narrow bands make areas overlap often and touch the sheet's edges.
    switch (random() % 4) {
      case 0: return static_cast<std::int32_t>(1 + random() % 40);
      case 1: return limit - static_cast<std::int32_t>(random() % 40);
      case 2: return static_cast<std::int32_t>(1 + random() % static_cast<std::uint32_t>(limit));
      default: return static_cast<std::int32_t>(1 + random() % 2000);
    }
  };
  std::vector<CfRule> rules(60);
  std::vector<std::pair<std::int32_t, std::int32_t>> asked;
  for (CfRule& rule : rules) {
    for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) {
      const std::int32_t r1 = coordinate(core::kMaxRows);
      const std::int32_t c1 = coordinate(core::kMaxColumns);
      core::Range area{r1, c1, r1, c1};
      switch (random() % 4) {
        case 0: break;
        // The two corners are drawn independently and may come in either order.
        case 1: area = core::Range{r1, c1, coordinate(core::kMaxRows), coordinate(core::kMaxColumns)}.normalized(); break;
        case 2: area = core::Range{1, c1, core::kMaxRows, c1}; break;
        default: area = core::Range{r1, 1, r1, core::kMaxColumns}; break;
      }
      rule.areas.push_back(area);
      // Asks the 3 by 3 block around both corners. For an area that starts in row 1 or ends in the
      // last row this includes cells just outside the sheet.
      for (std::int32_t dr : {-1, 0, 1}) {
        for (std::int32_t dc : {-1, 0, 1}) {
          asked.emplace_back(area.r1 + dr, area.c1 + dc);
          asked.emplace_back(area.r2 + dr, area.c2 + dc);
        }
      }
    }
  }
  // One rule that covers the whole sheet and one without areas: the first must turn up for each
  // cell inside, the second for none.
  rules[5].areas.push_back(core::Range{1, 1, core::kMaxRows, core::kMaxColumns});
  rules[9].areas.clear();
  for (int i = 0; i < 2000; ++i) asked.emplace_back(coordinate(core::kMaxRows), coordinate(core::kMaxColumns));

  CfAreaIndex index;
  index.build(rules);
  std::vector<std::uint32_t> found;
  for (const auto& [row, col] : asked) {
    // The same vector serves for every query, so rulesAt has to replace what the last one left
    // there.
    index.rulesAt(row, col, found);
    const std::vector<std::uint32_t> expected = byHand(rules, row, col);
    ASSERT_EQ(found, expected) << row << "," << col;
    EXPECT_EQ(index.anyAt(row, col), !expected.empty()) << row << "," << col;
  }
}

TEST(CfAreaIndex, AreasPastTheSheetAndReversedOnesHoldNothingOutside) {
  std::vector<CfRule> rules(2);
  rules[0].areas = {core::Range{5, 5, 2'000'000'000, 2'000'000'000}};
  // Put in order, the first of these would cover 3 to 9 and so hold the cell (4, 4) asked below;
  // as it stands it must hold nothing. Row and column 0 lie before the sheet's first cell.
  rules[1].areas = {core::Range{9, 9, 3, 3}, core::Range{0, 0, 0, 0}};
  CfAreaIndex index;
  index.build(rules);
  std::vector<std::uint32_t> found;
  index.rulesAt(core::kMaxRows, core::kMaxColumns, found);
  EXPECT_EQ(found, std::vector<std::uint32_t>{0});
  index.rulesAt(4, 4, found);
  EXPECT_TRUE(found.empty());
  EXPECT_FALSE(index.anyAt(0, 0));
  EXPECT_FALSE(index.anyAt(-3, 5));
}

}  // namespace
}  // namespace brivane::edit
