#include "model/cell_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

namespace brivane::model {
namespace {

using Visit = std::tuple<std::int32_t, std::int32_t, double>;

std::vector<Visit> visitsIn(const CellStore& store, const core::Range& range) {
  std::vector<Visit> out;
  store.forEachIn(range, [&](std::int32_t row, std::int32_t col, const Cell& cell) {
    out.emplace_back(row, col, std::get<double>(cell.value));
  });
  return out;
}

// The store against an ordered map under a seeded mix of inserts, replacements and erases.
TEST(CellStore, MatchesAnOrderedMap) {
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> pickRow(1, 3000);
  std::uniform_int_distribution<int> pickCol(1, 40);
  std::uniform_int_distribution<int> pickOp(0, 9);
  CellStore store;
  std::map<std::pair<int, int>, double> expected;
  for (int step = 0; step < 60000; ++step) {
    const int row = pickRow(random);
    const int col = pickCol(random);
    if (pickOp(random) < 3) {
      EXPECT_EQ(store.erase(row, col), expected.erase({row, col}) == 1);
    } else {
      auto [cell, inserted] = store.findOrInsert(row, col);
      EXPECT_EQ(inserted, expected.count({row, col}) == 0);
      cell->value = static_cast<double>(step);
      expected[{row, col}] = step;
    }
  }
  ASSERT_EQ(store.size(), expected.size());
  std::vector<Visit> all;
  store.forEach([&](std::int32_t r, std::int32_t c, const Cell& cell) { all.emplace_back(r, c, std::get<double>(cell.value)); });
  std::vector<Visit> want;
  for (const auto& [key, value] : expected) want.emplace_back(key.first, key.second, value);
  EXPECT_EQ(all, want);
  for (const auto& [key, value] : expected) {
    const Cell* cell = store.find(key.first, key.second);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(std::get<double>(cell->value), value);
  }
  int minRow = 1 << 30, minCol = 1 << 30, maxRow = 0, maxCol = 0;
  for (const auto& [key, value] : expected) {
    minRow = std::min(minRow, key.first);
    maxRow = std::max(maxRow, key.first);
    minCol = std::min(minCol, key.second);
    maxCol = std::max(maxCol, key.second);
  }
  EXPECT_EQ(store.bounds(), (core::Range{minRow, minCol, maxRow, maxCol}));

  const core::Range window{2900, 35, 100, 3};  // corners in any order
  std::vector<Visit> inWindow;
  for (const auto& visit : want) {
    const auto [r, c, v] = visit;
    if (r >= 100 && r <= 2900 && c >= 3 && c <= 35) inWindow.push_back(visit);
  }
  EXPECT_EQ(visitsIn(store, window), inWindow);
}

TEST(CellStore, PointersStayValidWhileOtherCellsChange) {
  CellStore store;
  Cell* kept = store.findOrInsert(500, 7).first;
  kept->value = 42.0;
  for (int row = 1; row <= 20000; ++row) store.findOrInsert(row, 1 + row % 50).first->value = 1.0;
  for (int row = 1; row <= 20000; row += 2) store.erase(row, 1 + row % 50);
  EXPECT_EQ(store.find(500, 7), kept);
  EXPECT_EQ(std::get<double>(kept->value), 42.0);
}

TEST(CellStore, BoundsFollowErasures) {
  CellStore store;
  EXPECT_FALSE(store.bounds());
  store.findOrInsert(5, 2);
  store.findOrInsert(2, 4);
  store.findOrInsert(1048576, 16384);
  EXPECT_EQ(store.bounds(), (core::Range{2, 2, 1048576, 16384}));
  EXPECT_TRUE(store.erase(1048576, 16384));
  EXPECT_EQ(store.bounds(), (core::Range{2, 2, 5, 4}));
  EXPECT_TRUE(store.erase(5, 2));
  EXPECT_EQ(store.bounds(), (core::Range{2, 4, 2, 4}));
  EXPECT_TRUE(store.erase(2, 4));
  EXPECT_FALSE(store.bounds());
  store.findOrInsert(9, 9);
  EXPECT_EQ(store.bounds(), (core::Range{9, 9, 9, 9}));
}

TEST(CellStore, SparseWalksAndOddPositions) {
  CellStore store;
  store.findOrInsert(1, 1).first->value = 1.0;
  store.findOrInsert(1048576, 1).first->value = 2.0;
  store.findOrInsert(700000, 16384).first->value = 3.0;
  EXPECT_EQ(visitsIn(store, {1, 1, 1048576, 1}), (std::vector<Visit>{{1, 1, 1.0}, {1048576, 1, 2.0}}));
  EXPECT_EQ(visitsIn(store, {-5, -5, 2000000, 20000}).size(), 3u);
  EXPECT_TRUE(visitsIn(store, {2, 2, 699999, 16384}).empty());
  for (auto [row, col] : {std::pair{0, 1}, {1, 0}, {-1, -1}, {1048577, 1}, {1, 16385}, {INT32_MIN, INT32_MAX}}) {
    EXPECT_EQ(store.find(row, col), nullptr);
    EXPECT_FALSE(store.erase(row, col));
    EXPECT_THROW(store.findOrInsert(row, col), std::out_of_range);
  }
  EXPECT_EQ(store.size(), 3u);
}

TEST(CellStore, MoveKeepsCellsAndClearEmpties) {
  CellStore store;
  for (int col = 16384; col >= 1; col -= 3) store.findOrInsert(10, col).first->formula = "X";
  const Cell* cell = store.find(10, 16384);
  CellStore moved(std::move(store));
  EXPECT_EQ(moved.find(10, 16384), cell);
  EXPECT_EQ(moved.size(), 5462u);
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.find(10, 16384), nullptr);
  const auto keys = moved.keys();
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_FALSE(moved.bounds());
  moved.findOrInsert(3, 3);
  EXPECT_EQ(moved.size(), 1u);
}

}  // namespace
}  // namespace brivane::model
