// Geometry of line and area charts: each series split at its gaps into runs of consecutive present
// values, placed at the category centres on a value axis that holds zero. Series are never stacked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "layout/chart/chart_plot.h"
#include "layout/chart/chart_scale.h"

namespace brivane::layout::chart {

// Consecutive present values of one series; never empty.
using SeriesRun = std::vector<ChartPoint>;

struct LineChartLayout {
  PlotRect plot;
  AxisScale scale;
  std::vector<double> ticks;
  bool hasLegend = false;
  bool showDots = false;                // a filled dot at every point
  std::vector<std::vector<SeriesRun>> lines;  // per series, in series order
};

// One run of an area series and its outline closed down to the baseline.
struct SeriesShape {
  std::size_t seriesIndex = 0;
  SeriesRun points;
  std::vector<PlotPoint> polygon;
};

struct AreaChartLayout {
  PlotRect plot;
  AxisScale scale;
  std::vector<double> ticks;
  double baseline = 0;  // pixel y of the baseline value
  bool hasLegend = false;
  std::vector<SeriesShape> shapes;  // series by series, runs in category order
};

// The runs of one series over categories 0 .. categoryCount - 1; a value missing from the vector, absent
// or not finite is a gap.
std::vector<SeriesRun> seriesRuns(const std::vector<std::optional<double>>& values, std::size_t categoryCount,
                                  const PlotRect& plot, const AxisScale& scale);

// The points of a run that draw the same line at `devicePixels` device pixels a pixel: in each device
// pixel column its first, lowest, highest and last point, in their order. A run of at most four points
// a column comes back whole.
SeriesRun reducedRun(const SeriesRun& run, double devicePixels);

// Dots are shown when `dots` says so, else for at most 30 categories.
LineChartLayout layoutLineChart(std::size_t categoryCount, SeriesValues series, double width, double height,
                                bool hasTitle, std::int32_t legendRows, std::optional<bool> dots = std::nullopt);

// Series without any present value give no shape.
AreaChartLayout layoutAreaChart(std::size_t categoryCount, SeriesValues series, double width, double height,
                                bool hasTitle, std::int32_t legendRows);

}  // namespace brivane::layout::chart
