// The plot area of a chart and the mapping of values and categories to its pixels. Chart pixels have
// their origin at the chart's top-left corner, x growing to the right and y downwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layout/chart/chart_scale.h"

namespace brivane::layout::chart {

struct PlotRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

struct PlotOptions {
  bool hasTitle = false;
  bool hasLegend = false;
  bool leftAxisLabels = false;    // labels to the left of the plot
  bool bottomAxisLabels = false;  // labels below the plot
  std::int32_t legendRows = 1;
};

// A point: pixels in layouts, data units in scatter series.
struct PlotPoint {
  double x = 0;
  double y = 0;
};

// One plotted value at its pixel position.
struct ChartPoint {
  double x = 0;
  double y = 0;
  std::size_t categoryIndex = 0;
  double value = 0;
};

// The area left after the title, legend and axis-label margins; never smaller than 10 × 10, also for
// sizes that are negative or not numbers.
PlotRect plotRect(double width, double height, const PlotOptions& options);

// Pixel x (or y) of a value on a horizontal (or vertical) axis; a span of 0 or NaN counts as 1.
double scaleX(double value, const AxisScale& scale, const PlotRect& plot);
double scaleY(double value, const AxisScale& scale, const PlotRect& plot);

// Centre of category slot `index` of `count`: category 0 is leftmost, or topmost.
double categoryCenterX(std::size_t index, std::size_t count, const PlotRect& plot);
double categoryCenterY(std::size_t index, std::size_t count, const PlotRect& plot);

// Write every n-th category label: one label per 56 pixels of width, or per 16 pixels of height.
std::size_t categoryLabelStepX(std::size_t count, const PlotRect& plot);
std::size_t categoryLabelStepY(std::size_t count, const PlotRect& plot);

}  // namespace brivane::layout::chart
