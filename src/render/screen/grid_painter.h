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
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "core/json.h"
#include "edit/cf_cache.h"
#include "layout/font_cache.h"
#include "layout/grid_geometry.h"
#include "model/cell.h"
#include "model/cell_look.h"
#include "render/cell/cell_text_layout.h"
#include "render/screen/grid_pane.h"
#include "render/screen/text_images.h"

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
  struct PaneContext : GridPane {
    const GridPaintOptions* options = nullptr;
  };

  void paintPane(juce::Graphics& g, const model::Sheet& sheet, layout::GridGeometry& geometry, const layout::Pane& pane,
                 const GridPaintOptions& options, GridPaintStats& stats);
  void paintCells(juce::Graphics& g, const PaneContext& pane, GridPaintStats& stats);
  void paintSelection(juce::Graphics& g, const PaneContext& pane);
  void paintCommentIndicators(juce::Graphics& g, const PaneContext& pane, GridPaintStats& stats);
  void paintFilterButtons(juce::Graphics& g, const PaneContext& pane, GridPaintStats& stats);
  void paintActiveCell(juce::Graphics& g, const PaneContext& pane);
  void paintHeadings(juce::Graphics& g, layout::GridGeometry& geometry, const std::vector<layout::Pane>& panes,
                     const GridSelection* selection, GridPaintStats& stats);

  layout::FontCache* fonts_;
  std::unique_ptr<edit::CfCache> cfCache_;
  CellTextImages layoutCache_;
  const model::Sheet* lastSheet_ = nullptr;
};

// Fills the frame of `rect`, `thickness` pixels wide on each side, in the current colour.
void drawFrame(juce::Graphics& g, juce::Rectangle<float> rect, float thickness);
// The parts of `rect` outside `hole`: top, bottom, left and right strips, the empty ones left out.
std::vector<juce::Rectangle<float>> subtractRect(juce::Rectangle<float> rect, juce::Rectangle<float> hole);

}  // namespace brivane::render
