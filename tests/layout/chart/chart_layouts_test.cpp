// Chart layouts on a chart of 480 × 300 pixels without a title. With axes and no legend the plot is
// {46, 10, 422, 264}; with a legend of one row {46, 10, 422, 246}; a pie's plot is {10, 10, 458, 264},
// centred at (239, 142) with an outer radius of 118. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "layout/chart/bar_layout.h"
#include "layout/chart/line_layout.h"
#include "layout/chart/pie_layout.h"
#include "layout/chart/scatter_layout.h"

namespace brivane::layout::chart {
namespace {

// In series data NaN and the infinities act like an absent value: the layouts are expected to
// leave a gap for them and to keep them out of the scale.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Positions built from fractions such as 422 / 3 have no exact double, so pixels are compared
// within this distance. Values that come straight from the data or from a rounded scale use
// stricter checks.
constexpr double kEps = 1e-9;
constexpr double kW = 480;
constexpr double kH = 300;
using Values = std::vector<std::optional<double>>;
using Series = std::vector<Values>;

// Compares one bar with hand-worked pixels. Bars come in a flat list that leaves out absent
// values, so a bar's place in the list does not tell which value it shows; both indices have to be
// checked. EXPECT rather than ASSERT lets a failure report every wrong field at once.
void expectBar(const BarShape& bar, std::size_t series, std::size_t category, double x, double y, double w, double h) {
  EXPECT_EQ(bar.seriesIndex, series);
  EXPECT_EQ(bar.categoryIndex, category);
  EXPECT_NEAR(bar.x, x, kEps) << "x";
  EXPECT_NEAR(bar.y, y, kEps) << "y";
  EXPECT_NEAR(bar.width, w, kEps) << "width";
  EXPECT_NEAR(bar.height, h, kEps) << "height";
}

TEST(ChartLayoutsBars, ColumnsGrowBothWaysFromTheZeroLine) {
  // Scale -3..5 in steps of 1; the zero line lies 3/8 of the plot above its bottom: y = 175.
  const Series series{{5, -3, std::nullopt}};
  const BarChartLayout layout = layoutColumnAxes(3, series, kW, kH, false, 1);
  EXPECT_FALSE(layout.hasLegend);
  EXPECT_DOUBLE_EQ(layout.scale.min, -3);
  EXPECT_DOUBLE_EQ(layout.scale.max, 5);
  EXPECT_DOUBLE_EQ(layout.scale.step, 1);
  // Both ends of the scale carry a tick, so eight steps from -3 to 5 make nine ticks.
  EXPECT_EQ(layout.ticks.size(), 9u);
  EXPECT_NEAR(layout.baseline, 175, kEps);
  EXPECT_NEAR(layout.categoryBand, 422.0 / 3, kEps);
  EXPECT_NEAR(layout.groupWidth, 422.0 / 3 * 0.8, kEps);
  // With a single series the whole group belongs to one bar, so the thickness equals the group
  // width of 112.53. The drawn width checked below is one pixel less, 111.53, which leaves a gap
  // between neighbouring bars.
  EXPECT_NEAR(layout.barThickness, 422.0 / 3 * 0.8, kEps);
  ASSERT_EQ(layout.bars.size(), 2u);
  // The group starts after a tenth of the band: 46 + 14.07 = 60.07, and the next one a band of
  // 140.67 further on. The value 5 reaches the top of the plot, so the height is 175 - 10 = 165;
  // -3 takes 3/8 of 264, which is 99.
  expectBar(layout.bars[0], 0, 0, 60.06666666666666, 10, 111.53333333333333, 165);
  expectBar(layout.bars[1], 0, 1, 200.73333333333332, 175, 111.53333333333333, 99);  // hangs below the line
  EXPECT_EQ(layout.bars[1].value, -3);
}

TEST(ChartLayoutsBars, OneCategorySharesEightyPercentCentred) {
  // Two series: a legend band. Horizontal bars on 0..4 (8 ticks), band = the plot height 246.
  const Series series{{4}, {2}};
  const BarChartLayout bars = layoutBarAxes(1, series, kW, kH, false, 1);
  EXPECT_TRUE(bars.hasLegend);
  EXPECT_DOUBLE_EQ(bars.scale.max, 4);
  EXPECT_DOUBLE_EQ(bars.scale.step, 1);
  EXPECT_NEAR(bars.categoryBand, 246, kEps);
  EXPECT_NEAR(bars.groupWidth, 196.8, kEps);
  EXPECT_NEAR(bars.baseline, 46, kEps);
  ASSERT_EQ(bars.bars.size(), 2u);
  // Two series split the group of 196.8 into slots of 98.4, drawn one pixel thinner. The first
  // slot starts at 10 + 24.6 = 34.6 and the second at 34.6 + 98.4 = 133. The value 2 is half of
  // the scale and so gets half of 422.
  expectBar(bars.bars[0], 0, 0, 46, 34.6, 422, 97.4);
  expectBar(bars.bars[1], 1, 0, 46, 133, 211, 97.4);

  // Columns: 0..4 in steps of 0.5 (10 ticks), band = the plot width 422.
  const BarChartLayout columns = layoutColumnAxes(1, series, kW, kH, false, 1);
  // The same data gets a finer step than the horizontal bars because more ticks are asked for: 4
  // over 9 gaps is 0.44, which rounds up to 0.5, while 4 over 7 gaps is 0.57, which rounds up to
  // 1.
  EXPECT_DOUBLE_EQ(columns.scale.step, 0.5);
  ASSERT_EQ(columns.bars.size(), 2u);
  expectBar(columns.bars[0], 0, 0, 88.2, 10, 167.8, 246);
  expectBar(columns.bars[1], 1, 0, 257, 133, 167.8, 123);
}

TEST(ChartLayoutsBars, SliversGapsAndValuesBeyondTheCategories) {
  // One category but three values: every value keeps its slot. Scale 0..2 in steps of 0.5.
  const Series series{{0, kNaN, 2, kInf, std::nullopt, 1}};
  const BarChartLayout layout = layoutColumnAxes(1, series, kW, kH, false, 1);
  // Only 0, 2 and 1 give bars. NaN, infinity and the absent value are skipped but still use up
  // their category index, so the bars that follow are not moved to the left.
  ASSERT_EQ(layout.bars.size(), 3u);
  expectBar(layout.bars[0], 0, 0, 88.2, 274, 336.6, 0.5);  // a zero value is a sliver on the baseline
  EXPECT_EQ(layout.bars[1].categoryIndex, 2u);
  // The band is the full 422 pixels because one category was declared, so the value at index 2
  // lands at 932.2, right of the plot's edge at 468. The layout neither clips nor drops such a
  // bar.
  EXPECT_NEAR(layout.bars[1].x, 46 + 2 * 422 + 42.2, kEps);
  EXPECT_EQ(layout.bars[2].categoryIndex, 5u);

  // No series, or nothing present: the 0..1 scale and no bars.
  for (const Series& empty : {Series{}, Series{{std::nullopt, kNaN}}}) {
    // The data is empty in two ways, no series at all and a series without a usable value, and
    // both must end in the same fallback scale. Its step of 0.2 gives the six ticks expected
    // below.
    const BarChartLayout none = layoutBarAxes(2, empty, kW, kH, true, 1);
    EXPECT_TRUE(none.bars.empty());
    EXPECT_DOUBLE_EQ(none.scale.min, 0);
    EXPECT_DOUBLE_EQ(none.scale.max, 1);
    EXPECT_EQ(none.ticks.size(), 6u);
  }
  // Many series leave each bar a thickness of at least half a pixel.
  const BarChartLayout thin = layoutColumnAxes(1, Series(2000, Values{1}), kW, kH, false, 1);
  // A group of 337.6 pixels split 2000 ways gives 0.17 pixels a bar, and taking off the one-pixel
  // gap would make that negative. The lower limit keeps the width positive at the price of
  // overlapping bars.
  ASSERT_EQ(thin.bars.size(), 2000u);
  EXPECT_DOUBLE_EQ(thin.bars[0].width, 0.5);
}

TEST(ChartLayoutsBars, SharedPlotAndAxis) {
  const Series series{{-20, 40}, {95}};
  const BarChartLayout plot = layoutBarPlot(series, kW, kH, true, 10, 2);
  EXPECT_TRUE(plot.hasLegend);
  EXPECT_DOUBLE_EQ(plot.plot.top, 32);
  // The terms are the top with a title, the category labels, and 40 for the legend's two rows of
  // 18 + 14 pixels with the 8-pixel bottom margin. The result is 210.
  EXPECT_DOUBLE_EQ(plot.plot.height, 300 - 32 - 18 - 40);
  EXPECT_DOUBLE_EQ(plot.scale.min, -20);
  EXPECT_DOUBLE_EQ(plot.scale.max, 100);
  EXPECT_DOUBLE_EQ(plot.scale.step, 20);
  // This call yields only what the bar charts have in common, the plot, the scale and the legend
  // flag; the bars are left for the caller to place.
  EXPECT_TRUE(plot.bars.empty());
}

// The category index is checked next to the pixels because a run leaves out gaps, so a point's
// place in its run is not its category.
void expectPoint(const ChartPoint& p, double x, double y, std::size_t category) {
  EXPECT_NEAR(p.x, x, kEps);
  EXPECT_NEAR(p.y, y, kEps);
  EXPECT_EQ(p.categoryIndex, category);
}

TEST(ChartLayoutsLines, GapsSplitRuns) {
  // Scale 0..4 in steps of 0.5; category centres at 98.75, 204.25, 309.75 and 415.25.
  const Series series{{1, std::nullopt, 3, 4}};
  const LineChartLayout layout = layoutLineChart(4, series, kW, kH, false, 1);
  EXPECT_FALSE(layout.hasLegend);
  EXPECT_TRUE(layout.showDots);
  EXPECT_DOUBLE_EQ(layout.scale.max, 4);
  ASSERT_EQ(layout.lines.size(), 1u);
  const auto& runs = layout.lines[0];
  // The absent second value ends the first run, so the line is not drawn across the gap. The lone
  // value before it stays as a run of one point.
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_EQ(runs[0].size(), 1u);
  ASSERT_EQ(runs[1].size(), 2u);
  // One unit is 264 / 4 = 66 pixels measured up from the bottom at 274, so the values 1, 3 and 4
  // lie at 208, 76 and 10.
  expectPoint(runs[0][0], 98.75, 208, 0);
  expectPoint(runs[1][0], 309.75, 76, 2);
  expectPoint(runs[1][1], 415.25, 10, 3);
  EXPECT_EQ(runs[1][1].value, 4);
}

TEST(ChartLayoutsLines, RunsOfOddValues) {
  const PlotRect plot{0, 0, 100, 100};
  const AxisScale scale{0, 10, 1};
  const struct {
    Values values;
    std::size_t categories;
    std::vector<std::vector<std::size_t>> runs;  // category indices
  } cases[] = {
      {{kNaN, 2, kInf, 3, 4}, 5, {{1}, {3, 4}}},
      {{1, 2}, 5, {{0, 1}}},                          // categories past the vector are gaps
      {{1, 2, 3}, 2, {{0, 1}}},                       // values past the categories are left out
      {{1, 2}, std::numeric_limits<std::size_t>::max(), {{0, 1}}},
      {{std::nullopt, -kInf}, 2, {}},
      {{}, 3, {}},
  };
  for (const auto& c : cases) {
    const auto runs = seriesRuns(c.values, c.categories, plot, scale);
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
      ASSERT_EQ(runs[r].size(), c.runs[r].size());
      for (std::size_t i = 0; i < runs[r].size(); ++i) {
        const std::size_t category = c.runs[r][i];
        EXPECT_EQ(runs[r][i].categoryIndex, category);
        // The expected x comes from the shared helper and not from a number, so points are held to
        // the same centres as categoryCenterX gives, also for the huge category count where the
        // bands shrink to almost nothing.
        EXPECT_DOUBLE_EQ(runs[r][i].x, categoryCenterX(category, c.categories, plot));
      }
    }
  }
}

TEST(ChartLayoutsLines, DotsAndLegend) {
  // Without an explicit choice dots are shown up to and including 30 categories. The optional last
  // argument overrides that rule in both directions, as the two calls after the next one show.
  EXPECT_TRUE(layoutLineChart(30, Series{{1}}, kW, kH, false, 1).showDots);
  EXPECT_FALSE(layoutLineChart(31, Series{{1}}, kW, kH, false, 1).showDots);
  EXPECT_TRUE(layoutLineChart(31, Series{{1}}, kW, kH, false, 1, true).showDots);
  EXPECT_FALSE(layoutLineChart(3, Series{{1}}, kW, kH, false, 1, false).showDots);

  const LineChartLayout two = layoutLineChart(2, Series{{1, 2}, {3}}, kW, kH, false, 1);
  EXPECT_TRUE(two.hasLegend);
  EXPECT_EQ(two.lines.size(), 2u);
  EXPECT_DOUBLE_EQ(two.plot.height, 246);

  // Zero categories and no series still give the 0..1 scale with its ticks, so an empty chart has
  // an axis to draw.
  const LineChartLayout none = layoutLineChart(0, Series{}, kW, kH, false, 1);
  EXPECT_TRUE(none.lines.empty());
  EXPECT_EQ(none.ticks, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1}));
}

// A long run is thinned to at most four points for each column of device pixels: the first, the
// last and the two vertical extremes. These keep the joins to the neighbouring columns and the
// column's full vertical extent, so the drawn line covers the same height.
TEST(ChartLayoutsLines, ReducedPerDevicePixelColumn) {
  // Numbers the points by their order and stores that number as the category index, so a test can
  // read from the result which points survived.
  const auto run = [](std::vector<std::pair<double, double>> xy) {
    SeriesRun out;
    for (std::size_t i = 0; i < xy.size(); ++i) out.push_back(ChartPoint{xy[i].first, xy[i].second, i, 0});
    return out;
  };
  const struct {
    const char* name;
    SeriesRun points;
    double devicePixels;
    std::vector<std::size_t> kept;  // category indices
  } cases[] = {
      {"one column: first, lowest, highest, last", run({{0.1, 5}, {0.2, 1}, {0.3, 9}, {0.4, 3}, {0.5, 4}}), 1,
       {0, 1, 2, 4}},
      {"two columns, each once", run({{0.1, 2}, {0.5, 8}, {0.9, 1}, {1.2, 3}, {1.3, 3}, {1.4, 0}, {1.8, 5}, {1.9, 4}}),
       1, {0, 1, 2, 3, 5, 6, 7}},
      {"half-pixel columns at two device pixels", run({{0.1, 5}, {0.2, 1}, {0.3, 9}, {0.6, 3}, {0.7, 4}}), 2,
       {0, 1, 2, 3, 4}},
      {"four points stay", run({{0.1, 1}, {0.2, 2}, {0.3, 3}, {0.4, 4}}), 1, {0, 1, 2, 3}},
      {"no usable density keeps everything", run({{0.1, 1}, {0.2, 2}, {0.3, 3}, {0.4, 4}, {0.5, 5}}), 0,
       {0, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    std::vector<std::size_t> kept;
    for (const ChartPoint& p : reducedRun(c.points, c.devicePixels)) kept.push_back(p.categoryIndex);
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

TEST(ChartLayoutsAreas, RunsClosedToTheBaseline) {
  // Two series: a legend band. Scale 0..3 in steps of 0.5: the baseline (0) is the plot's bottom, y = 256.
  const Series series{{1, 2, std::nullopt, 3}, {std::nullopt, kNaN}};
  const AreaChartLayout layout = layoutAreaChart(4, series, kW, kH, false, 1);
  EXPECT_TRUE(layout.hasLegend);
  EXPECT_DOUBLE_EQ(layout.plot.height, 246);
  EXPECT_NEAR(layout.baseline, 256, kEps);
  ASSERT_EQ(layout.shapes.size(), 2u);  // the all-absent series gives none
  const SeriesShape& first = layout.shapes[0];
  EXPECT_EQ(first.seriesIndex, 0u);
  // The absent third value splits the series into two shapes, and each is closed on its own so
  // that the fill does not spread across the gap.
  ASSERT_EQ(first.points.size(), 2u);
  ASSERT_EQ(first.polygon.size(), 4u);
  const double y1 = 256 - 246.0 / 3;
  const double y2 = 256 - 246.0 * 2 / 3;
  // The outline starts on the baseline under the first point, follows the values and drops back to
  // the baseline under the last point. A run of n points therefore has n + 2 corners.
  const PlotPoint expected[] = {{98.75, 256}, {98.75, y1}, {204.25, y2}, {204.25, 256}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(first.polygon[i].x, expected[i].x, kEps) << i;
    EXPECT_NEAR(first.polygon[i].y, expected[i].y, kEps) << i;
  }
  const SeriesShape& second = layout.shapes[1];
  // A run of one point gives three corners with the same x: down, up and down again. The shape has
  // no area but is still listed.
  ASSERT_EQ(second.polygon.size(), 3u);
  EXPECT_NEAR(second.polygon[1].x, 415.25, kEps);
  EXPECT_NEAR(second.polygon[1].y, 10, kEps);
  EXPECT_NEAR(second.polygon[2].y, 256, kEps);
}

TEST(ChartLayoutsAreas, NegativeValuesHangFromZero) {
  const AreaChartLayout layout = layoutAreaChart(2, Series{{-2, -4}}, kW, kH, false, 1);
  EXPECT_DOUBLE_EQ(layout.scale.max, 0);
  // The scale runs from -4 to 0, so zero lies at the top of the plot and the areas are closed
  // upwards to y = 10 and not to the bottom.
  EXPECT_NEAR(layout.baseline, 10, kEps);
  EXPECT_TRUE(layoutAreaChart(3, Series{{std::nullopt, std::nullopt}}, kW, kH, false, 1).shapes.empty());
}

// Angles are in degrees, clockwise from 12 o'clock. The middle angle is checked against the two
// ends because labels and leaders are placed along it.
void expectSlice(const PieSlice& s, std::size_t index, double value, double share, double start, double end) {
  EXPECT_EQ(s.index, index);
  EXPECT_DOUBLE_EQ(s.value, value);
  EXPECT_DOUBLE_EQ(s.share, share);
  EXPECT_NEAR(s.startAngle, start, kEps);
  EXPECT_NEAR(s.endAngle, end, kEps);
  EXPECT_NEAR(s.midAngle, (start + end) / 2, kEps);
}

TEST(ChartLayoutsPies, SlicesOfPositiveValues) {
  const Values values{3, std::nullopt, -2, 1};
  const PieChartLayout pie = layoutPieChart(4, values, kW, kH, false, false, 1);
  EXPECT_NEAR(pie.centerX, 239, kEps);
  EXPECT_NEAR(pie.centerY, 142, kEps);
  EXPECT_NEAR(pie.outerRadius, 118, kEps);
  EXPECT_EQ(pie.innerRadius, 0);
  ASSERT_EQ(pie.slices.size(), 4u);
  // Only positive values count towards the total, here 3 + 1 = 4, so 3 takes 0.75 of the circle,
  // or 270 degrees.
  expectSlice(pie.slices[0], 0, 3, 0.75, 0, 270);
  // Absent and negative values keep an empty slice with value 0, so slice indices still match the
  // data. Such slices start and end where the previous slice ended and get no label, which is why
  // the second label belongs to slice 3.
  expectSlice(pie.slices[1], 1, 0, 0, 270, 270);
  expectSlice(pie.slices[2], 2, 0, 0, 270, 270);
  expectSlice(pie.slices[3], 3, 1, 0.25, 270, 360);
  EXPECT_FALSE(pie.fullSlice.has_value());
  EXPECT_EQ(pie.legendCount, 4u);
  ASSERT_EQ(pie.labels.size(), 2u);
  EXPECT_EQ(pie.labels[0].text, "75%");
  EXPECT_EQ(pie.labels[0].sliceIndex, 0u);
  EXPECT_TRUE(pie.labels[0].inside);
  EXPECT_TRUE(pie.labels[0].leader.empty());
  // At 135°, 0.62 of the radius out, 4 pixels under the point.
  EXPECT_NEAR(pie.labels[0].x, 290.7319321116078, 1e-6);
  EXPECT_NEAR(pie.labels[0].y, 197.73193211160782, 1e-6);
  EXPECT_EQ(pie.labels[1].text, "25%");
  EXPECT_EQ(pie.labels[1].sliceIndex, 3u);

  // The legend follows the number of categories, not the number of values: four values with two
  // categories give two entries.
  EXPECT_EQ(layoutPieChart(2, values, kW, kH, false, false, 1).legendCount, 2u);
  for (const Values& none : {Values{0, -1, std::nullopt}, Values{}, Values{kNaN, -kInf}}) {
    const PieChartLayout empty = layoutPieChart(3, none, kW, kH, false, false, 1);
    // With nothing positive there is no total to divide by, so the list is empty instead of
    // holding zero-width slices.
    EXPECT_TRUE(empty.slices.empty());
    EXPECT_TRUE(empty.labels.empty());
    EXPECT_FALSE(empty.fullSlice.has_value());
  }
}

TEST(ChartLayoutsPies, WholeDiscs) {
  const PieChartLayout one = layoutPieChart(1, Values{5}, kW, kH, false, false, 1);
  // The optional is compared as a whole because slice 0 is a valid answer and must not be confused
  // with no full slice. An arc of 360 degrees starts and ends at the same point, so a renderer
  // needs to know when to draw a complete disc.
  ASSERT_EQ(one.fullSlice, std::optional<std::size_t>(0));
  ASSERT_EQ(one.labels.size(), 1u);
  EXPECT_EQ(one.labels[0].text, "100%");
  EXPECT_NEAR(one.slices[0].midAngle, 180, kEps);
  EXPECT_NEAR(one.labels[0].x, 239, 1e-9);
  EXPECT_NEAR(one.labels[0].y, 142 + 118 * 0.62 + 4, 1e-9);

  // Doughnut: the hole is 0.55 of the radius and labels sit midway through the ring.
  const PieChartLayout ring = layoutPieChart(1, Values{5}, kW, kH, false, true, 1);
  EXPECT_NEAR(ring.innerRadius, 64.9, kEps);
  EXPECT_NEAR(ring.labels[0].y, 142 + 91.45 + 4, 1e-9);

  // The whole disc is the first slice that has a share.
  EXPECT_EQ(layoutPieChart(3, Values{std::nullopt, 0, 5}, kW, kH, false, false, 1).fullSlice,
            std::optional<std::size_t>(2));
  // A share of 0.99999 already counts as a whole disc, so the test for fullness has a tolerance.
  // The tiny slice keeps its own label, which rounds to 0% and stands outside.
  const PieChartLayout almost = layoutPieChart(2, Values{99999, 1}, kW, kH, false, false, 1);
  EXPECT_EQ(almost.fullSlice, std::optional<std::size_t>(0));
  ASSERT_EQ(almost.labels.size(), 2u);
  EXPECT_EQ(almost.labels[1].text, "0%");
  EXPECT_FALSE(almost.labels[1].inside);
}

TEST(ChartLayoutsPies, ThinSlicesAreLabelledOutside) {
  // 23, 4, 73: the 4 % slice runs from 82.8° to 97.2°, its middle at 3 o'clock.
  const PieChartLayout right = layoutPieChart(3, Values{23, 4, 73}, kW, kH, false, false, 1);
  ASSERT_EQ(right.labels.size(), 3u);
  const PieLabel& label = right.labels[1];
  EXPECT_EQ(label.text, "4%");
  EXPECT_FALSE(label.inside);
  EXPECT_TRUE(label.anchorLeft);
  ASSERT_EQ(label.leader.size(), 3u);
  // The leader starts on the rim at 239 + 118 = 357, goes 8 pixels further out and then 6 pixels
  // sideways. The text follows 3 pixels after its end, with its baseline 3.5 pixels below the
  // line.
  const PlotPoint leader[] = {{357, 142}, {365, 142}, {371, 142}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(label.leader[i].x, leader[i].x, 1e-9) << i;
    EXPECT_NEAR(label.leader[i].y, leader[i].y, 1e-9) << i;
  }
  EXPECT_NEAR(label.x, 374, 1e-9);
  EXPECT_NEAR(label.y, 145.5, 1e-9);

  // 73, 4, 23: the thin slice sits at 9 o'clock; the text ends 3 pixels before the leader's end.
  const PieChartLayout left = layoutPieChart(3, Values{73, 4, 23}, kW, kH, false, false, 1);
  const PieLabel& mirrored = left.labels[1];
  EXPECT_FALSE(mirrored.anchorLeft);
  // The same distances run to the left: 239 - 118 - 8 - 6 = 107.
  EXPECT_NEAR(mirrored.leader[2].x, 107, 1e-9);
  EXPECT_NEAR(mirrored.x, 104, 1e-9);

  // A share of exactly 5 % is still outside; halves of a percent round up.
  const PieChartLayout edge = layoutPieChart(2, Values{1, 19}, kW, kH, false, false, 1);
  EXPECT_FALSE(edge.labels[0].inside);
  const PieChartLayout halves = layoutPieChart(2, Values{1, 7}, kW, kH, false, false, 1);
  // 12.5 and 87.5 are both rounded up, so the labels of one pie can add up to 101%. They are
  // rounded one by one and not balanced against each other.
  EXPECT_EQ(halves.labels[0].text, "13%");
  EXPECT_EQ(halves.labels[1].text, "88%");
}

TEST(ChartLayoutsPies, HugeValuesKeepFiniteShares) {
  // A plain sum of these values, 4e308, is beyond the largest double and would turn into infinity,
  // making each share 0. The shares have to be worked out without forming that sum.
  const std::vector<PieSlice> slices = pieValues(Values{1e308, 1e308, 1e308, 1e308});
  ASSERT_EQ(slices.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) expectSlice(slices[i], i, 1e308, 0.25, 90.0 * i, 90.0 * (i + 1));
}

TEST(ChartLayoutsScatter, OneSeriesAgainstItsPositions) {
  const ScatterChartLayout layout = layoutScatterChart(Series{{2, 4, 8}}, kW, kH, false, 1);
  EXPECT_FALSE(layout.hasLegend);
  ASSERT_EQ(layout.series.size(), 1u);
  EXPECT_EQ(layout.series[0].seriesIndex, 0u);
  const PlotPoint data[] = {{1, 2}, {2, 4}, {3, 8}};
  // Unlike bars, the y scale does not reach down to 0. With 2..8 over 264 pixels the value 4 lies
  // a third of the way up: 274 - 88 = 186. The x values are positions counted from 1.
  const PlotPoint pixels[] = {{46, 274}, {257, 186}, {468, 10}};  // x 1..3 by 0.5, y 2..8 by 1
  ASSERT_EQ(layout.series[0].points.size(), 3u);
  ASSERT_EQ(layout.screenPoints.size(), 1u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(layout.series[0].points[i].x, data[i].x);
    EXPECT_EQ(layout.series[0].points[i].y, data[i].y);
    EXPECT_NEAR(layout.screenPoints[0][i].x, pixels[i].x, kEps);
    EXPECT_NEAR(layout.screenPoints[0][i].y, pixels[i].y, kEps);
  }
  EXPECT_DOUBLE_EQ(layout.xScale.step, 0.5);
  EXPECT_EQ(layout.xTicks, (std::vector<double>{1, 1.5, 2, 2.5, 3}));
  EXPECT_DOUBLE_EQ(layout.yScale.min, 2);
  EXPECT_DOUBLE_EQ(layout.yScale.max, 8);
}

TEST(ChartLayoutsScatter, AMillionPointsAndTheDotsThatShow) {
  Values ys(1'000'000);
  for (std::size_t i = 0; i < ys.size(); ++i) ys[i] = static_cast<double>(i % 977);
  const ScatterChartLayout layout = layoutScatterChart(Series{ys}, kW, kH, false, 1);
  EXPECT_EQ(layout.series.at(0).points.size(), 1'000'000u);
  EXPECT_DOUBLE_EQ(layout.xScale.max, 1'000'000);

  // Of the dots on one device pixel only the last, which covers the others, is drawn.
  const std::vector<PlotPoint> pixels = {{0.2, 0.2}, {5, 5}, {0.7, 0.9}, {5.5, 5.1}, {9, 9}};
  // Indices 0 and 2 share pixel (0, 0) and indices 1 and 3 share pixel (5, 5), so the earlier one
  // of each pair goes. At two device pixels (0.2, 0.2) and (0.7, 0.9) fall on different pixels and
  // all five stay.
  EXPECT_EQ(visibleDots(pixels, 1), (std::vector<std::size_t>{2, 3, 4}));
  EXPECT_EQ(visibleDots(pixels, 2), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(ChartLayoutsBars, CategoriesThatFit) {
  // A plot 470 pixels wide at 3 device pixels a pixel gives 80 % of 1,410 device pixels to the bars.
  EXPECT_EQ(barCategoriesThatFit(5000, 1, 470, 3), 1128u);
  EXPECT_EQ(barCategoriesThatFit(5000, 2, 470, 3), 564u);
  EXPECT_EQ(barCategoriesThatFit(100, 2, 470, 3), 100u);
  // A density of 0 leaves no room, yet one category is still shown. Only a chart without
  // categories gives 0.
  EXPECT_EQ(barCategoriesThatFit(100, 1, 470, 0), 1u);
  EXPECT_EQ(barCategoriesThatFit(0, 1, 470, 3), 0u);
}

TEST(ChartLayoutsScatter, TheFirstOfSeveralSeriesGivesX) {
  const Series two{{1, 2, std::nullopt, 4}, {10, std::nullopt, 30, 40, 50}};
  const std::vector<ScatterSeries> points = scatterPoints(two);
  // The first series supplies x and is not plotted itself, so the one result has series index 1. A
  // pair needs both values: index 1 lacks y, index 2 lacks x, and index 4 lies past the end of the
  // x series. That leaves (1, 10) and (4, 40).
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].seriesIndex, 1u);
  ASSERT_EQ(points[0].points.size(), 2u);
  EXPECT_EQ(points[0].points[0].x, 1);
  EXPECT_EQ(points[0].points[0].y, 10);
  EXPECT_EQ(points[0].points[1].x, 4);
  EXPECT_EQ(points[0].points[1].y, 40);
  EXPECT_FALSE(layoutScatterChart(two, kW, kH, false, 1).hasLegend);

  const Series three{{1, kNaN}, {5, 6}, {std::nullopt}};
  const ScatterChartLayout layout = layoutScatterChart(three, kW, kH, false, 1);
  EXPECT_TRUE(layout.hasLegend);
  // A series without a usable pair keeps its entry with no points. It still counts for the legend,
  // and screenPoints stays parallel to series.
  ASSERT_EQ(layout.series.size(), 2u);
  EXPECT_EQ(layout.series[0].points.size(), 1u);
  EXPECT_EQ(layout.series[1].seriesIndex, 2u);
  EXPECT_TRUE(layout.series[1].points.empty());
  EXPECT_TRUE(layout.screenPoints[1].empty());

  const ScatterChartLayout none = layoutScatterChart(Series{}, kW, kH, false, 1);
  EXPECT_TRUE(none.series.empty());
  EXPECT_EQ(none.xTicks, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1}));
  EXPECT_EQ(none.yTicks, none.xTicks);
}

TEST(ChartLayouts, OddChartSizesStillGiveAPlot) {
  // The values span more than the largest double, so the scale overflows at the same time as the
  // sizes are unusable. The plot rectangle must not depend on either.
  const Series series{{5, -3, 1e308}, {-1e308, 2, kNaN}};
  for (const double size : {0.0, -1.0, kNaN, 1e308, -kInf}) {
    const PlotRect plots[] = {
        layoutColumnAxes(3, series, size, size, true, 1).plot,
        layoutBarAxes(3, series, size, size, true, 1).plot,
        layoutLineChart(3, series, size, size, true, 1).plot,
        layoutAreaChart(3, series, size, size, true, 1).plot,
        layoutPieChart(3, series[0], size, size, true, true, 1).plot,
        layoutScatterChart(series, size, size, true, 1).plot,
    };
    for (const PlotRect& plot : plots) {
      // A NaN width or height fails this comparison too, so the check covers more than rectangles
      // that are too small.
      EXPECT_GE(plot.width, 10) << size;
      EXPECT_GE(plot.height, 10) << size;
    }
  }
  const PieChartLayout tiny = layoutPieChart(1, Values{1}, 0, 0, false, false, 1);
  // In the 480 × 300 chart the radius is half the plot height less 14 pixels. For this plot of the
  // smallest size that would be negative, so the radius has a lower limit of 10.
  EXPECT_EQ(tiny.outerRadius, 10);
}

}  // namespace
}  // namespace brivane::layout::chart
