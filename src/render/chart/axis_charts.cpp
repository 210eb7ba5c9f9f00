// The painters of the charts with axes: columns and bars, lines, areas and scatter charts.
#include <algorithm>
#include <cmath>

#include "layout/chart/bar_layout.h"
#include "layout/chart/chart_text.h"
#include "layout/chart/line_layout.h"
#include "layout/chart/scatter_layout.h"
#include "render/chart/chart_painter.h"

namespace brivane::render::chart {
namespace {

namespace lc = layout::chart;

// Each painter here follows the same order: copy the values and measure the legend, compute a
// layout, draw the axes, draw the shapes over them, then add the title and legend on top. The
// legend has to be measured first because its row count is an input of the layout. Legend entry i
// and series i get the same colour because both ask paletteColour for the same index. Hover texts
// and regions are built along with the shapes, and the layouts work on the values held in
// AxisChart, which must therefore outlive them.
constexpr const char* kSeparator = " \u00b7 ";
constexpr float kLineWidth = 2.0f;
constexpr float kAreaLineWidth = 1.5f;
// Multiplies the alpha of the opaque palette colour, so 255 becomes about 153 and the grid and
// areas painted earlier show through.
constexpr float kAreaAlpha = 0.6f;
constexpr double kLineDotRadius = 3;
// Size of the hover target around an area point; no dot is drawn there.
constexpr double kAreaPointRadius = 5;
constexpr double kScatterDotRadius = 4;

// What every chart with axes starts from: the legend names, their legend (laid out only for two
// entries or more) and the copy of the values its layout points into.
struct AxisChart {
  std::vector<std::string> names;
  lc::LegendLayout legend;
  std::vector<std::vector<std::optional<double>>> values;

  // The layouts receive at least one row, so a chart whose legend was not measured is laid out as
  // if it had a legend of one row.
  std::int32_t legendRows() const { return std::max<std::int32_t>(legend.rows, 1); }
};

AxisChart startAxisChart(ChartCanvas& canvas, std::vector<std::string> names, const lc::ChartData& data,
                         const lc::ChartSpec& spec) {
  // The names are moved into the chart here, so the test below has to read chart.names; the
  // parameter no longer holds them.
  AxisChart chart{std::move(names), {}, seriesValues(data)};
  if (chart.names.size() >= 2) chart.legend = canvas.measureLegend(chart.names, spec.width, spec.height);
  return chart;
}

// Values up the y axis, categories along x.
template <class Layout>
void paintColumnAxes(ChartCanvas& canvas, const Layout& layout, const std::vector<std::string>& categories) {
  // The grid goes first, so that the category axis line covers a grid line falling on the plot's
  // bottom edge.
  canvas.paintValueAxisY(layout.plot, layout.scale, layout.ticks);
  canvas.paintCategoryAxisX(layout.plot, categories);
}

void finishChart(ChartCanvas& canvas, const AxisChart& chart, const lc::ChartSpec& spec) {
  canvas.paintTitle(spec.title, spec.width);
  // This must be the same test as in startAxisChart: with fewer than two names the legend was not
  // measured and has no positions to paint at.
  if (chart.names.size() >= 2) canvas.paintLegend(chart.names, chart.legend);
}

std::string valueText(const std::string& series, const std::vector<std::string>& categories, std::size_t category,
                      double value) {
  // For series "A" and category index 2 without a label the text starts "A · 3: ", because
  // categoryName falls back to the 1-based position.
  return series + kSeparator + categoryName(categories, category) + ": " + lc::formatChartNumber(value);
}

}  // namespace

// Lays the chart out with all categories to learn the plot size, and from that how many bars can
// be seen. When some do not fit, the values and labels are cut to the same count and the layout is
// made again. Both orientations share this path and differ in the layout function, the plot side
// that is measured and the axes.
void paintBarChart(ChartCanvas& canvas, const lc::ChartData& data, const lc::ChartSpec& spec, bool horizontal) {
  AxisChart chart = startAxisChart(canvas, seriesNames(data), data, spec);
  std::size_t n = data.categories.size();
  const bool hasTitle = !spec.title.empty();
  // Captures chart by reference, so a second call sees the values trimmed in between; count has to
  // match that trimming.
  const auto lay = [&](std::size_t count) {
    return horizontal ? lc::layoutBarAxes(count, chart.values, spec.width, spec.height, hasTitle, chart.legendRows())
                      : lc::layoutColumnAxes(count, chart.values, spec.width, spec.height, hasTitle, chart.legendRows());
  };
  lc::BarChartLayout layout = lay(n);
  // A bar thinner than a device pixel would not show: the categories that fit are drawn, the rest left
  // out and counted.
  const std::size_t fit = lc::barCategoriesThatFit(n, chart.values.size(), horizontal ? layout.plot.height : layout.plot.width,
                                                   canvas.devicePixels());
  std::vector<std::string> shownCategories;
  // Points at the caller's labels until some are cut and then at the shortened copy, so the axis
  // and the hover texts read the same list without a copy in the usual case.
  const std::vector<std::string>* categories = &data.categories;
  if (fit < n) {
    for (auto& values : chart.values) {
      // A series this short loses nothing. Skipping it keeps begin() + fit inside the vector and
      // stops resize from padding it with empty values.
      if (values.size() <= fit) continue;
      // Counted before the resize discards them, and only where isPlotted holds: with fit 500, a
      // series of 520 values with 3 unplotted ones in its tail adds 17.
      canvas.result.valuesLeftOut += std::count_if(values.begin() + static_cast<std::ptrdiff_t>(fit), values.end(), lc::isPlotted);
      values.resize(fit);
    }
    shownCategories.assign(data.categories.begin(), data.categories.begin() + static_cast<std::ptrdiff_t>(fit));
    categories = &shownCategories;
    n = fit;
    // The first layout spread the old number of categories and used values that are now gone, so
    // bars, scale and ticks are all replaced together.
    layout = lay(n);
  }
  if (horizontal) {
    canvas.paintValueAxisX(layout.plot, layout.scale, layout.ticks);
    canvas.paintCategoryAxisY(layout.plot, *categories);
  } else {
    paintColumnAxes(canvas, layout, *categories);
  }
  for (const lc::BarShape& bar : layout.bars) {
    canvas.fillRect(bar.x, bar.y, bar.width, bar.height, paletteColour(bar.seriesIndex));
    // addRegion ignores the call when regions are off; testing here also saves building a path and
    // a text for each bar.
    if (canvas.regions) {
      canvas.addRegion(rectPath(bar.x, bar.y, bar.width, bar.height),
                       valueText(chart.names[bar.seriesIndex], *categories, bar.categoryIndex, bar.value));
    }
  }
  finishChart(canvas, chart, spec);
}

void paintLineChart(ChartCanvas& canvas, const lc::ChartData& data, const lc::ChartSpec& spec) {
  const AxisChart chart = startAxisChart(canvas, seriesNames(data), data, spec);
  const lc::LineChartLayout layout = lc::layoutLineChart(data.categories.size(), chart.values, spec.width,
                                                         spec.height, !spec.title.empty(), chart.legendRows());
  paintColumnAxes(canvas, layout, data.categories);
  const juce::PathStrokeType stroke(kLineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
  for (std::size_t s = 0; s < layout.lines.size(); ++s) {
    const juce::Colour colour = paletteColour(s);
    // Each run gets its own stroke, so nothing joins the end of one run to the start of the next.
    for (const lc::SeriesRun& run : layout.lines[s]) {
      if (run.size() >= 2) {
        // A column of device pixels shows no more than its first, lowest, highest and last point.
        if (const auto path = polylinePath(lc::reducedRun(run, canvas.devicePixels()), false)) {
          canvas.strokePath(*path, colour, stroke);
        }
      }
      // A run of one point has no line, so it gets its dot even when showDots is off; otherwise it
      // would be invisible. Hover regions belong to the dots, so longer runs without dots have
      // none.
      if (!layout.showDots && run.size() != 1) continue;
      for (const lc::ChartPoint& point : run) {
        juce::Path dot = circlePath(point.x, point.y, kLineDotRadius);
        canvas.fillPath(dot, colour);
        if (canvas.regions) {
          canvas.addRegion(std::move(dot),
                           valueText(chart.names[s], data.categories, point.categoryIndex, point.value));
        }
      }
    }
  }
  finishChart(canvas, chart, spec);
}

void paintAreaChart(ChartCanvas& canvas, const lc::ChartData& data, const lc::ChartSpec& spec) {
  const AxisChart chart = startAxisChart(canvas, seriesNames(data), data, spec);
  const lc::AreaChartLayout layout = lc::layoutAreaChart(data.categories.size(), chart.values, spec.width,
                                                         spec.height, !spec.title.empty(), chart.legendRows());
  paintColumnAxes(canvas, layout, data.categories);
  const juce::PathStrokeType stroke(kAreaLineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
  for (const lc::SeriesShape& shape : layout.shapes) {
    const juce::Colour colour = paletteColour(shape.seriesIndex);
    const std::string& name = chart.names[shape.seriesIndex];
    const lc::SeriesRun outline = lc::reducedRun(shape.points, canvas.devicePixels());
    std::vector<lc::PlotPoint> polygon;
    polygon.reserve(outline.size() + 2);
    // Only the first and last corners of shape.polygon are used, with the reduced outline between
    // them, hence the two extra places reserved. The polygon must not be empty, as front() and
    // back() need an element.
    polygon.push_back(shape.polygon.front());
    for (const lc::ChartPoint& point : outline) polygon.push_back(lc::PlotPoint{point.x, point.y});
    polygon.push_back(shape.polygon.back());
    if (auto path = polylinePath(polygon, true)) {
      canvas.fillPath(*path, colour.withMultipliedAlpha(kAreaAlpha));
      // Added before the point circles, so the whole area precedes its own points in the region
      // list. The path is moved only after it has been filled.
      canvas.addRegion(std::move(*path), name);
    }
    if (outline.size() >= 2) {
      if (const auto path = polylinePath(outline, false)) canvas.strokePath(*path, colour, stroke);
    }
    if (!canvas.regions) continue;
    // Goes through the full points rather than the reduced outline, so points dropped from the
    // drawing still have a hover text.
    for (const lc::ChartPoint& point : shape.points) {
      canvas.addRegion(circlePath(point.x, point.y, kAreaPointRadius),
                       valueText(name, data.categories, point.categoryIndex, point.value));
    }
  }
  finishChart(canvas, chart, spec);
}

void paintScatterChart(ChartCanvas& canvas, const lc::ChartData& data, const lc::ChartSpec& spec) {
  // With several series the first gives the x values, so the legend names the second and later ones.
  std::vector<std::string> names;
  for (const lc::ScatterSeries& entry : lc::scatterPoints(seriesValues(data))) {
    // An index past the series gives an empty name instead of skipping the entry, which keeps one
    // name for each entry.
    names.push_back(entry.seriesIndex < data.series.size() ? data.series[entry.seriesIndex].name : std::string());
  }
  const AxisChart chart = startAxisChart(canvas, std::move(names), data, spec);
  const lc::ScatterChartLayout layout =
      lc::layoutScatterChart(chart.values, spec.width, spec.height, !spec.title.empty(), chart.legendRows());
  canvas.paintValueAxisY(layout.plot, layout.yScale, layout.yTicks);
  canvas.paintValueAxisX(layout.plot, layout.xScale, layout.xTicks);
  for (std::size_t k = 0; k < layout.series.size() && k < layout.screenPoints.size(); ++k) {
    const juce::Colour colour = paletteColour(k);
    // points holds the data values for the text and pixels the positions for drawing; index j
    // refers to the same dot in both.
    const std::vector<lc::PlotPoint>& points = layout.series[k].points;
    const std::vector<lc::PlotPoint>& pixels = layout.screenPoints[k];
    // Without hover regions, a dot under a later one on the same device pixel is not drawn.
    std::vector<std::size_t> drawn;
    // With hover regions every index is kept, since a covered dot still needs its own text.
    if (canvas.regions) {
      drawn.resize(pixels.size());
      for (std::size_t j = 0; j < drawn.size(); ++j) drawn[j] = j;
    } else {
      drawn = lc::visibleDots(pixels, canvas.devicePixels());
    }
    for (const std::size_t j : drawn) {
      if (j >= points.size()) continue;
      juce::Path dot = circlePath(pixels[j].x, pixels[j].y, kScatterDotRadius);
      canvas.fillPath(dot, colour);
      // The white rim keeps overlapping dots of one colour apart. The dot is still needed here, so
      // it is moved away only afterwards.
      canvas.strokePath(dot, juce::Colour(kWhite), juce::PathStrokeType(1.0f));
      if (canvas.regions) {
        canvas.addRegion(std::move(dot), (k < chart.names.size() ? chart.names[k] : std::string()) + ": (" +
                                             lc::formatChartNumber(points[j].x) + "; " +
                                             lc::formatChartNumber(points[j].y) + ")");
      }
    }
  }
  finishChart(canvas, chart, spec);
}

}  // namespace brivane::render::chart
