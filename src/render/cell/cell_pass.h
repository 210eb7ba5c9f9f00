// One pass over the placed cells of a grid for every output, so that a cell is decided once: its ground
// (the fill of its look or of its conditional formats, a merged range over the grid lines, the
// decorations), its borders (the side two cells share, resolved once for the whole grid, a merged
// range's sides only on its own edges, each stretch from the cell along it where that cell holds a side,
// else from the range's top-left cell) and its text (style, room borrowed from free neighbours, turning).
// Grounds come first for every cell, then borders, then texts, so that no fill covers a border and no
// border crosses a text. A placed cell whose box is empty paints nothing, though its grid cells stay its
// own. The canvas draws what it can of each decision.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/cell/cell_canvas.h"
#include "render/cell/cell_grid.h"

namespace brivane::render {

struct CellPassCounts {
  std::int32_t merges = 0;  // merged ranges painted
  std::int32_t texts = 0;   // texts handed to the canvas
};

CellPassCounts paintCellPass(CellGrid& grid, CellCanvas& canvas);

// The text of grid.cells[index] as the pass paints it; whether one was handed to the canvas. What lays a
// cell's text out as its grid draws it, for those who ask where it lies without painting the grid.
bool paintCellText(CellGrid& grid, std::size_t index, CellCanvas& canvas);

}  // namespace brivane::render
