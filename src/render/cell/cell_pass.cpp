// The cell pass: grounds, borders and texts of a grid's placed cells, in that order.
#include "render/cell/cell_pass.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "render/cell/cell_decorations.h"
#include "render/cell/cell_spill.h"
#include "render/cell/cell_text_style.h"

namespace brivane::render {
namespace {

constexpr std::uint32_t kNoOwner = std::numeric_limits<std::uint32_t>::max();

bool shows(const juce::Rectangle<float>& box) { return box.getWidth() > 0 && box.getHeight() > 0; }

void paintGround(const PlacedCell& cell, CellCanvas& canvas) {
  CfDecoration decoration = cfDecorationFor(*cell.look, cell.cf);
  const std::optional<std::uint32_t> fill = decoration.fill;
  decoration.fill.reset();
  canvas.beginGround(cell.clip);
  if (fill) {
    canvas.fillRect(cell.box, *fill);
  } else if (cell.merged) {
    canvas.hideInnerGridLines(cell.box);
  }
  canvas.drawCellGridLines(cell.box);
  if (!decoration.empty() && canvas.drawsDecorations()) canvas.drawDecoration(cell.box, decoration);
  canvas.endGround();
}

// Which placed cell takes each grid cell, row by row; where ranges overlap the first placed keeps it.
std::vector<std::uint32_t> ownersOf(const CellGrid& grid) {
  const std::size_t rows = grid.rows();
  const std::size_t columns = grid.columns();
  std::vector<std::uint32_t> owners(rows * columns, kNoOwner);
  for (std::size_t k = 0; k < grid.cells.size(); ++k) {
    const PlacedCell& cell = grid.cells[k];
    const std::size_t rowEnd = std::min<std::size_t>(rows, std::size_t{cell.gridRow} + cell.rowCount);
    const std::size_t columnEnd = std::min<std::size_t>(columns, std::size_t{cell.gridColumn} + cell.columnCount);
    for (std::size_t i = cell.gridRow; i < rowEnd; ++i) {
      for (std::size_t j = cell.gridColumn; j < columnEnd; ++j) {
        std::uint32_t& owner = owners[i * columns + j];
        if (owner == kNoOwner) owner = static_cast<std::uint32_t>(k);
      }
    }
  }
  return owners;
}

void paintBorders(const CellGrid& grid, CellCanvas& canvas) {
  const bool anyBorder =
      std::any_of(grid.cells.begin(), grid.cells.end(), [](const PlacedCell& cell) { return cell.borders != nullptr; });
  if (anyBorder && grid.rows() > 0 && grid.columns() > 0) {
    const std::vector<std::uint32_t> owners = ownersOf(grid);
    const std::size_t columns = grid.columns();
    const auto ownerAt = [&](std::size_t i, std::size_t j) { return owners[i * columns + j]; };
    // A placed cell's sides on its own edges only: a merged range has none inside it.
    const BordersAt bordersAt = [&](std::size_t i, std::size_t j) {
      CellBorders sides;
      const std::uint32_t owner = ownerAt(i, j);
      if (owner == kNoOwner) return sides;
      const PlacedCell& cell = grid.cells[owner];
      if (cell.borders == nullptr) return sides;
      const CellBorders& own = *cell.borders;
      if (cell.topEdge && i == cell.gridRow) sides.top = own.top;
      if (cell.bottomEdge && i + 1 == std::size_t{cell.gridRow} + cell.rowCount) sides.bottom = own.bottom;
      if (cell.leftEdge && j == cell.gridColumn) sides.left = own.left;
      if (cell.rightEdge && j + 1 == std::size_t{cell.gridColumn} + cell.columnCount) sides.right = own.right;
      return sides;
    };
    forEachBorderSegment(grid.rows(), columns, bordersAt, [&](const BorderSegment& s) {
      if (s.side.style == 0) return;
      const std::size_t across = s.fromEarlier ? s.line - 1 : s.line;
      const std::uint32_t owner = s.horizontal ? ownerAt(across, s.cell) : ownerAt(s.cell, across);
      if (owner != kNoOwner) canvas.drawBorder(s, owner);
    });
  }
  canvas.endBorders();
}

bool paintText(CellGrid& grid, std::size_t index, CellCanvas& canvas) {
  CellText text = grid.textOf(index);
  if (text.text.empty()) return false;
  const PlacedCell& cell = grid.cells[index];
  CellTextStyle style = cellTextStyle(*cell.look, text.align, cell.cf);
  const bool spills = canOverflow(text, style, cell.merged);
  if (!canvas.turnsText()) style.rotation = 0;
  CellTextRequest request = cellFontRequest(std::move(text), style, cell.box, grid.zoom, canvas.defaultTextColour());
  // A text from beyond the grid starts from its own box, off the grid.
  juce::Rectangle<float> visible = cell.spillsIn ? cell.box.withY(cell.clip.getY()).withHeight(cell.clip.getHeight())
                                                 : cell.clip;
  if (spills) {
    const SpillColumns at = grid.spillColumns(index);
    const auto isFree = [&](std::int32_t n) { return grid.spillFree(index, n); };
    const auto width = [&](std::int32_t n) { return grid.spillWidth(n); };
    // Kept within what shows, so that sizes from the file cannot make the clip infinite.
    const double roomRight = std::max(0.0, grid.shownRight - cell.right);
    const double roomLeft = std::max(0.0, cell.left - grid.shownLeft);
    if (style.hAlign != 2) {
      request.overflowRight =
          static_cast<float>(std::min(roomRight, overflowExtent(at.column, 1, at.first, at.last, isFree, width)));
    }
    if (style.hAlign != 0) {
      request.overflowLeft =
          static_cast<float>(std::min(roomLeft, overflowExtent(at.column, -1, at.first, at.last, isFree, width)));
    }
    visible = {visible.getX() - request.overflowLeft, visible.getY(),
               visible.getWidth() + request.overflowLeft + request.overflowRight, visible.getHeight()};
  }
  if (cell.spillsIn) {
    const auto left = std::max(visible.getX(), static_cast<float>(grid.shownLeft));
    const auto right = std::min(visible.getRight(), static_cast<float>(grid.shownRight));
    if (!(right > left)) return false;
    visible = {left, visible.getY(), right - left, visible.getHeight()};
  }
  canvas.drawText(std::move(request), visible);
  return true;
}

}  // namespace

CellPassCounts paintCellPass(CellGrid& grid, CellCanvas& canvas) {
  CellPassCounts counts;
  for (const PlacedCell& cell : grid.cells) {
    if (!shows(cell.box) || cell.spillsIn) continue;
    paintGround(cell, canvas);
    if (cell.merged) ++counts.merges;
  }
  paintBorders(grid, canvas);
  for (std::size_t k = 0; k < grid.cells.size(); ++k) {
    if (shows(grid.cells[k].box) && paintText(grid, k, canvas)) ++counts.texts;
  }
  return counts;
}

}  // namespace brivane::render
