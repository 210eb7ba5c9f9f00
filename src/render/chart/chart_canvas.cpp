// The drawing helpers every chart painter shares.
#include "render/chart/chart_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "core/unicode.h"
#include "layout/chart/chart_text.h"
#include "layout/font_cache.h"
#include "render/cell/text_measure.h"

namespace brivane::render::chart {
namespace {

namespace lc = layout::chart;

// Turns chart coordinates held as doubles into JUCE drawing calls. Lines, rectangles and texts
// with a coordinate that is not finite are dropped, the path builders return an empty path for the
// same case, and finite values pass through chartFloat. Titles, legends and axes are composed from
// drawText, drawLine and fillRect. Each drawing call sets its own colour, so none depends on what
// an earlier call left on the graphics. Hover regions are appended to the caller's result in the
// order they are added.
constexpr const char* kChartFontFamily = "Segoe UI";
constexpr double kChartCoordinateLimit = 1.0e6;
constexpr double kLabelGap = 6;           // between a left axis label and the plot
constexpr double kBottomLabelDrop = 14;   // from the plot's bottom to a bottom label's baseline
constexpr double kLeftLabelRise = 3;      // from a left label's anchor to its baseline
constexpr double kTitleBaseline = 20;
constexpr std::size_t kCategoryUnitsX = 12;
constexpr std::size_t kCategoryUnitsY = 10;

// Opaque ARGB values, used in series order.
constexpr std::array<std::uint32_t, 8> kPalette = {0xff4472c4, 0xffed7d31, 0xffa5a5a5, 0xffffc000,
                                                   0xff5b9bd5, 0xff70ad47, 0xff264478, 0xff9e480e};

// Tested before chartFloat because the clamp there would turn an infinity into the limit and draw
// it as if it were a real position, while NaN would pass straight through.
bool allFinite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

juce::String juceText(std::string_view utf8) {
  // JUCE takes the byte count as an int and reads a negative one as "up to the terminating zero",
  // which a string_view need not have; the limit keeps a huge size from turning negative.
  return juce::String::fromUTF8(utf8.data(), static_cast<int>(std::min<std::size_t>(utf8.size(), INT32_MAX)));
}

juce::Font chartFont(layout::FontCache& fonts, double sizePx) {
  // The font cache is asked in points: a title of 14 pixels becomes 10.5.
  return fonts.getFont(kChartFontFamily, sizePx * 0.75, false, false);
}

// The code points of a text as JUCE draws them.
CodePoints chartCodePoints(std::string_view text) { return codePointsOf(juceText(text)); }

}  // namespace

// Colours repeat after eight series: index 8 gets the colour of index 0, and index 9 that of index
// 1.
juce::Colour paletteColour(std::size_t index) { return juce::Colour(kPalette[index % kPalette.size()]); }

float chartFloat(double value) {
  return static_cast<float>(std::clamp(value, -kChartCoordinateLimit, kChartCoordinateLimit));
}

double chartTextWidth(layout::FontCache& fonts, std::string_view text, double sizePx) {
  if (text.empty()) return 0;
  const CodePoints points = chartCodePoints(text);
  // Measures with the same font, code points and LineGlyphs as drawText, so space reserved from
  // this width matches the text drawn later.
  return LineGlyphs(chartFont(fonts, sizePx)).width(points.data(), points.data() + points.size());
}

// Measures the whole line to find its start, then collects the glyphs that meet the clip and draws
// them in one call.
void ChartCanvas::drawText(std::string_view text, double x, double baseline, double sizePx, std::uint32_t colour,
                           TextAlign align) {
  if (text.empty() || !allFinite({x, baseline})) return;
  const juce::Font font = chartFont(fonts, sizePx);
  const CodePoints points = chartCodePoints(text);
  LineGlyphs line(font);
  const double width = line.width(points.data(), points.data() + points.size());
  // With x 100 and a text 40 wide, the start is 100 for Left, 80 for Centre and 60 for Right.
  const double start = align == TextAlign::Left ? x : align == TextAlign::Centre ? x - width * 0.5 : x - width;
  const float shift = chartFloat(start);
  // Only glyphs meeting the clip go to the rasteriser: a 100,000-character title has a few that show.
  const juce::Rectangle<float> clip = g.getClipBounds().toFloat();
  std::vector<PlacedGlyph> shown;
  line.walk(points.data(), points.data() + points.size(), [&](std::size_t i, const LineGlyphs::Glyph& glyph) {
    const float left = glyph.x + shift;
    // A glyph that only touches the clip's edge is kept. With a clip from 0, one 8 wide at -5 ends
    // at 3 and stays, and one at -9 ends at -1 and is skipped. Blanks are not drawn, but their
    // width has already been counted in the line.
    if (left + glyph.width >= clip.getX() && left <= clip.getRight() &&
        !core::isBlankCharacter(static_cast<std::uint32_t>(points[i]))) {
      shown.push_back({glyph.number, left});
    }
    return true;
  });
  g.setColour(juce::Colour(colour));
  drawGlyphs(g, font, chartFloat(baseline), shown);
}

void ChartCanvas::drawLine(double x1, double y1, double x2, double y2, std::uint32_t colour) {
  if (!allFinite({x1, y1, x2, y2})) return;
  g.setColour(juce::Colour(colour));
  g.drawLine(chartFloat(x1), chartFloat(y1), chartFloat(x2), chartFloat(y2), 1.0f);
}

void ChartCanvas::fillRect(double x, double y, double width, double height, juce::Colour colour) {
  if (!allFinite({x, y, width, height})) return;
  g.setColour(colour);
  // The right and bottom edges are limited after the addition, not the width and height. With x
  // -1,500,000 and width 1,600,000 the right edge stays at 100,000; limiting x and width
  // separately would move it to 0.
  g.fillRect(juce::Rectangle<float>::leftTopRightBottom(chartFloat(x), chartFloat(y), chartFloat(x + width),
                                                          chartFloat(y + height)));
}

void ChartCanvas::fillPath(const juce::Path& path, juce::Colour colour) {
  g.setColour(colour);
  g.fillPath(path);
}

void ChartCanvas::strokePath(const juce::Path& path, juce::Colour colour, const juce::PathStrokeType& stroke) {
  g.setColour(colour);
  g.strokePath(path, stroke);
}

void ChartCanvas::paintTitle(const std::string& title, double width) {
  // An empty title needs no test by the caller, because drawText returns at once for it.
  drawText(title, width * 0.5, kTitleBaseline, kTitleTextPx, kTitleColour, TextAlign::Centre);
}

lc::LegendLayout ChartCanvas::measureLegend(const std::vector<std::string>& names, double width, double height) {
  std::vector<double> widths;
  widths.reserve(names.size());
  // Has to use the text size paintLegend draws with, or the entries would not fit the places laid
  // out for them.
  for (const std::string& name : names) widths.push_back(chartTextWidth(fonts, name, kLegendTextPx));
  return lc::layoutLegend(widths, width, height);
}

void ChartCanvas::paintLegend(const std::vector<std::string>& names, const lc::LegendLayout& legend) {
  // The layout may hold fewer items than there are names; names beyond its items are not painted.
  const std::size_t count = std::min(names.size(), legend.items.size());
  for (std::size_t i = 0; i < count; ++i) {
    const lc::LegendItem& item = legend.items[i];
    fillRect(item.swatchX, item.swatchY, item.swatchWidth, item.swatchHeight, paletteColour(i));
    drawText(names[i], item.textX, item.textBaseline, kLegendTextPx, kLabelColour, TextAlign::Left);
  }
}

void ChartCanvas::addRegion(juce::Path path, std::string text) {
  // An empty path comes from coordinates that are not finite: nothing was drawn there.
  if (regions && !path.isEmpty()) result.regions.push_back({std::move(path), std::move(text)});
}

// Read from the graphics at each call, so it reflects the transform in force at that moment.
double ChartCanvas::devicePixels() const { return g.getInternalContext().getPhysicalPixelScaleFactor(); }

void ChartCanvas::paintValueAxisY(const lc::PlotRect& plot, const lc::AxisScale& scale,
                                  const std::vector<double>& ticks) {
  const double right = plot.left + plot.width;
  for (const double tick : ticks) {
    // With the plot's left side at 50, the label of a tick ends at x 44 and its baseline lies 3
    // pixels below the grid line, which brings the text level with the line.
    const double y = lc::scaleY(tick, scale, plot);
    drawLine(plot.left, y, right, y, kGridColour);
    drawText(lc::formatAxisNumber(tick), plot.left - kLabelGap, y + kLeftLabelRise, kAxisTextPx, kLabelColour,
             TextAlign::Right);
  }
  // Drawn after the grid so that the axis colour covers the left ends of the grid lines.
  drawLine(plot.left, plot.top, plot.left, plot.top + plot.height, kAxisColour);
}

void ChartCanvas::paintValueAxisX(const lc::PlotRect& plot, const lc::AxisScale& scale,
                                  const std::vector<double>& ticks) {
  const double bottom = plot.top + plot.height;
  for (const double tick : ticks) {
    const double x = lc::scaleX(tick, scale, plot);
    drawLine(x, plot.top, x, bottom, kGridColour);
    drawText(lc::formatAxisNumber(tick), x, bottom + kBottomLabelDrop, kAxisTextPx, kLabelColour, TextAlign::Centre);
  }
  drawLine(plot.left, bottom, plot.left + plot.width, bottom, kAxisColour);
}

void ChartCanvas::paintCategoryAxisX(const lc::PlotRect& plot, const std::vector<std::string>& categories) {
  const double bottom = plot.top + plot.height;
  drawLine(plot.left, bottom, plot.left + plot.width, bottom, kAxisColour);
  const std::size_t n = categories.size();
  // A step of 0 would keep the loop below from ending, hence the minimum of 1. With 10 categories
  // and a step of 3, labels 0, 3, 6 and 9 are drawn.
  const std::size_t step = std::max<std::size_t>(1, lc::categoryLabelStepX(n, plot));
  for (std::size_t i = 0; i < n; i += step) {
    // The centre is computed from i and the full n, not from the count of labels shown, so a label
    // stays under its own category when others are skipped.
    drawText(lc::elideLabel(categories[i], kCategoryUnitsX), lc::categoryCenterX(i, n, plot),
             bottom + kBottomLabelDrop, kAxisTextPx, kLabelColour, TextAlign::Centre);
  }
}

void ChartCanvas::paintCategoryAxisY(const lc::PlotRect& plot, const std::vector<std::string>& categories) {
  drawLine(plot.left, plot.top, plot.left, plot.top + plot.height, kAxisColour);
  const std::size_t n = categories.size();
  // The minimum of 1 is needed here for the same reason as in paintCategoryAxisX.
  const std::size_t step = std::max<std::size_t>(1, lc::categoryLabelStepY(n, plot));
  for (std::size_t i = 0; i < n; i += step) {
    drawText(lc::elideLabel(categories[i], kCategoryUnitsY), plot.left - kLabelGap,
             lc::categoryCenterY(i, n, plot) + kLeftLabelRise, kAxisTextPx, kLabelColour, TextAlign::Right);
  }
}

std::string categoryName(const std::vector<std::string>& categories, std::size_t index) {
  // Index 4 in a list of three labels gives "5".
  return index < categories.size() ? categories[index] : std::to_string(index + 1);
}

std::vector<std::string> seriesNames(const lc::ChartData& data) {
  std::vector<std::string> names;
  names.reserve(data.series.size());
  for (const lc::Series& series : data.series) names.push_back(series.name);
  return names;
}

// Returns a full copy, which lets paintBarChart trim the values without touching the chart data.
std::vector<std::vector<std::optional<double>>> seriesValues(const lc::ChartData& data) {
  std::vector<std::vector<std::optional<double>>> values;
  values.reserve(data.series.size());
  for (const lc::Series& series : data.series) values.push_back(series.values);
  return values;
}

juce::Path circlePath(double cx, double cy, double r) {
  juce::Path path;
  if (allFinite({cx, cy, r})) {
    // addEllipse takes the top left corner and the size: centre (10, 10) with radius 3 becomes 7,
    // 7, 6, 6.
    path.addEllipse(chartFloat(cx - r), chartFloat(cy - r), chartFloat(2 * r), chartFloat(2 * r));
  }
  return path;
}

juce::Path rectPath(double x, double y, double width, double height) {
  juce::Path path;
  if (allFinite({x, y, width, height})) {
    // Limits the edges exactly as fillRect does, so a bar's hover region coincides with the bar
    // drawn.
    path.addRectangle(juce::Rectangle<float>::leftTopRightBottom(chartFloat(x), chartFloat(y), chartFloat(x + width),
                                                                 chartFloat(y + height)));
  }
  return path;
}

juce::Rectangle<int> chartClipRect(double width, double height) {
  const auto side = [](double v) {
    // The limit comes before the cast because converting a double too large for an int is
    // undefined. Rounding up turns 640.2 into 641, so the last partial pixel is not clipped away;
    // a side of 0 leaves nothing to draw on.
    return std::isfinite(v) && v > 0 ? static_cast<int>(std::ceil(std::min(v, 1000000.0))) : 0;
  };
  return {0, 0, side(width), side(height)};
}

}  // namespace brivane::render::chart
