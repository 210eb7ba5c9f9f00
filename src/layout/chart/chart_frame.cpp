/*
 * Builds the rectangle a chart fills on its sheet, taking x and y straight from the chart's "pos"
 * object and passing the sides from model::chartFrameFromJson through frameSide.
 */
#include "layout/chart/chart_frame.h"

#include <algorithm>
#include <cmath>

#include "model/sheet_objects.h"

namespace brivane::layout::chart {
namespace {

constexpr double kMinChartWidth = 120;
constexpr double kMinChartHeight = 80;
constexpr double kFrameSizeLimit = 2147483648.0;  // 2^31

// A width of 640.9 becomes 640, and one of 90 is raised to 120.
double frameSide(double value, double minimum) {
  const double whole = std::isfinite(value) && std::fabs(value) < kFrameSizeLimit ? std::trunc(value) : 0;
  return std::max(whole, minimum);
}

}  // namespace

ChartFrameRect chartFrameOnSheet(const core::Json& chart) {
  const model::ChartFrame frame = model::chartFrameFromJson(chart);
  const core::Json& pos = chart["pos"];
  return {pos["x"].asNumber(0), pos["y"].asNumber(0), frameSide(frame.w, kMinChartWidth),
          frameSide(frame.h, kMinChartHeight)};
}

}  // namespace brivane::layout::chart
