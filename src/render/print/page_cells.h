// The cells of one printed page as the cell pass paints them: a grid of the page's rows (in the page's row
// order) and the columns of its column band, in model
// pixels; the page's items that show, placed on it in the model's order, each with the text the print
// model made for it; the sides the cells a merged range covers hold along its edges; spilled text over
// the page's own columns, cut at the band's edges; and the texts of cells beyond the band that run into
// it over empty columns, shown within it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "edit/cf_visual.h"
#include "layout/print_model.h"
#include "render/cell/cell_grid.h"
#include "render/cell/cell_spill.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::render {

// The text a printed cell shows, as the cell pass takes it; a number's stored value comes from `sheet`.
CellText printedText(const layout::PrintCell& cell, const model::Sheet& sheet);

// A page item as the cell pass places it: its cell, look, box and clip; its grid cells, sides and the
// look its conditional formats give it are the page's to add.
PlacedCell placedItem(const layout::PageItem& item);

class PageCells final : public CellGrid {
 public:
  // The model, page, content and sheet must outlive the grid.
  PageCells(const layout::PrintModel& model, const layout::PrintPage& page, const layout::PageContent& content,
            const model::Sheet& sheet, const ConditionalFormatsAt& conditionalAt);

  CellText textOf(std::size_t index) override;
  SpillColumns spillColumns(std::size_t index) const override;
  bool spillFree(std::size_t index, std::int32_t n) const override;
  double spillWidth(std::int32_t n) const override;
  bool centreContinues(std::size_t index, std::int32_t n) const override;

 private:
  // Where the cell of a page row lies on the grid, and which of its sides: a merged range cut by the page
  // has none at the cut. A cell off the grid takes no grid cells.
  void placeSpan(const layout::PrintCell& cell, const layout::PageRow& row, PlacedCell& placed) const;
  // The sides the stored cells a placed merged range covers hold along its edges on the grid.
  void noteEdgeSides(const PlacedCell& placed);
  // The cells beyond the band whose texts run into the grid's rows.
  void placeRuns(const ConditionalFormatsAt& conditionalAt);

  const layout::PrintModel& model_;
  const layout::PrintPage& page_;
  const model::Sheet& sheet_;
  const layout::PageRowOrder order_;
  std::vector<const layout::PageItem*> items_;  // of each placed cell
  std::deque<layout::PrintCell> runCells_;
  std::deque<layout::PageItem> runItems_;
  std::deque<edit::CfResult> results_;
  std::deque<CellBorders> borders_;  // of the placed cells that have any
  SpillNeighbours neighbours_;
};

}  // namespace brivane::render
