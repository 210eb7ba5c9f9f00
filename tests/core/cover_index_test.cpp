#include "core/cover_index.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>
#include <vector>

namespace brivane::core {
namespace {

using Box = CoverIndex::Box;

std::optional<std::size_t> firstByTestingEach(const std::vector<Box>& boxes, std::int32_t row, std::int32_t col) {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    if (row >= b.r1 && row <= b.r2 && col >= b.c1 && col <= b.c2) return i;
  }
  return std::nullopt;
}

TEST(CoverIndex, EdgesOfTheNumbers) {
  // Boxes reaching the largest numbers, an empty one (last row before the first) and a single point.
  const std::vector<Box> boxes{{5, 5, 4, 9}, {INT32_MAX, 1, INT32_MAX, INT32_MAX}, {-3, -3, -3, -3}, {1, 1, INT32_MAX, 2}};
  const CoverIndex index(boxes);
  const struct {
    std::int32_t row, col;
    std::optional<std::size_t> first;
  } cases[] = {
      {INT32_MAX, INT32_MAX, 1}, {INT32_MAX, 2, 1}, {INT32_MAX - 1, 2, 3}, {-3, -3, 2}, {-3, -2, std::nullopt},
      {5, 5, std::nullopt}, {5, 2, 3},  // the empty box holds nothing
      {INT32_MIN, 1, std::nullopt}, {7, INT32_MIN, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(index.firstAt(c.row, c.col), c.first) << c.row << "," << c.col;
  EXPECT_TRUE(CoverIndex().empty());
  EXPECT_TRUE(CoverIndex(std::vector<Box>{{2, 2, 1, 1}}).empty());
  EXPECT_EQ(CoverIndex().firstAt(1, 1), std::nullopt);
}

// Against testing every box in turn, on many overlapping boxes of every size, nested ones among them.
TEST(CoverIndex, AgreesWithTestingEveryBox) {
  std::mt19937 random(81);
  for (const std::size_t count : {1u, 2u, 5u, 40u, 300u}) {
    std::uniform_int_distribution<std::int32_t> start(1, 60);
    std::uniform_int_distribution<std::int32_t> length(0, 30);
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < count; ++i) {
      const std::int32_t r = start(random);
      const std::int32_t c = start(random);
      if (i % 9 == 4) {
        boxes.push_back({1, 1, r, c});  // nested at the corner
      } else {
        boxes.push_back({r, c, r + length(random), c + (i % 5 == 0 ? 0 : length(random))});
      }
    }
    const CoverIndex index(boxes);
    for (std::int32_t row = 0; row <= 95; ++row) {
      for (std::int32_t col = 0; col <= 95; ++col) {
        ASSERT_EQ(index.firstAt(row, col), firstByTestingEach(boxes, row, col)) << count << " boxes at " << row << "," << col;
      }
    }
  }
}

}  // namespace
}  // namespace brivane::core
