// Pies and doughnuts: shares of the positive values, the disc in the plot's centre, and the labels.
#include "layout/chart/pie_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivane::layout::chart {
namespace {

constexpr double kRadiusMargin = 14;
constexpr double kMinRadius = 10;
constexpr double kDoughnutHole = 0.55;
constexpr double kPieLabelRadius = 0.62;
constexpr double kMaxOutsideShare = 0.05;
// A slice of this share spans 359.964 degrees, so its two edges all but meet.
constexpr double kWholeShare = 0.9999;
constexpr double kLeaderOut = 8;
constexpr double kLeaderAcross = 6;
constexpr double kLeaderToText = 3;

// Gaps, negative numbers, NaN and infinities count as 0, so they take no part of the circle.
double pieValue(const std::optional<double>& value) { return value && std::isfinite(*value) && *value > 0 ? *value : 0; }

// Places a large slice's label inside the disc and a small one's beside it at the end of a leader
// line. The centre and radii of the pie must be set before the call.
PieLabel sliceLabel(const PieSlice& slice, const PieChartLayout& pie, bool doughnut) {
  PieLabel label;
  label.sliceIndex = slice.index;
  // Each share is rounded on its own, so the texts need not add up to 100: three equal slices read
  // 33% each.
  label.text = std::to_string(static_cast<long long>(std::round(slice.share * 100))) + "%";
  // Angles start at the top and run clockwise, hence sine for x and minus cosine for y: a middle
  // angle of 90 degrees points straight right.
  const double a = slice.midAngle * std::numbers::pi / 180;
  if (slice.share > kMaxOutsideShare) {
    // In a doughnut the label sits halfway across the ring, since a fraction of the outer radius
    // could fall close to the hole.
    const double r = doughnut ? (pie.innerRadius + pie.outerRadius) * 0.5 : pie.outerRadius * kPieLabelRadius;
    label.inside = true;
    label.x = pie.centerX + std::sin(a) * r;
    label.y = pie.centerY - std::cos(a) * r + 4;
    return label;
  }
  const auto along = [&](double radius) {
    return PlotPoint{pie.centerX + std::sin(a) * radius, pie.centerY - std::cos(a) * radius};
  };
  const PlotPoint p1 = along(pie.outerRadius);
  const PlotPoint p2 = along(pie.outerRadius + kLeaderOut);
  // Slices in the right half send leader and text to the right, the others to the left; exactly
  // 180 degrees goes left.
  const bool right = slice.midAngle < 180;
  const PlotPoint p3{right ? p2.x + kLeaderAcross : p2.x - kLeaderAcross, p2.y};
  // From the rim, 8 pixels straight outwards, then 6 pixels level towards the text.
  label.leader = {p1, p2, p3};
  label.x = right ? p3.x + kLeaderToText : p3.x - kLeaderToText;
  label.y = p2.y + 3.5;
  label.anchorLeft = right;
  return label;
}

}  // namespace

std::vector<PieSlice> pieValues(const std::vector<std::optional<double>>& values) {
  double total = 0;
  double largest = 0;
  for (const auto& value : values) {
    total += pieValue(value);
    largest = std::max(largest, pieValue(value));
  }
  // Covers an empty vector and one without positive values; neither has a total to divide by.
  if (!(total > 0)) return {};
  // Values near the largest double can add up to infinity; shares are then taken of the values scaled
  // by the largest one, which leaves them unchanged and finite.
  const double unit = std::isfinite(total) ? 1 : largest;
  // Two values of 1.5e308 overflow to infinity; divided by the largest they are 1 and 1, total 2,
  // and each share is 0.5.
  const double scaledTotal = std::isfinite(total) ? total : [&] {
    double sum = 0;
    for (const auto& value : values) sum += pieValue(value) / unit;
    return sum;
  }();

  std::vector<PieSlice> slices;
  slices.reserve(values.size());
  double running = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double value = pieValue(values[i]);
    const double part = value / unit;
    // Start and end come from the same running sum, so each slice begins exactly where the one
    // before it ended. Values 1 and 3 give 0 to 90 and 90 to 360 degrees.
    const double start = running / scaledTotal * 360;
    running += part;
    const double end = running / scaledTotal * 360;
    // Values of 0 also get a slice, with equal start and end, so a position in the result matches
    // the position in the input.
    slices.push_back(PieSlice{i, value, part / scaledTotal, start, end, (start + end) / 2});
  }
  return slices;
}

PieChartLayout layoutPieChart(std::size_t categoryCount, const std::vector<std::optional<double>>& values,
                              double width, double height, bool hasTitle, bool doughnut, std::int32_t legendRows) {
  PieChartLayout pie;
  pie.plot = plotRect(width, height, PlotOptions{hasTitle, true, false, false, legendRows});
  pie.centerX = pie.plot.left + pie.plot.width * 0.5;
  pie.centerY = pie.plot.top + pie.plot.height * 0.5;
  // The plot may be only 10 pixels high, where 5 - 14 would give a negative radius. A plot of 458
  // x 264 gives 132 - 14 = 118.
  pie.outerRadius = std::max(std::min(pie.plot.width, pie.plot.height) * 0.5 - kRadiusMargin, kMinRadius);
  pie.innerRadius = doughnut ? pie.outerRadius * kDoughnutHole : 0;
  pie.slices = pieValues(values);
  pie.legendCount = std::min(values.size(), categoryCount);

  const bool whole = pie.slices.size() == 1 || std::any_of(pie.slices.begin(), pie.slices.end(), [](const PieSlice& s) {
                       return s.share >= kWholeShare;
                     });
  if (whole) {
    const auto first = std::find_if(pie.slices.begin(), pie.slices.end(), [](const PieSlice& s) { return s.share > 0; });
    pie.fullSlice = first == pie.slices.end() ? 0 : first->index;
  }
  for (const PieSlice& slice : pie.slices) {
    // Empty slices get no label, so labels can be fewer than slices; sliceIndex ties them
    // together.
    if (slice.share > 0) pie.labels.push_back(sliceLabel(slice, pie, doughnut));
  }
  return pie;
}

}  // namespace brivane::layout::chart
