/*
 * Puts SmallVector and a std::vector through the same pushes and resizes and compares their
 * contents, so the standard container supplies the expected values for copies and moves as well.
 */
#include "formula/small_vector.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace brivane::formula::detail {
namespace {

std::vector<std::uint64_t> contents(const SmallVector<std::uint64_t>& v) { return {v.begin(), v.end()}; }

// Sizes on both sides of the inline value and of each heap growth, through copies, moves and shrinking.
TEST(SmallVector, KeepsItsValuesThroughCopiesMovesAndShrinking) {
  for (const std::uint32_t n : {0u, 1u, 2u, 4u, 5u, 9u, 40u}) {
    SmallVector<std::uint64_t> v;
    std::vector<std::uint64_t> want;
    for (std::uint32_t i = 0; i < n; ++i) {
      v.push_back(1000 + i);
      want.push_back(1000 + i);
    }
    ASSERT_EQ(contents(v), want) << n;
    SmallVector<std::uint64_t> copy = v;
    SmallVector<std::uint64_t> moved = std::move(v);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(contents(copy), want) << n;
    EXPECT_EQ(contents(moved), want) << n;
    // With n = 5 two values stay and the push gives {1000, 1001, 7}; with n = 1 nothing stays and
    // 7 becomes the first value.
    moved.resize(n / 2);
    want.resize(n / 2);
    moved.push_back(7);
    want.push_back(7);
    EXPECT_EQ(contents(moved), want) << n;
    copy = moved;
    EXPECT_EQ(contents(copy), want) << n;
    // The target was emptied by the move above and must still accept new contents.
    v = std::move(copy);
    EXPECT_EQ(contents(v), want) << n;
    EXPECT_EQ(v[v.size() - 1], 7u);
  }
}

}  // namespace
}  // namespace brivane::formula::detail
