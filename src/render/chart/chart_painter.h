// Paints one chart of a workbook into chart pixels (0, 0) to (width, height) on a juce::Graphics whose
// transform the caller has set up; draws no background. A chart without values shows "Sin datos" and a
// chart whose range cannot be read shows "Rango no válido: " and the range.
#pragma once

#include <string_view>

#include <juce_graphics/juce_graphics.h>

#include "core/json.h"
#include "layout/chart/chart_data.h"
#include "layout/chart/chart_spec.h"
#include "render/chart/chart_canvas.h"

namespace brivane::formula {
class Engine;
}
namespace brivane::layout {
class FontCache;
}
namespace brivane::model {
class Workbook;
}

namespace brivane::render {

// The largest side a chart is laid out in: at the print density of 3 image pixels per pixel its image
// stays within 32,768 pixels a side.
inline constexpr double kMaxChartSide = 32768.0 / 3;

// {0, 0, width, height} of the chart's "pos" size: whole pixels, at least 120 x 80, and 0 (so the
// minimum) for sizes that are not finite or reach 2^31.
juce::Rectangle<double> chartFrameSize(const core::Json& chart);

// The chart is laid out in its frame size, each side limited to kMaxChartSide. Hover regions are
// collected only when `withRegions` is set.
chart::ChartPaintResult paintChart(layout::FontCache& fonts, juce::Graphics& g, const model::Workbook& workbook,
                                   const formula::Engine* engine, const core::Json& chart, bool withRegions = true);

}  // namespace brivane::render

namespace brivane::render::chart {

ChartPaintResult paintChartBody(layout::FontCache& fonts, juce::Graphics& g, const layout::chart::ChartData& data,
                                const layout::chart::ChartSpec& spec, bool withRegions = true);
// The message centred in the chart, in 12 pixels; no frame.
void paintEmptyChart(layout::FontCache& fonts, juce::Graphics& g, std::string_view message, double width,
                     double height);

// The painters of each chart type; the data has something to paint.
void paintBarChart(ChartCanvas& canvas, const layout::chart::ChartData& data, const layout::chart::ChartSpec& spec,
                   bool horizontal);
void paintLineChart(ChartCanvas& canvas, const layout::chart::ChartData& data, const layout::chart::ChartSpec& spec);
void paintAreaChart(ChartCanvas& canvas, const layout::chart::ChartData& data, const layout::chart::ChartSpec& spec);
void paintPieChart(ChartCanvas& canvas, const layout::chart::ChartData& data, const layout::chart::ChartSpec& spec,
                   bool doughnut);
void paintScatterChart(ChartCanvas& canvas, const layout::chart::ChartData& data,
                       const layout::chart::ChartSpec& spec);

}  // namespace brivane::render::chart
