// Axis metrics: offsets, sizes and positions along an axis with a few exceptions to the default size.
#include "layout/axis_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace brivane::layout {
namespace {

// A count and a size that are both invalid must report the count. If nothing is thrown, the helper
// returns an empty string, which matches none of the expected messages.
TEST(AxisMetrics, ConstructorChecksCountFirst) {
  const auto message = [](std::int32_t count, double size) -> std::string {
    try {
      AxisMetrics axis(count, size);
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(message(0, 20), "AxisMetrics: invalid count (0)");
  EXPECT_EQ(message(0, 0), "AxisMetrics: invalid count (0)");
  EXPECT_EQ(message(-3, 20), "AxisMetrics: invalid count (-3)");
  EXPECT_EQ(message(10, 0), "AxisMetrics: invalid defaultSize");
  EXPECT_EQ(message(10, std::nan("")), "AxisMetrics: invalid defaultSize");
}

// Indices start at 1, so index i begins at (i - 1) * 64, and 16385, one past the last, gives the
// total. A start belongs to its own index: 64 falls in 2 and 63.9 still in 1. Positions outside
// the axis go to the nearest end, and NaN goes to 1.
TEST(AxisMetrics, DefaultSizesAndOneException) {
  AxisMetrics axis(16384, 64);
  EXPECT_EQ(axis.offsetOf(1), 0);
  EXPECT_EQ(axis.offsetOf(3), 128);
  EXPECT_EQ(axis.offsetOf(16385), 1048576);
  EXPECT_EQ(axis.totalSize(), 1048576);
  EXPECT_EQ(axis.indexAt(0), 1);
  EXPECT_EQ(axis.indexAt(-5), 1);
  EXPECT_EQ(axis.indexAt(std::nan("")), 1);
  EXPECT_EQ(axis.indexAt(64), 2);
  EXPECT_EQ(axis.indexAt(63.9), 1);
  EXPECT_EQ(axis.indexAt(2e9), 16384);

  axis.setSize(2, 100);
  // 64 for the first index plus 100 for the second.
  EXPECT_EQ(axis.offsetOf(3), 164);
  EXPECT_EQ(axis.endOf(2), 164);
  EXPECT_EQ(axis.indexAt(100), 2);
  EXPECT_EQ(axis.indexAt(164), 3);
  axis.setSize(2, 64);  // the default again: the exception is gone
  EXPECT_EQ(axis.offsetOf(3), 128);
  EXPECT_EQ(axis.totalSize(), 1048576);
}

// An index of size 0 starts where the next one does, so no position can land on it: looking up the
// start of 5 finds 6. Negative and NaN sizes are stored as 0, which is not the same as hidden.
TEST(AxisMetrics, HiddenAndZeroSizes) {
  AxisMetrics axis(16384, 64);
  axis.setHidden(5);
  EXPECT_EQ(axis.sizeOf(5), 0);
  EXPECT_EQ(axis.offsetOf(6), axis.offsetOf(5));
  EXPECT_EQ(axis.indexAt(axis.offsetOf(5)), 6);
  axis.setSize(5, 300);  // hidden wins over any size
  EXPECT_EQ(axis.sizeOf(5), 0);

  axis.setSize(3, -5);
  EXPECT_EQ(axis.sizeOf(3), 0);
  EXPECT_FALSE(axis.isHidden(3));
  axis.setSize(4, std::nan(""));
  EXPECT_EQ(axis.sizeOf(4), 0);
  // Only 1 and 2 still take up room here, 64 each: 3 and 4 have size 0 and 5 is hidden.
  EXPECT_EQ(axis.offsetOf(6), 128);
}

// An exception shifts what comes after it and never its own start. Size 10 at index 100 takes 54
// away from 101 on, and 164 at 5000 adds 100 from 5001 on, so the last index ends up shifted by
// 46.
TEST(AxisMetrics, ExceptionsMoveOnlyWhatFollows) {
  AxisMetrics axis(16384, 64);
  axis.setSize(100, 10);
  EXPECT_EQ(axis.offsetOf(99), 98 * 64);
  EXPECT_EQ(axis.offsetOf(100), 99 * 64);
  EXPECT_EQ(axis.offsetOf(101), 99 * 64 + 10);
  axis.setSize(5000, 164);  // block 1
  EXPECT_EQ(axis.offsetOf(4999), 4998 * 64 - 54);
  EXPECT_EQ(axis.offsetOf(5000), 4999 * 64 - 54);
  EXPECT_EQ(axis.offsetOf(5001), 5000 * 64 - 54 + 100);
  EXPECT_EQ(axis.offsetOf(16384), 16383 * 64 + 46);
}

// Setters throw on an index outside 1..count, while queries answer with the default size and
// offset 0.
TEST(AxisMetrics, OutOfRangeIndices) {
  AxisMetrics axis(16384, 64);
  try {
    axis.setSize(0, 10);
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "AxisMetrics: index out of range: 0 (1..16384)");
  }
  EXPECT_THROW(axis.setHidden(16385), std::out_of_range);
  EXPECT_EQ(axis.sizeOf(-7), 64);  // the queries never throw
  EXPECT_EQ(axis.offsetOf(-7), 0);
}

TEST(AxisMetrics, VisibleSpan) {
  AxisMetrics axis(16384, 64);
  // The window ends where index 11 starts: 11 is out, then the margin adds two.
  EXPECT_EQ(axis.visibleSpan(0, 640, 2), (IndexSpan{1, 12}));
  EXPECT_EQ(axis.visibleSpan(0, 640, 0), (IndexSpan{1, 10}));
  // 100 to 110 lies inside index 2, which runs from 64 to 128.
  EXPECT_EQ(axis.visibleSpan(100, 10, 0), (IndexSpan{2, 2}));
  EXPECT_EQ(axis.visibleSpan(-50, std::nan(""), 1), (IndexSpan{1, 2}));
  // The window starts at index 16381; the margin of three moves that back to 16378, and the far
  // end is held at the last index.
  EXPECT_EQ(axis.visibleSpan(64 * 16380, 1e9, 3), (IndexSpan{16378, 16384}));
}

TEST(AxisMetrics, HugeSizesStayOrdered) {
  AxisMetrics axis(100, 20);
  axis.setSize(1, 1e308);
  axis.setSize(2, 1e308);
  EXPECT_TRUE(std::isinf(axis.totalSize()));
  axis.setSize(2, 20);  // the block's sum is recomputed from its entries, not left at inf - inf
  // At 1e308 the 1,980 of the other indices is lost in rounding, so what this proves is that the
  // sum is finite again.
  EXPECT_EQ(axis.totalSize(), 1e308 + 99 * 20);
}

// Against a plain array of sizes, past the first block.
TEST(AxisMetrics, MatchesPlainArray) {
  // The fixed seed makes a failing run repeatable.
  std::mt19937 random(35);
  const std::int32_t count = 20000;
  AxisMetrics axis(count, 20);
  // Indexed from 1 like the axis, with slot 0 unused. -1 marks a hidden index, which is not
  // resized afterwards, since hidden wins.
  std::vector<double> sizes(count + 1, 20);
  for (int step = 0; step < 3000; ++step) {
    const std::int32_t i = std::uniform_int_distribution<std::int32_t>(1, count)(random);
    if (random() % 7 == 0) {
      axis.setHidden(i);
      sizes[i] = -1;
    } else if (sizes[i] >= 0) {
      // Sizes run from 0 to 40 in tens, so the default of 20 comes up too and takes exceptions
      // away again.
      const double size = static_cast<double>(random() % 5) * 10;
      axis.setSize(i, size);
      sizes[i] = size;
    }
  }
  std::vector<double> offsets(count + 2, 0);
  for (std::int32_t i = 1; i <= count; ++i) offsets[i + 1] = offsets[i] + std::max(0.0, sizes[i]);
  // Every size is a whole number, so the sums are exact and can be compared for equality.
  for (std::int32_t i = 1; i <= count + 1; i += 7) ASSERT_EQ(axis.offsetOf(i), offsets[i]) << i;
  for (int k = 0; k < 2000; ++k) {
    const double position = std::uniform_real_distribution<double>(0, offsets[count + 1])(random);
    const std::int32_t found = axis.indexAt(position);
    // The upper bound is strict, so an answer of zero size would fail: its range is empty.
    ASSERT_LE(offsets[found], position) << position;
    ASSERT_LT(position, offsets[found + 1]) << position;
  }
}

}  // namespace
}  // namespace brivane::layout
