// Geometry of scatter charts: with one series its values are plotted against their 1-based positions,
// with more the first series gives the x values of all the others. Neither axis is forced to hold zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout/chart/chart_plot.h"
#include "layout/chart/chart_scale.h"

namespace brivane::layout::chart {

struct ScatterSeries {
  std::size_t seriesIndex = 0;     // position of the y series in the chart data
  std::vector<PlotPoint> points;  // data units
};

struct ScatterChartLayout {
  PlotRect plot;
  AxisScale xScale;
  AxisScale yScale;
  std::vector<double> xTicks;
  std::vector<double> yTicks;
  bool hasLegend = false;
  std::vector<ScatterSeries> series;
  std::vector<std::vector<PlotPoint>> screenPoints;  // pixel positions, one list per entry of `series`
};

// Points where both coordinates are present and finite; a series without any still gets its entry.
std::vector<ScatterSeries> scatterPoints(SeriesValues series);

ScatterChartLayout layoutScatterChart(SeriesValues series, double width, double height, bool hasTitle,
                                      std::int32_t legendRows);

}  // namespace brivane::layout::chart
