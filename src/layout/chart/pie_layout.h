// Geometry of pie and doughnut charts: slices clockwise from 12 o'clock in value order, and percentage
// labels on the slice or, for thin slices, outside it on a leader line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layout/chart/chart_plot.h"

namespace brivane::layout::chart {

// Angles in degrees, clockwise from 12 o'clock.
struct PieSlice {
  std::size_t index = 0;  // the value's position, which is its category
  double value = 0;       // 0 for values that are absent, not finite or not positive
  double share = 0;       // value / total
  double startAngle = 0;
  double endAngle = 0;
  double midAngle = 0;
};

struct PieLabel {
  std::size_t sliceIndex = 0;
  std::string text;     // "75%"
  bool inside = false;  // drawn on the slice
  // Inside: the centre of the text's baseline. Outside: the end of the baseline the text is anchored at.
  double x = 0;
  double y = 0;
  bool anchorLeft = false;  // outside on the right half: the text starts at x (else it ends there)
  std::vector<PlotPoint> leader;  // three points for an outside label, empty inside
};

struct PieChartLayout {
  PlotRect plot;
  double centerX = 0;
  double centerY = 0;
  double outerRadius = 0;
  double innerRadius = 0;  // 0 for a pie
  std::vector<PieSlice> slices;
  std::optional<std::size_t> fullSlice;  // drawn as a whole disc or ring
  std::vector<PieLabel> labels;
  std::size_t legendCount = 0;  // the smaller of the value and category counts
};

// One slice per value; empty when no value is positive.
std::vector<PieSlice> pieValues(const std::vector<std::optional<double>>& values);

PieChartLayout layoutPieChart(std::size_t categoryCount, const std::vector<std::optional<double>>& values,
                              double width, double height, bool hasTitle, bool doughnut, std::int32_t legendRows);

}  // namespace brivane::layout::chart
