// The painter of pies and doughnuts: the first series' positive values as slices, their percentage
// labels, and the categories in the legend.
#include <cmath>
#include <numbers>

#include "layout/chart/chart_text.h"
#include "layout/chart/pie_layout.h"
#include "render/chart/chart_painter.h"

namespace brivane::render::chart {
namespace {

namespace lc = layout::chart;

constexpr float kSliceBorder = 1.5f;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Rounds halves up to a whole percent: 0.125 gives 12.5 + 0.5, floored to "13". Slices are rounded
// one by one, so three equal thirds read 33, 33 and 33.
std::string percentText(double share) {
  return std::to_string(static_cast<long long>(std::floor(share * 100 + 0.5)));
}

}  // namespace

void paintPieChart(ChartCanvas& canvas, const lc::ChartData& data, const lc::ChartSpec& spec, bool doughnut) {
  static const std::vector<std::optional<double>> noValues;
  const std::vector<std::optional<double>>& values = data.series.empty() ? noValues : data.series.front().values;
  const std::size_t n = data.categories.size();
  // The shorter of the two lists decides, which keeps the iterator arithmetic in range: five
  // values over three categories give three legend names.
  const auto legendCount = static_cast<std::ptrdiff_t>(std::min(values.size(), n));
  const std::vector<std::string> names(data.categories.begin(), data.categories.begin() + legendCount);
  const lc::LegendLayout legend = canvas.measureLegend(names, spec.width, spec.height);
  // The legend has to be measured first, because the pie's layout depends on its row count; an
  // empty legend still counts as one row.
  const lc::PieChartLayout pie = lc::layoutPieChart(n, values, spec.width, spec.height, !spec.title.empty(), doughnut,
                                                    std::max<std::int32_t>(legend.rows, 1));
  const double outer = pie.outerRadius;
  // A centre or radius that is not finite skips only the slices; labels, title and legend are
  // painted all the same.
  const bool geometry = std::isfinite(pie.centerX) && std::isfinite(pie.centerY) && std::isfinite(outer);

  const juce::PathStrokeType border(kSliceBorder, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
  // The index is a position in the values and categories, not in pie.slices, so colour, name and
  // value stay matched when slices are left out. The path is moved into the region last, after
  // both drawing calls have used it.
  const auto drawSlice = [&](juce::Path path, std::size_t index, const std::string& suffix) {
    canvas.fillPath(path, paletteColour(index));
    canvas.strokePath(path, juce::Colour(kWhite), border);
    if (canvas.regions) {
      const std::optional<double> value = index < values.size() ? values[index] : std::nullopt;
      canvas.addRegion(std::move(path), categoryName(data.categories, index) + ": " +
                                            lc::formatOptionalNumber(value) + " (" + suffix + "%)");
    }
  };
  const float left = chartFloat(pie.centerX - outer);
  const float top = chartFloat(pie.centerY - outer);
  const float side = chartFloat(2 * outer);
  if (geometry && pie.fullSlice && *pie.fullSlice < pie.slices.size()) {
    juce::Path disc;
    disc.addEllipse(left, top, side, side);
    if (doughnut) {
      const double inner = pie.innerRadius;
      disc.addEllipse(chartFloat(pie.centerX - inner), chartFloat(pie.centerY - inner), chartFloat(2 * inner),
                      chartFloat(2 * inner));
      // With even-odd filling, a point within the inner ellipse lies inside two outlines and stays
      // empty, which makes the hole.
      disc.setUsingNonZeroWinding(false);
    }
    drawSlice(std::move(disc), pie.slices[*pie.fullSlice].index, "100");
  } else if (geometry) {
    // JUCE takes the hole as a proportion of the outer size: radii 55 and 100 give 0.55. A zero
    // radius would otherwise divide by zero.
    const float hole = outer > 0 ? static_cast<float>(pie.innerRadius / outer) : 0.0f;
    for (const lc::PieSlice& slice : pie.slices) {
      // Written as a negated comparison so that a NaN share is skipped too.
      if (!(slice.share > 0) || !std::isfinite(slice.startAngle) || !std::isfinite(slice.endAngle)) continue;
      juce::Path segment;
      segment.addPieSegment(left, top, side, side, static_cast<float>(radians(slice.startAngle)),
                            static_cast<float>(radians(slice.endAngle)), hole);
      drawSlice(std::move(segment), slice.index, percentText(slice.share));
    }
  }

  for (const lc::PieLabel& label : pie.labels) {
    if (label.inside) {
      canvas.drawText(label.text, label.x, label.y, kLegendTextPx, kWhite, TextAlign::Centre);
      continue;
    }
    // Only labels outside the pie get this far; their text is aligned left or right by anchorLeft.
    if (const auto leader = polylinePath(label.leader, false); leader && !label.leader.empty()) {
      canvas.strokePath(*leader, juce::Colour(kLabelColour), juce::PathStrokeType(1.0f));
    }
    canvas.drawText(label.text, label.x, label.y, kLegendTextPx, kLabelColour,
                    label.anchorLeft ? TextAlign::Left : TextAlign::Right);
  }
  canvas.paintTitle(spec.title, spec.width);
  canvas.paintLegend(names, legend);
}

}  // namespace brivane::render::chart
