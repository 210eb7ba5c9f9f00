// Lines and areas: runs of present values at the category centres, areas closed to the baseline.
#include "layout/chart/line_layout.h"

#include <algorithm>
#include <cmath>

#include "layout/chart/bar_layout.h"

namespace brivane::layout::chart {
namespace {

constexpr std::int32_t kValueTicks = 10;
constexpr std::size_t kMostCategoriesWithDots = 30;

// Lines and areas stand on the same value axis as columns: a layout with its plot, scale, ticks and
// legend flag filled.
template <class Layout>
Layout withValueAxis(SeriesValues series, double width, double height, bool hasTitle, std::int32_t legendRows) {
  // layoutBarPlot computes the whole axis, so a change to its scale or margins moves line and area
  // charts too.
  BarChartLayout axis = layoutBarPlot(series, width, height, hasTitle, kValueTicks, legendRows);
  Layout layout;
  layout.plot = axis.plot;
  layout.scale = axis.scale;
  layout.ticks = std::move(axis.ticks);
  layout.hasLegend = axis.hasLegend;
  return layout;
}

}  // namespace

std::vector<SeriesRun> seriesRuns(const std::vector<std::optional<double>>& values, std::size_t categoryCount,
                                  const PlotRect& plot, const AxisScale& scale) {
  // Categories past the end of the vector are gaps, so the walk stops there.
  const std::size_t end = std::min(categoryCount, values.size());
  std::vector<SeriesRun> runs;
  std::size_t i = 0;
  while (i < end) {
    if (!isPlotted(values[i])) {
      ++i;
      continue;
    }
    std::size_t runEnd = i;
    while (runEnd < end && isPlotted(values[runEnd])) ++runEnd;
    SeriesRun run;
    run.reserve(runEnd - i);
    // This loop advances the outer index, so the walk resumes at the gap that ended the run.
    for (; i < runEnd; ++i) {
      const double value = *values[i];
      // Positions use categoryCount and not the shorter end, so a series with missing trailing
      // values still lines up with its categories. The point keeps its index and value for tracing
      // it back to the data.
      run.push_back(ChartPoint{categoryCenterX(i, categoryCount, plot), scaleY(value, scale, plot), i, value});
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

SeriesRun reducedRun(const SeriesRun& run, double devicePixels) {
  // The negated comparison also catches NaN; without a usable resolution there are no pixel
  // columns to reduce to.
  if (!(devicePixels > 0) || !std::isfinite(devicePixels) || run.size() <= 4) return run;
  SeriesRun out;
  std::size_t start = 0;
  while (start < run.size()) {
    // At 2 device pixels a pixel, x values of 10.2 and 10.4 share column 20, while 10.5 opens
    // column 21. Points are grouped only while neighbours share a column, which relies on x
    // running in order along the run.
    const double column = std::floor(run[start].x * devicePixels);
    std::size_t end = start + 1;
    std::size_t low = start;
    std::size_t high = start;
    while (end < run.size() && std::floor(run[end].x * devicePixels) == column) {
      // The strict comparisons keep the earliest of several equal extremes.
      if (run[end].y < run[low].y) low = end;
      if (run[end].y > run[high].y) high = end;
      ++end;
    }
    // First, the extremes in the order they come, last; each once.
    std::size_t picks[4] = {start, std::min(low, high), std::max(low, high), end - 1};
    // Not a valid index, so the first pick is always taken.
    std::size_t previous = run.size();
    for (const std::size_t i : picks) {
      // The picks never decrease, so duplicates are neighbours and one comparison finds them: a
      // column of points 3 to 8 with its extremes at 3 and 6 picks 3, 3, 6, 8 and yields 3, 6, 8.
      if (i != previous) out.push_back(run[i]);
      previous = i;
    }
    start = end;
  }
  return out;
}

LineChartLayout layoutLineChart(std::size_t categoryCount, SeriesValues series, double width, double height,
                                bool hasTitle, std::int32_t legendRows, std::optional<bool> dots) {
  auto layout = withValueAxis<LineChartLayout>(series, width, height, hasTitle, legendRows);
  layout.showDots = dots.value_or(categoryCount <= kMostCategoriesWithDots);
  layout.lines.reserve(series.size());
  // A series without plotted values still adds an empty entry, so an index into lines is also the
  // series index.
  for (const auto& values : series) layout.lines.push_back(seriesRuns(values, categoryCount, layout.plot, layout.scale));
  return layout;
}

AreaChartLayout layoutAreaChart(std::size_t categoryCount, SeriesValues series, double width, double height,
                                bool hasTitle, std::int32_t legendRows) {
  auto layout = withValueAxis<AreaChartLayout>(series, width, height, hasTitle, legendRows);
  // Needs the finished scale and plot, and must precede the loop because each polygon starts and
  // ends at this height.
  layout.baseline = scaleY(baselineValue(layout.scale), layout.scale, layout.plot);
  for (std::size_t i = 0; i < series.size(); ++i) {
    for (SeriesRun& run : seriesRuns(series[i], categoryCount, layout.plot, layout.scale)) {
      std::vector<PlotPoint> polygon;
      // Two more than the run, for the corners on the baseline under or over its first and last
      // point. A run of one point gives an outline without area.
      polygon.reserve(run.size() + 2);
      polygon.push_back(PlotPoint{run.front().x, layout.baseline});
      for (const ChartPoint& point : run) polygon.push_back(PlotPoint{point.x, point.y});
      polygon.push_back(PlotPoint{run.back().x, layout.baseline});
      // The run is moved away only here, after the polygon has been read from it. The series index
      // is stored because a series can yield several shapes or none.
      layout.shapes.push_back(SeriesShape{i, std::move(run), std::move(polygon)});
    }
  }
  return layout;
}

}  // namespace brivane::layout::chart
