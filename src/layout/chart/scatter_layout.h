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

// Positions into `pixels` of the dots that draw the same picture at `devicePixels` device pixels a pixel:
// of the dots that fall on one device pixel only the last is kept, since it covers the others. In order.
std::vector<std::size_t> visibleDots(const std::vector<PlotPoint>& pixels, double devicePixels);

ScatterChartLayout layoutScatterChart(SeriesValues series, double width, double height, bool hasTitle,
                                      std::int32_t legendRows);

}  // namespace brivane::layout::chart
