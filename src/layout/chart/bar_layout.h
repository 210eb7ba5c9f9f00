// Geometry of bar charts (horizontal bars) and column charts (vertical columns): series clustered side
// by side in each category's band, every bar growing from the baseline of a value axis that holds zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout/chart/chart_plot.h"
#include "layout/chart/chart_scale.h"

namespace brivane::layout::chart {

struct BarShape {
  std::size_t seriesIndex = 0;
  std::size_t categoryIndex = 0;
  double value = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct BarChartLayout {
  PlotRect plot;
  AxisScale scale;
  std::vector<double> ticks;
  double categoryBand = 0;   // the space of one category along the category axis
  double groupWidth = 0;     // the part of the band the bars of one category fill
  double barThickness = 0;   // one series' share of the group
  double baseline = 0;       // pixel position of the baseline value on the value axis
  bool hasLegend = false;
  std::vector<BarShape> bars;
};

// The part shared by bars and columns: plot, value scale (zero included, 0..1 without values), ticks
// and the legend flag (more than one series).
BarChartLayout layoutBarPlot(SeriesValues series, double width, double height, bool hasTitle,
                             std::int32_t tickCount, std::int32_t legendRows);

// How many of the first categories give every series' bar at least one device pixel of its own in a
// plot `extent` pixels long at `devicePixels` device pixels a pixel: all of them when they fit, at least 1.
std::size_t barCategoriesThatFit(std::size_t categoryCount, std::size_t seriesCount, double extent,
                                 double devicePixels);

// Horizontal bars: categories down the y axis, values along x.
BarChartLayout layoutBarAxes(std::size_t categoryCount, SeriesValues series, double width, double height,
                             bool hasTitle, std::int32_t legendRows);
// Vertical columns: categories along x, values up y.
BarChartLayout layoutColumnAxes(std::size_t categoryCount, SeriesValues series, double width, double height,
                                bool hasTitle, std::int32_t legendRows);

}  // namespace brivane::layout::chart
