// Scatter charts: points in data units, two independent nice scales and the points in pixels.
#include "layout/chart/scatter_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace brivane::layout::chart {
namespace {

constexpr std::int32_t kXTicks = 8;
constexpr std::int32_t kYTicks = 10;

// The 0..1 ranges are what pointExtent hands on when no series has a plottable point, so the axes
// still get a range to scale.
struct Extent {
  ValueRange x{0, 1};
  ValueRange y{0, 1};
};

// The first point seeds both ranges, since widening the 0..1 defaults would pull them in: points
// (5, 2) and (3, 9) give x 3..5 and y 2..9, not x 0..5 and y 0..9. A single point gives ranges
// whose min equals their max.
Extent pointExtent(const std::vector<ScatterSeries>& entries) {
  Extent extent;
  bool any = false;
  for (const ScatterSeries& entry : entries) {
    for (const PlotPoint& p : entry.points) {
      if (!any) {
        extent = Extent{{p.x, p.x}, {p.y, p.y}};
        any = true;
        continue;
      }
      extent.x = {std::min(extent.x.min, p.x), std::max(extent.x.max, p.x)};
      extent.y = {std::min(extent.y.min, p.y), std::max(extent.y.max, p.y)};
    }
  }
  return extent;
}

}  // namespace

std::vector<ScatterSeries> scatterPoints(SeriesValues series) {
  std::vector<ScatterSeries> entries;
  if (series.empty()) return entries;
  if (series.size() == 1) {
    ScatterSeries entry{0, {}};
    const auto& values = series.front();
    entry.points.reserve(static_cast<std::size_t>(std::count_if(values.begin(), values.end(), isPlotted)));
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The position comes from i, not from the points kept so far, so a gap leaves a hole on the
      // x axis: 4, absent, 6 becomes (1, 4) and (3, 6).
      if (isPlotted(values[i])) entry.points.push_back(PlotPoint{static_cast<double>(i + 1), *values[i]});
    }
    entries.push_back(std::move(entry));
    return entries;
  }
  const auto& xs = series.front();
  entries.reserve(series.size() - 1);
  for (std::size_t k = 1; k < series.size(); ++k) {
    ScatterSeries entry{k, {}};
    const auto& ys = series[k];
    // A pair needs both lists, so the longer tail is dropped: 3 x values and 5 y values give at
    // most 3 points.
    const std::size_t count = std::min(xs.size(), ys.size());
    for (std::size_t i = 0; i < count; ++i) {
      if (isPlotted(xs[i]) && isPlotted(ys[i])) entry.points.push_back(PlotPoint{*xs[i], *ys[i]});
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<std::size_t> visibleDots(const std::vector<PlotPoint>& pixels, double devicePixels) {
  std::vector<std::size_t> kept;
  const bool usable = devicePixels > 0 && std::isfinite(devicePixels);
  std::unordered_set<std::uint64_t> taken;
  // Walking backwards lets the last dot on a device pixel claim it first. At 2 device pixels a
  // pixel, x 10.1 and 10.4 both floor to 20, while 10.6 gives 21.
  for (std::size_t i = pixels.size(); i-- > 0;) {
    const double x = std::floor(pixels[i].x * devicePixels);
    const double y = std::floor(pixels[i].y * devicePixels);
    // Without a usable ratio, or with a NaN or huge position, the dot is kept unchecked. The limit
    // stays below 2^31, so both casts are defined and each coordinate fits its 32-bit half of the
    // key.
    if (usable && std::fabs(x) < 2e9 && std::fabs(y) < 2e9) {
      // Narrowing y to 32 unsigned bits keeps the sign bits of a negative y out of the half that
      // holds x.
      const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::int64_t>(x)) << 32) ^
                                static_cast<std::uint32_t>(static_cast<std::int64_t>(y));
      if (!taken.insert(key).second) continue;
    }
    kept.push_back(i);
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

ScatterChartLayout layoutScatterChart(SeriesValues series, double width, double height, bool hasTitle,
                                      std::int32_t legendRows) {
  ScatterChartLayout layout;
  layout.series = scatterPoints(series);
  // Two entries mean at least three data series, as the first only supplies x. This is set before
  // plotRect, whose options take it.
  layout.hasLegend = layout.series.size() >= 2;
  layout.plot = plotRect(width, height, PlotOptions{hasTitle, layout.hasLegend, true, true, legendRows});
  const Extent extent = pointExtent(layout.series);
  layout.xScale = niceScale(extent.x.min, extent.x.max, kXTicks, false);
  layout.yScale = niceScale(extent.y.min, extent.y.max, kYTicks, false);
  layout.xTicks = axisTicks(layout.xScale);
  layout.yTicks = axisTicks(layout.yScale);
  layout.screenPoints.reserve(layout.series.size());
  for (const ScatterSeries& entry : layout.series) {
    std::vector<PlotPoint> pixels;
    pixels.reserve(entry.points.size());
    for (const PlotPoint& p : entry.points) {
      pixels.push_back(PlotPoint{scaleX(p.x, layout.xScale, layout.plot), scaleY(p.y, layout.yScale, layout.plot)});
    }
    layout.screenPoints.push_back(std::move(pixels));
  }
  return layout;
}

}  // namespace brivane::layout::chart
