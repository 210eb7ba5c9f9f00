// Numeric axes of charts: a rounded scale with its tick values, the range of the plotted values and the
// baseline bars and areas grow from.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brivane::layout::chart {

// A read-only view of the value vectors of a chart's series, one entry per category; absent is a gap.
using SeriesValues = std::span<const std::vector<std::optional<double>>>;

// A value that is drawn: present and finite. Anything else is a gap.
inline bool isPlotted(const std::optional<double>& value) { return value && std::isfinite(*value); }

struct AxisScale {
  double min = 0;
  double max = 1;
  double step = 0.2;  // distance between ticks
};

struct ValueRange {
  double min = 0;
  double max = 0;
};

// A scale on 1, 2 or 5 times a power of ten that covers [min, max] in about tickCount ticks; with
// includeZero the scale reaches 0. Non-finite ends count as 0.
AxisScale niceScale(double min, double max, std::int32_t tickCount, bool includeZero);

// The tick values from min to max, ascending, at most 1000; empty for a scale that is not finite or
// whose step is not positive.
std::vector<double> axisTicks(const AxisScale& scale);

// The value to as many decimals as the step needs (one more than its leading digit's position), which
// removes binary noise such as 0.30000000000000004.
double roundToStep(double value, double step);

// The smallest and largest present, finite value of all series; absent when there is none.
std::optional<ValueRange> valueRange(SeriesValues series);

// 0 clamped into [min, max].
double baselineValue(const AxisScale& scale);

}  // namespace brivane::layout::chart
