// The grid as it looks on screen, painted onto a juce::Graphics: per pane a white background, grid lines,
// cells (fills, conditional-format decorations, borders, text), selection, comment indicators, filter
// buttons and the active cell; then the split lines of frozen panes and the headings on top. The heading
// bands always take the left 46 x zoom and top 21 x zoom pixels; a caller that wants none translates the
// graphics by minus those amounts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "core/json.h"
#include "edit/cf_cache.h"
#include "layout/font_cache.h"
#include "layout/grid_geometry.h"
#include "model/cell.h"
#include "model/cell_look.h"
#include "render/cell/cell_spill.h"
#include "render/cell/cell_text_layout.h"

namespace brivane::model {
class Sheet;
class Workbook;
}  // namespace brivane::model

namespace brivane::render {

struct GridSelection {
  std::int32_t activeRow = 1;
  std::int32_t activeCol = 1;
  std::vector<core::Range> ranges;  // not necessarily ordered

  std::vector<core::Range> rangesOrActiveCell() const;
};

struct GridPaintOptions {
  bool headings = false;
  std::optional<bool> gridlines;  // replaces the sheet's own flag when set
  std::optional<GridSelection> selection;
  bool fillHandle = false;
  bool conditionalFormats = false;
  bool commentIndicators = false;
  bool filterButtons = false;
  bool showFormulas = false;
  std::vector<std::string>* collectedTexts = nullptr;  // receives every cell text drawn
  bool whiteTarget = false;  // the target is white already: the panes' white background is not filled again
};

struct GridPaintStats {
  std::int32_t panes = 0;
  std::int32_t cellsVisited = 0;
  std::int32_t textsDrawn = 0;
  std::int32_t mergedRanges = 0;
  std::int32_t commentIndicators = 0;
  std::int32_t filterButtons = 0;
  std::int32_t columnHeadings = 0;
  std::int32_t rowHeadings = 0;
};

// A laid-out text with the glyphs that can show, kept across cells with the same request; from its second
// use also a pre-rendered image of at most 65,536 pixels.
struct CachedTextLayout {
  CellTextLayout layout;
  juce::Image image;
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  bool imaged = false;
  std::int32_t uses = 0;
};

// The request's fields but the box position, and the part of the box that shows when it is not all of it.
std::string layoutCacheKey(const CellTextRequest& request, const juce::Rectangle<float>* window = nullptr);

class GridPainter {
 public:
  using CellDisplay = std::function<CellText(const model::Cell&, const model::CellLook&, std::int32_t, std::int32_t)>;

  explicit GridPainter(layout::FontCache& fonts);

  // The geometry must already hold the sheet, viewport, zoom, frozen panes and scroll.
  GridPaintStats paint(juce::Graphics& g, const model::Sheet& sheet, layout::GridGeometry& geometry,
                       const GridPaintOptions& options);

  const model::Workbook* workbook = nullptr;  // for the formula rules of conditional formats
  // The run's clock for the date rules of conditional formats; empty: the machine's.
  std::function<core::LocalTime()> clock;
  CellDisplay cellDisplay;                    // when set, replaces the built-in display of values

 private:
  // Whole-pixel edges of rows and columns for one pane's scroll.
  struct GridPixels {
    layout::GridGeometry* geometry = nullptr;
    double zoom = 1;
    double scrollX = 0;
    double scrollY = 0;

    std::int32_t columnX(std::int32_t c) const;
    std::int32_t columnRight(std::int32_t c) const;
    std::int32_t rowY(std::int32_t r) const;
    std::int32_t rowBottom(std::int32_t r) const;
    juce::Rectangle<int> rangeRect(const core::Range& range) const;
  };
  struct PaneContext : GridPixels {
    const model::Sheet* sheet = nullptr;
    layout::Pane pane;
    const GridPaintOptions* options = nullptr;
    juce::Rectangle<float> clip;
    std::vector<core::Range> merged;
    std::vector<std::int32_t> rows;
    std::vector<std::int32_t> cols;
    // Per entry of `rows`, the positions in `merged` of the ranges holding that row, in list order, so that
    // a sheet with thousands of merges is not searched whole for every cell.
    std::vector<std::vector<std::uint32_t>> mergesOfRow;

    const core::Range* mergeCovering(std::size_t rowIndex, std::int32_t column) const;
  };
  struct CellTextJob;

  void paintPane(juce::Graphics& g, const model::Sheet& sheet, layout::GridGeometry& geometry, const layout::Pane& pane,
                 const GridPaintOptions& options, GridPaintStats& stats);
  void paintCells(juce::Graphics& g, PaneContext& pane, GridPaintStats& stats);
  void paintCellText(juce::Graphics& g, PaneContext& pane, const CellTextJob& job, GridPaintStats& stats);
  void paintSelection(juce::Graphics& g, const PaneContext& pane);
  void paintCommentIndicators(juce::Graphics& g, const PaneContext& pane, GridPaintStats& stats);
  void paintFilterButtons(juce::Graphics& g, const PaneContext& pane, GridPaintStats& stats);
  void paintActiveCell(juce::Graphics& g, const PaneContext& pane);
  void paintHeadings(juce::Graphics& g, layout::GridGeometry& geometry, const std::vector<layout::Pane>& panes,
                     const GridSelection* selection, GridPaintStats& stats);
  // Draws the text of the request as far as it shows through `visible`, in the graphics' coordinates.
  void drawCellText(juce::Graphics& g, CellTextRequest request, juce::Rectangle<float> visible);
  void drawTextLines(const CachedTextLayout& entry, juce::Graphics& g);

  layout::FontCache* fonts_;
  std::unique_ptr<edit::CfCache> cfCache_;
  std::unordered_map<std::string, CachedTextLayout> layoutCache_;
  std::size_t layoutCacheBytes_ = 0;  // of the keys, glyphs and images held
  const model::Sheet* lastSheet_ = nullptr;
};

// Fills the frame of `rect`, `thickness` pixels wide on each side, in the current colour.
void drawFrame(juce::Graphics& g, juce::Rectangle<float> rect, float thickness);
// The parts of `rect` outside `hole`: top, bottom, left and right strips, the empty ones left out.
std::vector<juce::Rectangle<float>> subtractRect(juce::Rectangle<float> rect, juce::Rectangle<float> hole);

}  // namespace brivane::render
