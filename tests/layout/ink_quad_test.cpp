#include "layout/ink_quad.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brivane::layout {
namespace {

InkQuad upright(double left, double top, double right, double bottom) {
  return {{left, right, right, left}, {top, top, bottom, bottom}};
}

// A square of side 2 turned 45 degrees about (cx, cy): a diamond whose corners lie sqrt(2) from it.
InkQuad diamond(double cx, double cy) {
  const double r = std::sqrt(2.0);
  return {{cx, cx + r, cx, cx - r}, {cy - r, cy, cy + r, cy}};
}

// Shapes against the rectangle [10, 20) x [10, 20). The diamonds are placed by hand: one at (8.8, 8.8)
// has its corner box reaching to 10.21 across and down, while its side nearest the rectangle runs along
// x + y = 17.6 + 1.41 = 19.01 < 20, short of the rectangle's corner (10, 10).
TEST(InkQuad, MeetsOnlyWhereShapesShareArea) {
  const InkRect rect{10, 10, 20, 20};
  const struct {
    const char* name;
    InkQuad quad;
    bool meets;
  } cases[] = {
      {"inside", upright(12, 12, 14, 14), true},
      {"overlapping a corner", upright(18, 18, 25, 25), true},
      {"covering it", upright(0, 0, 30, 30), true},
      {"left of it", upright(0, 12, 9, 14), false},
      {"touching its left edge", upright(5, 12, 10, 14), false},
      {"touching its bottom edge", upright(12, 20, 14, 25), false},
      {"touching a corner", upright(20, 20, 25, 25), false},
      {"a turned shape over its corner", diamond(10, 10), true},
      {"a turned shape whose box reaches in, itself apart", diamond(8.8, 8.8), false},
      {"a turned shape across its top edge", diamond(15, 10), true},
      {"a turned shape whose corner touches its edge", diamond(15, 10 - std::sqrt(2.0)), false},
  };
  for (const auto& c : cases) EXPECT_EQ(inkMeets(c.quad, rect), c.meets) << c.name;
  EXPECT_FALSE(inkMeets(upright(0, 0, 30, 30), InkRect{10, 10, 10, 20})) << "an empty rectangle";
}

TEST(InkQuad, BoundsHoldTheCorners) {
  const InkRect box = boundsOf(diamond(5, 6));
  EXPECT_NEAR(box.left, 5 - std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(box.top, 6 - std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(box.right, 5 + std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(box.bottom, 6 + std::sqrt(2.0), 1e-12);
}

}  // namespace
}  // namespace brivane::layout
