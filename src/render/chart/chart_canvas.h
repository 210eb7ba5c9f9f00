// What every chart painter draws with: texts, lines, axes, the legend and the title on a juce::Graphics in
// chart pixels, the series palette, and the hover regions collected for the painted shapes.
#pragma once

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "layout/chart/chart_data.h"
#include "layout/chart/chart_legend.h"
#include "layout/chart/chart_plot.h"
#include "layout/chart/chart_scale.h"

namespace brivane::layout {
class FontCache;
}

namespace brivane::render::chart {

enum class ChartPaintStatus : std::int32_t { Painted = 0, NoData = 1, InvalidRange = 2 };

struct ChartRegion {
  juce::Path path;  // chart pixels
  std::string text;
};

struct ChartPaintResult {
  ChartPaintStatus status = ChartPaintStatus::Painted;
  std::string message;  // empty when painted, else the text drawn instead of the chart
  std::vector<ChartRegion> regions;  // in drawing order
  // Values of the range the chart could not show: past the positions it reads, or bars that would be
  // thinner than a device pixel.
  std::int64_t valuesLeftOut = 0;
};

enum class TextAlign { Left = 0, Centre = 1, Right = 2 };

inline constexpr std::uint32_t kTitleColour = 0xff323130;
inline constexpr std::uint32_t kLabelColour = 0xff605e5c;  // axis labels, legend, outside pie labels
inline constexpr std::uint32_t kGridColour = 0xffd9d9d9;
inline constexpr std::uint32_t kAxisColour = 0xffa6a6a6;
inline constexpr std::uint32_t kWhite = 0xffffffff;

// Text sizes in pixels (points are three quarters of them).
inline constexpr double kAxisTextPx = 10;
inline constexpr double kLegendTextPx = 11;  // legend entries and pie labels
inline constexpr double kTitleTextPx = 14;
inline constexpr double kMessageTextPx = 12;

// The colour of series (or slice, or legend entry) `index`.
juce::Colour paletteColour(std::size_t index);

// One paint of one chart. Shapes or texts whose coordinates are not all finite are left out.
struct ChartCanvas {
  juce::Graphics& g;
  layout::FontCache& fonts;
  ChartPaintResult& result;
  bool regions = true;  // collect hover regions

  void drawText(std::string_view text, double x, double baseline, double sizePx, std::uint32_t colour,
                TextAlign align);
  void drawLine(double x1, double y1, double x2, double y2, std::uint32_t colour);
  void fillRect(double x, double y, double width, double height, juce::Colour colour);
  void fillPath(const juce::Path& path, juce::Colour colour);
  void strokePath(const juce::Path& path, juce::Colour colour, const juce::PathStrokeType& stroke);
  void paintTitle(const std::string& title, double width);
  layout::chart::LegendLayout measureLegend(const std::vector<std::string>& names, double width, double height);
  void paintLegend(const std::vector<std::string>& names, const layout::chart::LegendLayout& legend);
  void addRegion(juce::Path path, std::string text);
  // Device pixels a chart pixel, from the graphics' transform.
  double devicePixels() const;

  void paintValueAxisY(const layout::chart::PlotRect& plot, const layout::chart::AxisScale& scale,
                       const std::vector<double>& ticks);
  void paintValueAxisX(const layout::chart::PlotRect& plot, const layout::chart::AxisScale& scale,
                       const std::vector<double>& ticks);
  void paintCategoryAxisX(const layout::chart::PlotRect& plot, const std::vector<std::string>& categories);
  void paintCategoryAxisY(const layout::chart::PlotRect& plot, const std::vector<std::string>& categories);
};

// The width of a text in "Segoe UI" at sizePx, white space included; 0 for an empty text.
double chartTextWidth(layout::FontCache& fonts, std::string_view text, double sizePx);

// The category label, or the 1-based position when there is no label for it.
std::string categoryName(const std::vector<std::string>& categories, std::size_t index);
std::vector<std::string> seriesNames(const layout::chart::ChartData& data);
std::vector<std::vector<std::optional<double>>> seriesValues(const layout::chart::ChartData& data);
juce::Path circlePath(double cx, double cy, double r);
juce::Path rectPath(double x, double y, double width, double height);
// At (0, 0), each side rounded up and limited to 0..1,000,000 (0 for a side that is not a number).
juce::Rectangle<int> chartClipRect(double width, double height);

// A chart coordinate as a float for JUCE: limited to +-1e6 so that it stays well inside the range the
// software renderer's fixed-point edge tables can hold at the print density. NaN stays NaN.
float chartFloat(double value);

// A path through the points (anything with x and y), or nothing when one of them is not finite.
template <class Point>
std::optional<juce::Path> polylinePath(const std::vector<Point>& points, bool closed) {
  juce::Path path;
  bool first = true;
  for (const Point& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    const juce::Point<float> at(chartFloat(p.x), chartFloat(p.y));
    if (first) {
      path.startNewSubPath(at);
      first = false;
    } else {
      path.lineTo(at);
    }
  }
  if (closed) path.closeSubPath();
  return path;
}

}  // namespace brivane::render::chart
