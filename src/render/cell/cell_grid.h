// What one cell pass paints: the rows and columns of a grid with the lines between them, and the cells
// placed on it (a cell of its own, or a merged range) in the order they are painted. The screen makes
// one for each pane and print one for each page; each answers the pass's questions about texts and free
// neighbours from its own sources, so that the decisions themselves are taken once, by the pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "model/cell_look.h"
#include "render/cell/cell_borders.h"
#include "render/cell/cell_text_layout.h"

namespace brivane::edit {
struct CfResult;
}

namespace brivane::render {

struct PlacedCell {
  std::int32_t row = 0;  // the sheet's cell; of a merged range its top-left one
  std::int32_t col = 0;
  const model::CellLook* look = nullptr;  // never null
  const edit::CfResult* cf = nullptr;     // what its conditional formats give, when any apply
  const CellBorders* borders = nullptr;  // null: none
  juce::Rectangle<float> box;   // canvas pixels: the cell's, or the whole range's
  juce::Rectangle<float> clip;  // the part of the box that shows
  // The box's left and right edges as the room of a spilled text is measured: up to the grid's shown edges.
  double left = 0;
  double right = 0;
  // The grid cells it takes, cut to the grid: rows [gridRow, gridRow + rowCount), columns likewise.
  std::uint32_t gridRow = 0;
  std::uint32_t gridColumn = 0;
  std::uint32_t rowCount = 1;
  std::uint32_t columnCount = 1;
  // Whether each side lies on the grid: a range cut by the grid's edge has no side there, nor one whose
  // first or last row or column is hidden.
  bool topEdge = true;
  bool bottomEdge = true;
  bool leftEdge = true;
  bool rightEdge = true;
  bool merged = false;
  // Placed only for the text it runs into the grid from beyond the grid's columns: it has no ground and
  // no grid cells, and its text shows only within the shown edges.
  bool spillsIn = false;
};

// What the conditional formats of a cell give, when any apply.
using ConditionalFormatsAt = std::function<std::optional<edit::CfResult>(std::int32_t row, std::int32_t col)>;

// The columns a text may spill into, numbered first..last, and the text's own among them.
struct SpillColumns {
  std::int32_t column = 1;
  std::int32_t first = 1;
  std::int32_t last = 1;
};

class CellGrid {
 public:
  virtual ~CellGrid() = default;

  std::size_t rows() const { return rowLines.empty() ? 0 : rowLines.size() - 1; }
  std::size_t columns() const { return columnLines.empty() ? 0 : columnLines.size() - 1; }

  // Canvas pixels of the lines between columns (left to right) and rows (top to bottom), one more than
  // there are columns or rows.
  std::vector<double> columnLines;
  std::vector<double> rowLines;
  float zoom = 1;  // canvas pixels per sheet pixel
  // The edges of what shows across: a text spills no further.
  double shownLeft = 0;
  double shownRight = 0;
  std::vector<PlacedCell> cells;
  // The sides that stored cells covered by a merged range hold themselves, at their grid cells (each grid
  // cell once, in any order), for those along a range's edges: files of other programs keep a range's
  // frame cell by cell, its right side on its last column's cells and its bottom on its last row's.
  std::vector<SidedGridCell> edgeSides;

  // The shown text of cells[index]; an empty text draws nothing.
  virtual CellText textOf(std::size_t index) = 0;
  virtual SpillColumns spillColumns(std::size_t index) const = 0;
  // Whether column n of cells[index]'s row leaves room for its text (SpillNeighbours).
  virtual bool spillFree(std::size_t index, std::int32_t n) const = 0;
  virtual double spillWidth(std::int32_t n) const = 0;  // canvas pixels
  // Whether column n of cells[index]'s row continues the run its text is centred across (centre_across.h).
  virtual bool centreContinues(std::size_t index, std::int32_t n) const = 0;
};

}  // namespace brivane::render
