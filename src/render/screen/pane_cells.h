// The cells of one pane as the cell pass paints them: the pane's rows and columns that show, the stored
// cells and those only conditional formats reach placed on them row by row, then the merged ranges that
// meet the pane in the geometry's order, then the cells beyond its columns whose texts run into it; the
// sides the cells a merged range covers hold along its edges; texts as the painter displays them, and
// spilled text over the sheet's columns up to the pane's edges.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "edit/cf_visual.h"
#include "model/cell.h"
#include "render/cell/cell_grid.h"
#include "render/cell/cell_spill.h"
#include "render/screen/grid_pane.h"

namespace brivane::render {

class PaneCells final : public CellGrid {
 public:
  // The shown text of a stored cell that holds something, with its look, row and column.
  using Display = std::function<CellText(const model::Cell&, const model::CellLook&, std::int32_t, std::int32_t)>;

  PaneCells(const GridPane& pane, const ConditionalFormatsAt& conditionalAt, Display display);

  CellText textOf(std::size_t index) override;
  SpillColumns spillColumns(std::size_t index) const override;
  bool spillFree(std::size_t index, std::int32_t n) const override;
  double spillWidth(std::int32_t n) const override;
  bool centreContinues(std::size_t index, std::int32_t n) const override;

 private:
  void placeCells(const ConditionalFormatsAt& conditionalAt);
  void placeMerges(const ConditionalFormatsAt& conditionalAt);
  // The sides the stored cell at pane position (i, j), which `merge` covers, holds along its edges.
  void noteEdgeSides(const core::Range& merge, std::size_t i, std::size_t j);
  // The cells beyond the pane's columns whose texts may run into it over free columns: placed off the
  // grid, for their text only.
  void placeSpillsIn(const ConditionalFormatsAt& conditionalAt);
  const CellBorders* bordersOf(std::size_t style) const;
  // The pane's box of a cell.
  juce::Rectangle<float> cellBox(std::int32_t r, std::int32_t c) const;
  const edit::CfResult* kept(std::optional<edit::CfResult> cf);

  const GridPane& pane_;
  Display display_;
  SpillNeighbours neighbours_;
  std::vector<CellBorders> bordersByStyle_;
  std::vector<const model::Cell*> stored_;  // of each placed cell; null for none
  std::deque<edit::CfResult> results_;      // a result is large and few cells have one
};

}  // namespace brivane::render
