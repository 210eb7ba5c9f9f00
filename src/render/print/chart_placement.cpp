// Charts on printed pages: which page shows which chart, the image each needs and its drawing.
#include "render/print/chart_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "layout/chart/chart_frame.h"
#include "model/sheet.h"
#include "model/sheet_objects.h"
#include "render/cell/drawing_float.h"
#include "render/cell/pixel_image.h"
#include "render/chart/chart_painter.h"

namespace brivane::render {
namespace {

constexpr std::uint32_t kFrameColour = 0xFFD9D9D9;

// Image pixels for a length in page pixels at a density: the nearest integer, ties to even, at least 1.
std::int64_t imagePixels(double length) {
  const double pixels = std::nearbyint(length);
  // A NaN fails the comparison too and gives 1; 0.3 gives 1 and 2.5 gives 2.
  return pixels >= 1 ? static_cast<std::int64_t>(pixels) : 1;
}

// How a chart's frame becomes image pixels, the same along both axes of every page.
struct RasterSize {
  std::int64_t wholeWidth = 1;   // the whole image
  std::int64_t wholeHeight = 1;
  bool partial = false;          // only the part inside each page body
  double densityX = 0;           // image pixels per page pixel
  double densityY = 0;
};

// Each side is capped on its own, so the two densities can differ: a frame twice kMaxChartSide
// wide gets half of rasterScale across. If the cap leaves the sides alone, 600 by 400 at scale 2
// makes 1200 by 800 pixels, 960,000 in all, and stays whole.
RasterSize rasterSize(double width, double height, double rasterScale) {
  RasterSize size;
  const double laidWidth = std::min(width, kMaxChartSide);
  const double laidHeight = std::min(height, kMaxChartSide);
  size.wholeWidth = imagePixels(laidWidth * rasterScale);
  size.wholeHeight = imagePixels(laidHeight * rasterScale);
  size.partial = size.wholeWidth * size.wholeHeight > kMaxWholeChartPixels;
  // A frame without width or height gives no usable density here; axisPlan drops it before the
  // density is read.
  size.densityX = rasterScale * laidWidth / width;
  size.densityY = rasterScale * laidHeight / height;
  return size;
}

// One axis of a chart on a page: the span of the page it is drawn on, its image pixels and how far the
// chart is moved within the image (0 unless partial).
struct AxisPlan {
  double start = 0;
  double length = 0;
  std::int64_t pixels = 1;
  double shift = 0;
};

// The frame at `at` of `size` against the body from `bodyStart` of `bodyLength`, all page pixels.
std::optional<AxisPlan> axisPlan(double at, double size, double bodyStart, double bodyLength, bool partial,
                                 std::int64_t wholePixels, double density) {
  // Frames that merely touch the body's edge do not count as shown. The test is a negated
  // conjunction so that a NaN also ends in no plan.
  if (!(at + size > bodyStart && at < bodyStart + bodyLength && size > 0 && bodyLength > 0)) return std::nullopt;
  // A whole image keeps the full frame as its span, even past the body; the clip in
  // paintChartsOnPage cuts it.
  if (!partial) return AxisPlan{at, size, wholePixels, 0};
  const double low = std::max(at, bodyStart);
  const double high = std::min(at + size, bodyStart + bodyLength);
  // The shift is zero or negative. A frame at -100 of size 300 against a body from 0 to 150, at
  // density 2, gives a span from 0 of length 150, 300 image pixels and a shift of -200.
  return AxisPlan{low, high - low, imagePixels((high - low) * density), (at - low) * density};
}

// Once at the maximum, a total stays there whatever is added.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::uint64_t>::max() : product;
}

// The result is a reference, so the empty fallback has to be static to outlive the call.
const std::string& sheetIdOf(const core::Json& chart) {
  static const std::string none;
  const core::Json& id = chart["sheetId"];
  return id.kind() == core::Json::Kind::String ? id.stringValue() : none;
}

}  // namespace

// The early returns leave model_ null and columnStarts_ empty, so the other methods test entries_
// before using either. Entries point into `charts`, which must therefore outlive this object
// unchanged.
SheetCharts::SheetCharts(const layout::PrintModel& model, const model::Sheet& sheet, const core::Json& charts) {
  if (!model.hasArea || charts.kind() != core::Json::Kind::Array) return;
  for (const core::Json& chart : charts.elements()) {
    if (sheetIdOf(chart) != sheet.id) continue;
    const layout::chart::ChartFrameRect frame = layout::chart::chartFrameOnSheet(chart);
    entries_.push_back({&chart, frame.x, frame.y, frame.width, frame.height});
  }
  if (entries_.empty()) return;
  model_ = &model;
  // Running sums with one more element than there are columns: widths 50, 70 and 30 give 0, 50,
  // 120, 150.
  columnStarts_.reserve(model.columnWidths.size() + 1);
  double sum = 0;
  for (const double width : model.columnWidths) {
    columnStarts_.push_back(sum);
    sum += width;
  }
  columnStarts_.push_back(sum);
}

// The sheet x of the page's left edge. With the area at 64 and those sums, a band starting at
// column 2 gives 184, so a chart at 200 lies at 16 on the page. An index past the end is held to
// the total width. Needs at least one entry.
double SheetCharts::columnOffset(const layout::PrintPage& page) const {
  return model_->areaLeft + columnStarts_[std::min<std::uint64_t>(page.columnBand.first, columnStarts_.size() - 1)];
}

std::vector<ChartImagePlan> SheetCharts::onPage(const layout::PrintPage& page, double rasterScale) const {
  std::vector<ChartImagePlan> plans;
  if (entries_.empty()) return plans;
  const double ox = columnOffset(page);
  for (const Entry& entry : entries_) {
    const double x = entry.x - ox;
    const double y = model_->pageY(page, entry.y);
    const RasterSize size = rasterSize(entry.width, entry.height, rasterScale);
    const auto across = axisPlan(x, entry.width, 0, page.width, size.partial, size.wholeWidth, size.densityX);
    const auto down = axisPlan(y, entry.height, page.drawingTop(), page.drawingHeight(), size.partial,
                               size.wholeHeight, size.densityY);
    if (!across || !down) continue;
    ChartImagePlan plan;
    plan.chart = entry.chart;
    plan.whole = !size.partial;
    // The full frame even for a partial image, so that the border is drawn at the chart's real
    // edges and not where the page cuts it.
    plan.frame = {x, y, entry.width, entry.height};
    plan.target = {across->start, down->start, across->length, down->length};
    plan.imageWidth = static_cast<int>(across->pixels);
    plan.imageHeight = static_cast<int>(down->pixels);
    // Scaling comes first, so the shift is in image pixels, as axisPlan gives it.
    plan.transform = juce::AffineTransform::scale(static_cast<float>(rasterScale))
                         .translated(static_cast<float>(across->shift), static_cast<float>(down->shift));
    plans.push_back(plan);
  }
  return plans;
}

// Charts are the outer loop and pages the inner one, so the visits of one chart come in a row;
// rasterPixels relies on this. Sizes come from the same rasterSize and axisPlan as in onPage,
// which keeps these counts in step with the plans drawn.
template <typename Visit>
void SheetCharts::forEachShown(const std::vector<layout::PrintPage>& pages, double rasterScale, Visit&& visit) const {
  if (entries_.empty() || pages.empty()) return;
  // An image's width depends only on its page's column band and its height only on the row band, so
  // each band is measured once per chart.
  for (const Entry& entry : entries_) {
    const RasterSize size = rasterSize(entry.width, entry.height, rasterScale);
    std::vector<std::int64_t> widths;   // by column band, -1 until measured
    std::vector<std::int64_t> heights;  // by row band
    // A cached 0 means the chart misses that band, which cannot be confused with a size because
    // axisPlan gives at least 1 pixel. Pages sharing a band index must share that band's geometry,
    // since the first one measured stands for the rest.
    const auto measured = [](std::vector<std::int64_t>& cache, std::uint64_t band, const auto& measure) {
      if (band >= cache.size()) cache.resize(band + 1, -1);
      if (cache[band] < 0) cache[band] = measure();
      return static_cast<std::uint64_t>(cache[band]);
    };
    for (const layout::PrintPage& page : pages) {
      const std::uint64_t width = measured(widths, page.columnBandIndex, [&]() -> std::int64_t {
        const auto across = axisPlan(entry.x - columnOffset(page), entry.width, 0, page.width, size.partial,
                                     size.wholeWidth, size.densityX);
        return across ? across->pixels : 0;
      });
      if (width == 0) continue;
      const std::uint64_t height = measured(heights, page.rowBandIndex, [&]() -> std::int64_t {
        const auto down = axisPlan(model_->pageY(page, entry.y), entry.height, page.drawingTop(),
                                   page.drawingHeight(), size.partial, size.wholeHeight, size.densityY);
        return down ? down->pixels : 0;
      });
      if (height != 0) visit(entry, !size.partial, width, height);
    }
  }
}

std::uint64_t SheetCharts::rasterPixels(const std::vector<layout::PrintPage>& pages, double rasterScale) const {
  std::uint64_t total = 0;
  const core::Json* counted = nullptr;  // the last whole image counted: entries come one after another
  forEachShown(pages, rasterScale, [&](const Entry& entry, bool whole, std::uint64_t width, std::uint64_t height) {
    // A whole image of 1200 by 800 on three pages adds 960,000 once; a partial chart adds its own
    // part for each page.
    if (whole && counted == entry.chart) return;
    if (whole) counted = entry.chart;
    total = saturatingAdd(total, saturatingMultiply(width, height));
  });
  return total;
}

std::unordered_map<const core::Json*, std::size_t> SheetCharts::wholeImageUses(
    const std::vector<layout::PrintPage>& pages, double rasterScale) const {
  std::unordered_map<const core::Json*, std::size_t> uses;
  forEachShown(pages, rasterScale, [&](const Entry& entry, bool whole, std::uint64_t, std::uint64_t) {
    if (whole) ++uses[entry.chart];
  });
  return uses;
}

// The uses counted here are spent by take(), so the pages and the scale must be those that are
// then drawn. With others, an image would be dropped too early or kept too long.
PaintedCharts::PaintedCharts(const SheetCharts& charts, const std::vector<layout::PrintPage>& pages,
                             double rasterScale) {
  for (const auto& [chart, uses] : charts.wholeImageUses(pages, rasterScale)) kept_[chart].usesLeft = uses;
}

// Partial images differ from page to page, so they are painted on each call and not kept. For a
// whole image the first call paints and each call spends one use.
PaintedCharts::Painted PaintedCharts::take(const ChartImagePlan& plan, const std::function<Painted()>& paint) {
  const auto found = plan.whole ? kept_.find(plan.chart) : kept_.end();
  if (found == kept_.end()) return paint();
  Kept& kept = found->second;
  if (!kept.painted) kept.painted = paint();
  // Copied before the erase below, which destroys what `kept` refers to. Copies of a juce::Image
  // share their pixels, so this costs little.
  Painted painted = *kept.painted;
  // Its last page has it: the pixels go with the page's use of them.
  if (--kept.usesLeft == 0) kept_.erase(found);
  return painted;
}

std::vector<ChartLeftOut> paintChartsOnPage(PrintRenderer::Surface& surface, const SheetCharts& charts,
                                            const layout::PrintPage& page, layout::FontCache& fonts,
                                            const model::Workbook& workbook, const formula::Engine* engine,
                                            PaintedCharts& paintedCharts) {
  std::vector<ChartLeftOut> leftOut;
  // The surface's scale has to match the one `paintedCharts` was built with, or its use counts do
  // not fit these plans.
  for (const ChartImagePlan& plan : charts.onPage(page, surface.rasterScale())) {
    const PaintedCharts::Painted painted = paintedCharts.take(plan, [&] {
      PaintedCharts::Painted made{
          requirePixels(juce::Image(juce::Image::ARGB, plan.imageWidth, plan.imageHeight, true)), 0};
      juce::Graphics g(made.image);
      // Set before any painting, so that paintChart can draw in chart pixels while the image
      // receives the scaled and shifted part.
      g.addTransform(plan.transform);
      g.fillAll(juce::Colours::white);
      made.valuesLeftOut = paintChart(fonts, g, workbook, engine, *plan.chart, false).valuesLeftOut;
      return made;
    });
    // The count is kept with the image, so a chart taken from the store is reported again on each
    // page that shows it.
    if (painted.valuesLeftOut > 0) leftOut.push_back({plan.chart, painted.valuesLeftOut});
    const juce::Image& image = painted.image;
    const auto f = [](double v) { return toDrawingFloat(v); };
    const float left = f(plan.frame.getX());
    const float top = f(plan.frame.getY());
    const float right = f(plan.frame.getRight());
    const float bottom = f(plan.frame.getBottom());
    const juce::Colour frameColour(kFrameColour);
    // Paired with restoreState below, so that one chart's clip does not reach what is drawn next.
    surface.saveState();
    surface.clipToRect({0, f(page.drawingTop()), f(page.width), f(page.drawingHeight())});
    surface.drawImage(image, {f(plan.target.getX()), f(plan.target.getY()), f(plan.target.getWidth()),
                              f(plan.target.getHeight())});
    // The four sides are drawn even where they lie off the body and the clip removes them, so a
    // chart split between pages gets no line at the break.
    surface.drawLine(left, top, right, top, 1, frameColour, {});
    surface.drawLine(left, bottom, right, bottom, 1, frameColour, {});
    surface.drawLine(left, top, left, bottom, 1, frameColour, {});
    surface.drawLine(right, top, right, bottom, 1, frameColour, {});
    surface.restoreState();
  }
  return leftOut;
}

}  // namespace brivane::render
