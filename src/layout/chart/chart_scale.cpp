// Numeric axes of charts: nice scales, ticks, value ranges and baselines.
#include "layout/chart/chart_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/number_text.h"

namespace brivane::layout::chart {
namespace {

// Bounds both the loop and the reserved memory when the step is tiny against the range.
constexpr std::size_t kMaxTicks = 1000;

}  // namespace

AxisScale niceScale(double min, double max, std::int32_t tickCount, bool includeZero) {
  // Non-finite ends go first because NaN would slip through the comparisons that follow.
  if (!std::isfinite(min)) min = 0;
  if (!std::isfinite(max)) max = 0;
  if (min > max) std::swap(min, max);
  if (includeZero) {
    if (max < 0) max = 0;
    if (min > 0) min = 0;
  }
  // Equal ends would make the raw step 0 and its logarithm infinite, so a single value is given a
  // range reaching to 0.
  if (min == max) {
    if (min == 0) return AxisScale{};
    if (min > 0) {
      min = 0;
    } else {
      max = 0;
    }
  }
  // n ticks enclose n - 1 intervals. The subtraction is done in 64 bits so that the smallest int32
  // does not overflow.
  const double intervals = static_cast<double>(std::max<std::int64_t>(std::int64_t{tickCount} - 1, 1));
  const double raw = (max - min) / intervals;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double ratio = raw / magnitude;
  // For 0 to 230 with 6 ticks the raw step is 46, magnitude 10 and ratio 4.6, so the factor is 5,
  // the step 50 and the scale 0 to 250.
  const double factor = ratio <= 1 ? 1 : ratio <= 2 ? 2 : ratio <= 5 ? 5 : 10;
  const double step = factor * magnitude;
  return AxisScale{roundToStep(std::floor(min / step) * step, step), roundToStep(std::ceil(max / step) * step, step),
                   step};
}

std::vector<double> axisTicks(const AxisScale& scale) {
  std::vector<double> ticks;
  // The negated comparisons also reject NaN.
  if (!(scale.step > 0) || !std::isfinite(scale.min) || !std::isfinite(scale.max) || !(scale.max >= scale.min)) {
    return ticks;
  }
  // Adding a half picks the nearest whole interval, so binary noise in the division cannot lose
  // the last tick.
  const double last = std::floor((scale.max - scale.min) / scale.step + 0.5);
  ticks.reserve(static_cast<std::size_t>(std::min(last + 1, static_cast<double>(kMaxTicks))));
  for (std::size_t k = 0; static_cast<double>(k) <= last && ticks.size() < kMaxTicks; ++k) {
    // The first tick is min itself, also for an infinite step (where step × 0 is NaN).
    const double offset = k == 0 ? 0.0 : scale.step * static_cast<double>(k);
    ticks.push_back(roundToStep(offset + scale.min, scale.step));
  }
  return ticks;
}

double roundToStep(double value, double step) {
  if (!std::isfinite(value)) return value;
  double decimals = 0;
  // A step of 0.2 gives 1 - (-1) = 2 decimals, and a step of 50 gives 0.
  if (std::isfinite(step) && step > 0) decimals = std::clamp(1 - std::floor(std::log10(step)), 0.0, 15.0);
  return core::stringToNumber(core::numberToFixed(value, static_cast<int>(decimals)));
}

std::optional<ValueRange> valueRange(SeriesValues series) {
  std::optional<ValueRange> range;
  for (const auto& values : series) {
    for (const std::optional<double>& value : values) {
      if (!isPlotted(value)) continue;
      if (!range) {
        range = ValueRange{*value, *value};
      } else {
        range->min = std::min(range->min, *value);
        range->max = std::max(range->max, *value);
      }
    }
  }
  return range;
}

double baselineValue(const AxisScale& scale) {
  // A scale of 20 to 100 gives 20, -50 to -10 gives -10, and -10 to 30 gives 0.
  double base = scale.min > 0 ? scale.min : 0;
  if (base > scale.max) base = scale.max;
  return base;
}

}  // namespace brivane::layout::chart
