// Where a sheet's charts fall on its printed pages and the images that print them. A chart is placed by
// its pixel position on the sheet and drawn, clipped to the body, on every page its frame overlaps.
//
// The image of a chart has rasterScale pixels per pixel of its frame, each side laid out in at most
// kMaxChartSide pixels. When that image would pass 100,000,000 pixels, only the part inside each page's
// body is rasterised, at the same density.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "core/json.h"
#include "layout/print_model.h"
#include "render/print/print_renderer.h"

namespace brivane::render {

inline constexpr std::int64_t kMaxWholeChartPixels = 100'000'000;

// One chart on one page.
struct ChartImagePlan {
  const core::Json* chart = nullptr;
  bool whole = true;  // the chart's whole image, the same on every page that shows it
  juce::Rectangle<double> frame;  // page pixels
  juce::Rectangle<double> target;  // where the image goes: the frame, or its part inside the body
  int imageWidth = 1;
  int imageHeight = 1;
  juce::AffineTransform transform;  // chart pixels to image pixels
};

class SheetCharts {
 public:
  // Nothing is placed unless the model has a print area and `charts` is an array; a chart belongs to
  // the sheet whose id equals its "sheetId" (an empty id for a chart without one). The model must
  // outlive the placement.
  SheetCharts(const layout::PrintModel& model, const model::Sheet& sheet, const core::Json& charts);

  bool empty() const { return entries_.empty(); }
  // In the order of the workbook's charts.
  std::vector<ChartImagePlan> onPage(const layout::PrintPage& page, double rasterScale) const;
  // The pixels of every image the model's pages rasterise, a whole image once however many pages show
  // it; saturates instead of wrapping.
  std::uint64_t rasterPixels(const std::vector<layout::PrintPage>& pages, double rasterScale) const;
  // How many of the pages show each chart whose whole image prints.
  std::unordered_map<const core::Json*, std::size_t> wholeImageUses(const std::vector<layout::PrintPage>& pages,
                                                                    double rasterScale) const;

 private:
  struct Entry {
    const core::Json* chart = nullptr;
    double x = 0;  // sheet pixels
    double y = 0;
    double width = 0;  // frame
    double height = 0;
  };
  double columnOffset(const layout::PrintPage& page) const;
  // visit(entry, whole, image width, image height) for each chart on each page that shows it.
  template <typename Visit>
  void forEachShown(const std::vector<layout::PrintPage>& pages, double rasterScale, Visit&& visit) const;

  std::vector<Entry> entries_;
  const layout::PrintModel* model_ = nullptr;  // set when there are entries
  std::vector<double> columnStarts_;  // by printed column position, from the area's left
};

// A chart that could not show every value of its range, and how many it left out.
struct ChartLeftOut {
  const core::Json* chart = nullptr;
  std::int64_t values = 0;
};

// The whole images of one sheet's charts, each painted once and kept until the last page that shows it
// has drawn it, so that a chart across a page break is painted, and embedded, once.
class PaintedCharts {
 public:
  PaintedCharts(const SheetCharts& charts, const std::vector<layout::PrintPage>& pages, double rasterScale);

  struct Painted {
    juce::Image image;
    std::int64_t valuesLeftOut = 0;
  };
  // The image of the plan, painted by `paint` unless it is a whole image painted already.
  Painted take(const ChartImagePlan& plan, const std::function<Painted()>& paint);

 private:
  struct Kept {
    std::size_t usesLeft = 0;
    std::optional<Painted> painted;
  };
  std::unordered_map<const core::Json*, Kept> kept_;  // the charts whose whole image prints
};

// Draws the charts of one page: each image painted by paintChart without hover regions (or taken from
// `painted`), then drawn clipped to the page body with a light frame. Says which charts left values out.
std::vector<ChartLeftOut> paintChartsOnPage(PrintRenderer::Surface& surface, const SheetCharts& charts,
                                            const layout::PrintPage& page, layout::FontCache& fonts,
                                            const model::Workbook& workbook, const formula::Engine* engine,
                                            PaintedCharts& painted);

}  // namespace brivane::render
