// Reading a chart object, choosing between the chart, "Sin datos" and the invalid-range message, and
// handing the chart to the painter of its type.
#include "render/chart/chart_painter.h"

#include <algorithm>
#include <cmath>

#include "layout/chart/chart_frame.h"
#include "layout/chart/chart_scale.h"
#include "layout/chart/pie_layout.h"
#include "layout/chart/scatter_layout.h"

namespace brivane::render {
namespace {

namespace lc = layout::chart;

// Takes a chart from its JSON to a finished paint. paintChart reads the frame, range, type and
// title and resolves the range into series; paintChartBody then checks that there is something to
// plot and calls the painter of the type. An unreadable range stops in the first function and data
// with nothing to plot in the second, and both draw their message through paintEmptyChart and
// return the same text with a status. Drawing is clipped to the chart's rectangle inside a saved
// graphics state, so the caller's clip comes back afterwards.
constexpr const char* kInvalidRange = "Rango no válido: ";
constexpr const char* kNoData = "Sin datos";

const std::string& textMember(const core::Json& chart, std::string_view key) {
  // Static because the function returns a reference, which must stay valid when the member is not
  // a string. Otherwise the reference points into the chart's JSON and lasts no longer than that.
  static const std::string empty;
  const core::Json& member = chart[key];
  return member.kind() == core::Json::Kind::String ? member.stringValue() : empty;
}

lc::ChartType chartType(const core::Json& chart) {
  const std::string& type = textMember(chart, "type");
  if (type == "bar") return lc::ChartType::Bar;
  if (type == "line") return lc::ChartType::Line;
  if (type == "pie") return lc::ChartType::Pie;
  if (type == "doughnut") return lc::ChartType::Doughnut;
  if (type == "area") return lc::ChartType::Area;
  if (type == "scatter") return lc::ChartType::Scatter;
  // A missing, unknown or differently cased type ends here: "Bar" is painted as columns, "bar" as
  // bars.
  return lc::ChartType::Column;
}

// Applies a test that fits each type, because the painters expect something to paint. The empty
// check comes first since the pie branch calls front().
bool hasData(const lc::ChartData& data, lc::ChartType type) {
  if (data.series.empty()) return false;
  switch (type) {
    case lc::ChartType::Pie:
    case lc::ChartType::Doughnut:
      // Only the first series counts for a pie: if it gives no slices, values in a second series
      // do not help.
      return !lc::pieValues(data.series.front().values).empty();
    case lc::ChartType::Scatter: {
      const auto values = chart::seriesValues(data);
      const auto entries = lc::scatterPoints(values);
      // Values alone are not enough for a scatter chart; at least one entry must have a point.
      return std::any_of(entries.begin(), entries.end(),
                         [](const lc::ScatterSeries& entry) { return !entry.points.empty(); });
    }
    default:
      // valueRange is present exactly when some value is plotted; asked directly, without a copy.
      return std::any_of(data.series.begin(), data.series.end(), [](const lc::Series& series) {
        return std::any_of(series.values.begin(), series.values.end(), lc::isPlotted);
      });
  }
}

}  // namespace

juce::Rectangle<double> chartFrameSize(const core::Json& chart) {
  const lc::ChartFrameRect frame = lc::chartFrameOnSheet(chart);
  // The frame's position on the sheet is dropped, since the painters draw from (0, 0).
  return {0, 0, frame.width, frame.height};
}

chart::ChartPaintResult paintChart(layout::FontCache& fonts, juce::Graphics& g, const model::Workbook& workbook,
                                   const formula::Engine* engine, const core::Json& chartJson, bool withRegions) {
  const juce::Rectangle<double> frame = chartFrameSize(chartJson);
  // Each side is limited on its own, so proportions can change: 20,000 x 500 becomes about
  // 10,922.67 x 500.
  const double width = std::min(frame.getWidth(), kMaxChartSide);
  const double height = std::min(frame.getHeight(), kMaxChartSide);
  const std::string& range = textMember(chartJson, "range");
  const lc::ChartSeriesOptions options{chartJson["switchRC"].asBool(false), textMember(chartJson, "sheetId")};
  auto data = lc::resolveSeries(workbook, engine, range, options);
  if (!data.ok()) {
    chart::ChartPaintResult result{chart::ChartPaintStatus::InvalidRange, kInvalidRange + range, {}};
    chart::paintEmptyChart(fonts, g, result.message, width, height);
    return result;
  }
  const lc::ChartSpec spec{chartType(chartJson), width, height, textMember(chartJson, "title")};
  chart::ChartPaintResult result = chart::paintChartBody(fonts, g, data.value(), spec, withRegions);
  // Added rather than assigned, because the bar painter may have counted values of its own: 200
  // left out while resolving and 30 while painting give 230.
  result.valuesLeftOut += data.value().valuesLeftOut;
  return result;
}

}  // namespace brivane::render

namespace brivane::render::chart {

ChartPaintResult paintChartBody(layout::FontCache& fonts, juce::Graphics& g, const lc::ChartData& data,
                                const lc::ChartSpec& spec, bool withRegions) {
  ChartPaintResult result;
  if (!hasData(data, spec.type)) {
    result.status = ChartPaintStatus::NoData;
    result.message = kNoData;
    paintEmptyChart(fonts, g, result.message, spec.width, spec.height);
    return result;
  }
  const juce::Graphics::ScopedSaveState saved(g);
  g.reduceClipRegion(chartClipRect(spec.width, spec.height));
  // The canvas refers to the local result, so regions and counts written by the painters are in it
  // when it is returned.
  ChartCanvas canvas{g, fonts, result, withRegions};
  // There is no default, so a type without a case here would leave the chart blank while the
  // status still says Painted.
  switch (spec.type) {
    case lc::ChartType::Bar: paintBarChart(canvas, data, spec, true); break;
    case lc::ChartType::Line: paintLineChart(canvas, data, spec); break;
    case lc::ChartType::Pie: paintPieChart(canvas, data, spec, false); break;
    case lc::ChartType::Doughnut: paintPieChart(canvas, data, spec, true); break;
    case lc::ChartType::Area: paintAreaChart(canvas, data, spec); break;
    case lc::ChartType::Scatter: paintScatterChart(canvas, data, spec); break;
    case lc::ChartType::Column: paintBarChart(canvas, data, spec, false); break;
  }
  return result;
}

void paintEmptyChart(layout::FontCache& fonts, juce::Graphics& g, std::string_view message, double width,
                     double height) {
  const juce::Graphics::ScopedSaveState saved(g);
  g.reduceClipRegion(chartClipRect(width, height));
  // The canvas needs a result to refer to; with regions off, drawing the message writes nothing
  // into it.
  ChartPaintResult unused;
  ChartCanvas canvas{g, fonts, unused, false};
  // Half the height is the baseline, so the letters stand just above the middle.
  canvas.drawText(message, width * 0.5, height * 0.5, kMessageTextPx, kLabelColour, TextAlign::Centre);
}

}  // namespace brivane::render::chart
