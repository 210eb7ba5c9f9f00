// Axis scales, plot geometry and legends of charts, with values worked out by hand from the rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "layout/chart/chart_legend.h"
#include "layout/chart/chart_plot.h"
#include "layout/chart/chart_scale.h"

namespace brivane::layout::chart {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
using Values = std::vector<std::optional<double>>;

// The text names the table row in a failure message, since all rows are checked from the same
// line.
void expectScale(const AxisScale& got, const AxisScale& expected, const char* what) {
  EXPECT_DOUBLE_EQ(got.min, expected.min) << what;
  EXPECT_DOUBLE_EQ(got.max, expected.max) << what;
  EXPECT_DOUBLE_EQ(got.step, expected.step) << what;
}

// In these rows the step is the smallest of 1, 2 or 5 times a power of ten that is not below the
// span divided by ticks - 1, and the ends move outwards to multiples of it. For 3..97 with zero
// the span is 97, over 9 gaps 10.8, so the step is 20 and the top 100.
TEST(ChartScales, NiceScale) {
  const struct {
    double min, max;
    std::int32_t ticks;
    bool zero;
    AxisScale expected;
    const char* what;
  } cases[] = {
      {0, 0, 10, true, {0, 1, 0.2}, "nothing to show"},
      {5, 5, 10, false, {0, 5, 1}, "one positive value reaches down to 0"},
      {-4, -4, 10, false, {-4, 0, 0.5}, "one negative value reaches up to 0"},
      {3, 97, 10, true, {0, 100, 20}, "zero included"},
      {97, 3, 10, true, {0, 100, 20}, "ends swapped"},
      {-7, -2, 10, true, {-7, 0, 1}, "negative values with zero"},
      {-7, -2, 10, false, {-7, -2, 1}, "negative values without zero"},
      {0.1, 0.3, 10, false, {0.1, 0.3, 0.05}, "decimal steps"},
      {kNaN, 5, 10, true, {0, 5, 1}, "NaN end counts as 0"},
      {-kInf, kInf, 10, true, {0, 1, 0.2}, "infinite ends count as 0"},
      {0, 10, 1, true, {0, 10, 10}, "one tick: one interval"},
      {0, 10, 0, true, {0, 10, 10}, "no ticks: one interval"},
      {0, 10, std::numeric_limits<std::int32_t>::min(), true, {0, 10, 10}, "lowest tick count"},
      {1, 3, 8, false, {1, 3, 0.5}, "eight ticks"},
      {0, 1e308, 10, true, {0, 1e308, 2e307}, "largest magnitudes"},
  };
  for (const auto& c : cases) expectScale(niceScale(c.min, c.max, c.ticks, c.zero), c.expected, c.what);
}

TEST(ChartScales, AxisTicksAreExactAndBounded) {
  // Vectors are compared exactly, so ticks have to be rounded to the step: in doubles 3 × 0.2 is
  // 0.6000000000000001, which would not equal 0.6.
  EXPECT_EQ(axisTicks(AxisScale{0, 1, 0.2}), (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1}));
  EXPECT_EQ(axisTicks(AxisScale{-7, 0, 1}), (std::vector<double>{-7, -6, -5, -4, -3, -2, -1, 0}));
  EXPECT_EQ(axisTicks(AxisScale{0.1, 0.3, 0.05}), (std::vector<double>{0.1, 0.15, 0.2, 0.25, 0.3}));
  EXPECT_EQ(axisTicks(AxisScale{0, 0, 1}), (std::vector<double>{0}));
  // An infinite step leaves only the first tick.
  EXPECT_EQ(axisTicks(AxisScale{0, 1, kInf}), (std::vector<double>{0}));

  // The range would need a billion ticks. The list stops at 1000, counted from the lower end, so
  // the last one is 999 × 0.001.
  const std::vector<double> many = axisTicks(AxisScale{0, 1e6, 1e-3});
  ASSERT_EQ(many.size(), 1000u);
  EXPECT_EQ(many.back(), 0.999);
  EXPECT_EQ(axisTicks(AxisScale{-1e300, 1e300, 1e-300}).size(), 1000u);

  // A step that is zero, negative or NaN, ends in the wrong order and ends that are not finite
  // give no ticks at all, so no loop can run on them.
  const AxisScale empty[] = {{0, 1, 0}, {0, 1, -1}, {0, 1, kNaN}, {1, 0, 0.2}, {kNaN, 1, 0.2}, {0, kInf, 1}};
  for (const AxisScale& s : empty) EXPECT_TRUE(axisTicks(s).empty()) << s.min << " " << s.max << " " << s.step;
  // Values near the largest double give a scale without ticks.
  EXPECT_TRUE(axisTicks(niceScale(-1e308, 1e308, 10, true)).empty());
}

// The number of decimals follows the step's power of ten, with one digit to spare, and lies
// between 0 and 15. A step that is not positive gives whole numbers, as -2.25 with a step of -1
// shows.
TEST(ChartScales, RoundToStep) {
  const struct {
    double value, step, expected;
  } cases[] = {
      {0.30000000000000004, 0.1, 0.3},  // two decimals for a step of 0.1
      {0.6000000000000001, 0.2, 0.6},
      {1234.5678, 5, 1234.6},           // one decimal for a step of 5
      {1234.5678, 50, 1235},            // none for 50
      {12.5, 50, 13},                   // halves round up
      {0.123456789012345678, 1e-20, 0.123456789012346},  // at most 15 decimals
      {2.75, 0, 3},                     // no usable step: no decimals
      {2.75, kNaN, 3},
      {-2.25, -1, -2},
      {1e300, 1e299, 1e300},
  };
  for (const auto& c : cases) EXPECT_EQ(roundToStep(c.value, c.step), c.expected) << c.value << " / " << c.step;
  EXPECT_EQ(roundToStep(kInf, 1), kInf);
  // NaN is not equal to itself, so it needs isnan where infinity can be compared directly.
  EXPECT_TRUE(std::isnan(roundToStep(kNaN, 1)));
}

TEST(ChartScales, ValueRangeAndBaseline) {
  const std::vector<Values> unusable{{std::nullopt, kNaN}, {kInf, -kInf}, {}};
  // No usable value gives an empty optional and not 0..0, so a caller can tell missing data from
  // data that is all zero.
  EXPECT_FALSE(valueRange(unusable).has_value());
  EXPECT_FALSE(valueRange(SeriesValues{}).has_value());

  const std::vector<Values> mixed{{3, std::nullopt, kNaN}, {}, {-2.5, kInf, 7}};
  const auto range = valueRange(mixed);
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->min, -2.5);
  EXPECT_EQ(range->max, 7);

  // Bars and areas start from 0 when the scale contains it, otherwise from the end nearest to 0: 5
  // for 5..10 and -5 for -10..-5.
  EXPECT_EQ(baselineValue(AxisScale{-5, 10, 5}), 0);
  EXPECT_EQ(baselineValue(AxisScale{5, 10, 1}), 5);
  EXPECT_EQ(baselineValue(AxisScale{-10, -5, 1}), -5);
  EXPECT_EQ(baselineValue(AxisScale{}), 0);
}

void expectRect(const PlotRect& got, const PlotRect& expected, const char* what) {
  EXPECT_DOUBLE_EQ(got.left, expected.left) << what;
  EXPECT_DOUBLE_EQ(got.top, expected.top) << what;
  EXPECT_DOUBLE_EQ(got.width, expected.width) << what;
  EXPECT_DOUBLE_EQ(got.height, expected.height) << what;
}

// Without extras the margins are 10 left and top, 12 right and 8 at the bottom. The first legend
// row takes 18 pixels and each further row 14, so three rows leave 282 - 46 = 236. Width and
// height do not go below 10, whatever the input.
TEST(ChartScalesPlot, PlotRect) {
  const struct {
    double width, height;
    PlotOptions options;
    PlotRect expected;
    const char* what;
  } cases[] = {
      {480, 300, {true, true, true, true, 1}, {46, 32, 422, 224}, "every margin"},
      {480, 300, {false, false, false, false, 1}, {10, 10, 458, 282}, "no margins"},
      {480, 300, {false, true, false, false, 3}, {10, 10, 458, 236}, "three legend rows"},
      {480, 300, {false, true, false, false, 0}, {10, 10, 458, 264}, "legend rows below 1 count as 1"},
      {480, 300, {false, true, false, false, std::numeric_limits<std::int32_t>::max()}, {10, 10, 458, 10}, "huge legend"},
      {40, 40, {true, true, true, true, 1}, {46, 32, 10, 10}, "too small"},
      {0, 0, {true, true, true, true, 1}, {46, 32, 10, 10}, "zero size"},
      {-1, -1, {false, false, false, false, 1}, {10, 10, 10, 10}, "negative size"},
      {kNaN, kNaN, {false, false, false, false, 1}, {10, 10, 10, 10}, "NaN size"},
      {1e308, 1e308, {false, false, false, false, 1}, {10, 10, 1e308, 1e308}, "huge size"},
  };
  for (const auto& c : cases) expectRect(plotRect(c.width, c.height, c.options), c.expected, c.what);
}

TEST(ChartScalesPlot, ValueAndCategoryPositions) {
  const PlotRect plot{46, 32, 422, 224};
  const AxisScale scale{0, 100, 20};
  EXPECT_DOUBLE_EQ(scaleX(50, scale, plot), 257);
  EXPECT_DOUBLE_EQ(scaleX(0, scale, plot), 46);
  // Pixels grow downwards, so y is measured up from the bottom: 0 lies at 32 + 224 = 256 and 100
  // at the top, 32.
  EXPECT_DOUBLE_EQ(scaleY(50, scale, plot), 144);
  EXPECT_DOUBLE_EQ(scaleY(0, scale, plot), 256);
  EXPECT_DOUBLE_EQ(scaleY(100, scale, plot), 32);
  // A span of 0 or NaN counts as 1.
  EXPECT_DOUBLE_EQ(scaleX(6, AxisScale{5, 5, 1}, plot), 468);
  EXPECT_DOUBLE_EQ(scaleY(6, AxisScale{5, 5, 1}, plot), 32);
  // Replacing the span does not help here: the distance from a NaN lower end is itself NaN, and it
  // is passed on to the caller.
  EXPECT_TRUE(std::isnan(scaleX(6, AxisScale{kNaN, 5, 1}, plot)));

  const PlotRect square{10, 20, 400, 200};
  // Four bands of 100 pixels put the first centre at 10 + 50 = 60. Downwards the bands are 50
  // pixels, so the second centre is 20 + 75 = 95.
  EXPECT_DOUBLE_EQ(categoryCenterX(0, 4, square), 60);
  EXPECT_DOUBLE_EQ(categoryCenterX(3, 4, square), 360);
  EXPECT_DOUBLE_EQ(categoryCenterY(1, 4, square), 95);
  EXPECT_DOUBLE_EQ(categoryCenterX(0, 0, square), 210);  // no categories count as one
}

// The step tells to label every n-th category and is rounded up so that labels do not collide: 200
// categories with room for 7 give 28.6, so 29. It is at least 1, also for no categories, because a
// loop advancing by 0 would not end.
TEST(ChartScalesPlot, CategoryLabelSteps) {
  const struct {
    std::size_t count;
    PlotRect plot;
    std::size_t x, y;
  } cases[] = {
      {200, {46, 32, 422, 224}, 29, 15},  // 7 labels across, 14 down
      {5, {46, 32, 422, 224}, 1, 1},
      {0, {46, 32, 422, 224}, 1, 1},
      {9, {0, 0, 30, 10}, 9, 9},          // room for one label only
      {9, {0, 0, kNaN, kNaN}, 9, 9},
      {9, {0, 0, 1e308, 1e308}, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(categoryLabelStepX(c.count, c.plot), c.x) << c.count << " in " << c.plot.width;
    EXPECT_EQ(categoryLabelStepY(c.count, c.plot), c.y) << c.count << " in " << c.plot.height;
  }
}

// Derives all positions from the entry's left edge and its text baseline. The swatch is 8 pixels
// wide with 5 pixels before the text, which explains the 13 pixels an entry has on top of its text
// width.
void expectItem(const LegendItem& got, double x, double baseline, std::int32_t row) {
  EXPECT_DOUBLE_EQ(got.swatchX, x);
  EXPECT_DOUBLE_EQ(got.swatchY, baseline - 7);
  EXPECT_EQ(got.swatchWidth, 8);
  EXPECT_EQ(got.swatchHeight, 8);
  EXPECT_DOUBLE_EQ(got.textX, x + 13);
  EXPECT_DOUBLE_EQ(got.textBaseline, baseline);
  EXPECT_EQ(got.row, row);
}

TEST(ChartScalesLegend, OneCentredRow) {
  // Entries of 43, 53 and 63 pixels with 14 between them: a row of 187 in a chart of 400.
  const std::vector<double> widths{30, 40, 50};
  const LegendLayout legend = layoutLegend(widths, 400, 300);
  EXPECT_EQ(legend.rows, 1);
  ASSERT_EQ(legend.items.size(), 3u);
  // The row starts at (400 - 187) / 2 = 106.5. Each next entry starts one entry and one gap
  // further on: 106.5 + 43 + 14 = 163.5. The baseline lies 8 pixels above the bottom of the chart.
  expectItem(legend.items[0], 106.5, 292, 0);
  expectItem(legend.items[1], 163.5, 292, 0);
  expectItem(legend.items[2], 230.5, 292, 0);
}

TEST(ChartScalesLegend, RowsWrapAndStackUpwards) {
  const std::vector<double> widths{30, 40, 50};
  const LegendLayout legend = layoutLegend(widths, 100, 300);
  EXPECT_EQ(legend.rows, 3);
  ASSERT_EQ(legend.items.size(), 3u);
  // The last row keeps its baseline at 292 and earlier rows are pushed up by 14 pixels each, the
  // same row height that plotRect reserves. Every row is centred on its own, here (100 - 43) / 2 =
  // 28.5.
  expectItem(legend.items[0], 28.5, 264, 0);
  expectItem(legend.items[1], 23.5, 278, 1);
  expectItem(legend.items[2], 18.5, 292, 2);

  // Two entries of 23 pixels need 60: they share a row when 60 pixels are available, not 59.9.
  const std::vector<double> pair{10, 10};
  // The available width is the chart's width less 8 pixels, 4 on each side, so 68 leaves exactly
  // 60.
  EXPECT_EQ(layoutLegend(pair, 68, 100).rows, 1);
  EXPECT_EQ(layoutLegend(pair, 67.9, 100).rows, 2);
}

TEST(ChartScalesLegend, DegenerateEntriesAndSizes) {
  EXPECT_EQ(layoutLegend({}, 400, 300).rows, 0);
  EXPECT_TRUE(layoutLegend({}, 400, 300).items.empty());

  const std::vector<double> wide{500};
  const LegendLayout one = layoutLegend(wide, 100, 80);
  EXPECT_EQ(one.rows, 1);
  ASSERT_EQ(one.items.size(), 1u);
  // An entry wider than the chart starts at the left margin of 4. Centring it would give a
  // negative x and cut off the swatch.
  expectItem(one.items[0], 4, 72, 0);

  // Negative and NaN widths count as 0: entries of 13 pixels.
  const std::vector<double> odd{-5, kNaN};
  const LegendLayout zero = layoutLegend(odd, 100, 80);
  EXPECT_EQ(zero.rows, 1);
  ASSERT_EQ(zero.items.size(), 2u);
  // The row is 13 + 14 + 13 = 40 pixels wide and starts at (100 - 40) / 2 = 30.
  expectItem(zero.items[0], 30, 72, 0);
  expectItem(zero.items[1], 57, 72, 0);

  // No room at all: one entry per row, never a lost entry.
  for (const double size : {0.0, -1.0, kNaN}) {
    const std::vector<double> three{10, 20, 30};
    const LegendLayout cramped = layoutLegend(three, size, size);
    EXPECT_EQ(cramped.rows, 3) << size;
    EXPECT_EQ(cramped.items.size(), 3u) << size;
  }
}

}  // namespace
}  // namespace brivane::layout::chart
