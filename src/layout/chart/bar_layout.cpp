// Bars and columns: one shape per present value, placed in its category's band by series.
#include "layout/chart/bar_layout.h"

#include <algorithm>
#include <cmath>

namespace brivane::layout::chart {
namespace {

// Turns series values into rectangles for both chart directions with one routine. layoutBarAxes
// and layoutColumnAxes only choose the direction; layoutBars first has layoutBarPlot settle the
// plot, scale and ticks, then divides the category axis into bands, groups and bars and maps each
// value through the scale. barCategoriesThatFit uses the same group share, so its answer matches
// the widths that layoutBars hands out.
constexpr std::int32_t kBarTicks = 8;
constexpr std::int32_t kColumnTicks = 10;
// The remaining fifth of the band is split evenly before and after the group, which keeps
// neighbouring categories apart.
constexpr double kGroupShare = 0.8;
constexpr double kMinBarSide = 0.5;
constexpr double kSeriesGap = 1;

std::size_t plottedCount(SeriesValues series) {
  std::size_t count = 0;
  // Counts with the same test that layoutBars uses to skip values, so the reserved space is
  // exactly what the loop fills.
  for (const auto& values : series) count += static_cast<std::size_t>(std::count_if(values.begin(), values.end(), isPlotted));
  return count;
}

BarChartLayout layoutBars(bool horizontal, std::size_t categoryCount, SeriesValues series, double width,
                          double height, bool hasTitle, std::int32_t legendRows) {
  BarChartLayout layout =
      layoutBarPlot(series, width, height, hasTitle, horizontal ? kBarTicks : kColumnTicks, legendRows);
  const PlotRect& plot = layout.plot;
  const double extent = horizontal ? plot.height : plot.width;
  // At least 1 here and for the series below, so that an empty chart does not divide by zero.
  layout.categoryBand = extent / static_cast<double>(std::max<std::size_t>(categoryCount, 1));
  layout.groupWidth = layout.categoryBand * kGroupShare;
  layout.barThickness = layout.groupWidth / static_cast<double>(std::max<std::size_t>(series.size(), 1));
  const double base = baselineValue(layout.scale);
  layout.baseline = horizontal ? scaleX(base, layout.scale, plot) : scaleY(base, layout.scale, plot);

  // The gap is taken from the bar's thickness only, not from its position. A band of 100 with 2
  // series gives a group of 80 and shares of 40; in the first band the bars start at 10 and 50 and
  // are 39 thick.
  const double thickness = std::max(layout.barThickness - kSeriesGap, kMinBarSide);
  const double inset = (layout.categoryBand - layout.groupWidth) * 0.5;
  layout.bars.reserve(plottedCount(series));
  for (std::size_t i = 0; i < series.size(); ++i) {
    const auto& values = series[i];
    for (std::size_t j = 0; j < values.size(); ++j) {
      // A skipped value leaves its slot empty: positions come from i and j, so the other bars do
      // not move up. The test also has to precede the dereference below.
      if (!isPlotted(values[j])) continue;
      const double value = *values[j];
      const double offset =
          static_cast<double>(j) * layout.categoryBand + inset + static_cast<double>(i) * layout.barThickness;
      const double p = horizontal ? scaleX(value, layout.scale, plot) : scaleY(value, layout.scale, plot);
      // A value lying on the baseline still gets a visible sliver.
      const double length = std::max(std::fabs(p - layout.baseline), kMinBarSide);
      if (horizontal) {
        // The rectangle starts at the smaller coordinate, so values on either side of the baseline
        // get a positive length.
        layout.bars.push_back(BarShape{i, j, value, std::min(layout.baseline, p), plot.top + offset, length, thickness});
      } else {
        layout.bars.push_back(BarShape{i, j, value, plot.left + offset, std::min(layout.baseline, p), thickness, length});
      }
    }
  }
  return layout;
}

}  // namespace

BarChartLayout layoutBarPlot(SeriesValues series, double width, double height, bool hasTitle,
                             std::int32_t tickCount, std::int32_t legendRows) {
  BarChartLayout layout;
  // Set before plotRect, which takes the flag as one of its options. The band, group and baseline
  // fields keep their zeros until layoutBars fills them.
  layout.hasLegend = series.size() > 1;
  layout.plot = plotRect(width, height, PlotOptions{hasTitle, layout.hasLegend, true, true, legendRows});
  const ValueRange range = valueRange(series).value_or(ValueRange{0, 1});
  layout.scale = niceScale(range.min, range.max, tickCount, true);
  layout.ticks = axisTicks(layout.scale);
  return layout;
}

std::size_t barCategoriesThatFit(std::size_t categoryCount, std::size_t seriesCount, double extent,
                                 double devicePixels) {
  // An extent of 500 with 2 series at 1 device pixel a pixel gives 500 * 0.8 / 2 = 200 categories.
  const double room = extent * kGroupShare * devicePixels / static_cast<double>(std::max<std::size_t>(seriesCount, 1));
  // The negated test also catches NaN; with no categories the result is 0.
  if (!(room >= 1)) return std::min<std::size_t>(categoryCount, 1);
  // Compared as doubles before the cast below, so a room too large for std::size_t is never
  // converted.
  if (room >= static_cast<double>(categoryCount)) return categoryCount;
  return static_cast<std::size_t>(room);
}

BarChartLayout layoutBarAxes(std::size_t categoryCount, SeriesValues series, double width, double height,
                             bool hasTitle, std::int32_t legendRows) {
  return layoutBars(true, categoryCount, series, width, height, hasTitle, legendRows);
}

BarChartLayout layoutColumnAxes(std::size_t categoryCount, SeriesValues series, double width, double height,
                                bool hasTitle, std::int32_t legendRows) {
  return layoutBars(false, categoryCount, series, width, height, hasTitle, legendRows);
}

}  // namespace brivane::layout::chart
