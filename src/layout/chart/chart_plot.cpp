// The plot rectangle and the positions of values and categories inside it.
#include "layout/chart/chart_plot.h"

#include <algorithm>
#include <cmath>

namespace brivane::layout::chart {
namespace {

constexpr double kMinPlotSide = 10;

// x when it is at least `low`; `low` for smaller values and NaN.
double atLeast(double x, double low) { return x >= low ? x : low; }

double span(const AxisScale& scale) {
  const double s = scale.max - scale.min;
  // The result is a divisor in scaleX and scaleY, so it must not be 0.
  return s == 0 || std::isnan(s) ? 1 : s;
}

// Offset of the centre of slot `index` of `count` along an extent.
double slotCentre(double extent, std::size_t index, std::size_t count) {
  // The added half moves from the slot's edge to its middle: index 1 of 4 along 400 pixels lies at
  // 400 * 1.5 / 4 = 150. A count of 0 is divided as 1.
  return extent * (static_cast<double>(index) + 0.5) / static_cast<double>(std::max<std::size_t>(count, 1));
}

std::size_t labelStep(std::size_t count, double extent, double pixelsPerLabel) {
  // An extent shorter than one label, or NaN, still counts as one slot, which keeps the next
  // division valid.
  const double slots = atLeast(std::floor(extent / pixelsPerLabel), 1);
  // With 20 categories on 400 pixels at 56 each, 7 labels fit and ceil(20 / 7) gives every third
  // one.
  const double step = std::ceil(static_cast<double>(count) / slots);
  return step > 1 ? static_cast<std::size_t>(step) : 1;
}

}  // namespace

// A 480 x 300 chart with title, one legend row and both axis labels gets left 46, top 32, width
// 422 and height 224.
PlotRect plotRect(double width, double height, const PlotOptions& options) {
  const double top = options.hasTitle ? 32 : 10;
  // Further legend rows add 14 pixels each, the kRowPitch of layoutLegend; the two numbers must
  // change together.
  const double legendBand =
      options.hasLegend ? 26 + 14 * (static_cast<double>(std::max<std::int32_t>(options.legendRows, 1)) - 1) : 8;
  const double left = options.leftAxisLabels ? 46 : 10;
  const double bottomLabels = options.bottomAxisLabels ? 18 : 0;
  constexpr double kRightMargin = 12;
  return PlotRect{left, top, atLeast(width - left - kRightMargin, kMinPlotSide),
                  atLeast(height - top - (bottomLabels + legendBand), kMinPlotSide)};
}

double scaleX(double value, const AxisScale& scale, const PlotRect& plot) {
  return plot.left + (value - scale.min) / span(scale) * plot.width;
}

double scaleY(double value, const AxisScale& scale, const PlotRect& plot) {
  // Pixel y grows downwards, so the value is measured up from the bottom edge. Nothing is clamped:
  // a value outside the scale lands outside the plot.
  return plot.top + plot.height - (value - scale.min) / span(scale) * plot.height;
}

double categoryCenterX(std::size_t index, std::size_t count, const PlotRect& plot) {
  return plot.left + slotCentre(plot.width, index, count);
}

double categoryCenterY(std::size_t index, std::size_t count, const PlotRect& plot) {
  return plot.top + slotCentre(plot.height, index, count);
}

std::size_t categoryLabelStepX(std::size_t count, const PlotRect& plot) { return labelStep(count, plot.width, 56); }

std::size_t categoryLabelStepY(std::size_t count, const PlotRect& plot) { return labelStep(count, plot.height, 16); }

}  // namespace brivane::layout::chart
