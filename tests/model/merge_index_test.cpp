#include "model/merge_index.h"

#include <gtest/gtest.h>

#include <optional>

#include "model/sheet.h"

namespace brivane::model {
namespace {

// The first merge of the sheet's list that holds a cell decides it, whatever the others hold.
TEST(MergeIndex, TheFirstMergeHoldingACell) {
  Sheet sheet("s1", "Hoja1");
  // Out of order, one written from its far corner, one tall, one that does not read (it takes no place
  // in the list the index numbers), and two overlapping ones, the later one larger.
  sheet.merged = {"E5:F5", "C3:A2", "oops", "H1:H40", "B7:D9", "A5:B5", "C8:C8", "A1:Z100"};
  const MergeIndex index(sheet);
  EXPECT_FALSE(index.empty());
  const struct {
    std::int32_t row, col;
    std::optional<std::size_t> first;
  } cases[] = {
      {2, 1, 1},   {3, 3, 1},  {5, 6, 0},  {5, 1, 4},  {40, 8, 2}, {1, 8, 2},
      {8, 3, 3},   {9, 4, 3},  // C8 lies in B7:D9 too, which comes first
      {4, 4, 6},   {100, 26, 6}, {41, 8, 6},  // only the large one
      {101, 1, std::nullopt}, {1, 27, std::nullopt}, {0, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(index.firstAt(c.row, c.col), c.first) << c.row << "," << c.col;
    EXPECT_EQ(index.holds(c.row, c.col), c.first.has_value()) << c.row << "," << c.col;
  }
  EXPECT_TRUE(MergeIndex(Sheet("s2", "Vacía")).empty());
  EXPECT_FALSE(MergeIndex().holds(3, 3));
}

}  // namespace
}  // namespace brivane::model
