// The cell pass: grounds, borders and texts of a grid's placed cells, in that order.
#include "render/cell/cell_pass.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "render/cell/cell_decorations.h"
#include "render/cell/cell_spill.h"
#include "render/cell/cell_text_style.h"
#include "render/cell/centre_across.h"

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

// The side a placed cell draws along one of its edges at a grid cell: a merged range's is the side the
// stored cell there holds itself, where it holds one, else its top-left cell's.
BorderSide edgeSide(const CellBorders* own, const CellBorders* held, BorderSide CellBorders::*side) {
  if (held != nullptr && (held->*side).style != 0) return held->*side;
  return own != nullptr ? own->*side : BorderSide{};
}

// The grid cells that lie along a placed cell's drawn sides (the whole edge where its own look has a
// side, the cells of a merged range's edges that hold one themselves), and the placed cell that takes
// each: where ranges overlap the first placed keeps it. Only these grid cells can hold a side, so the
// borders of a grid cost what its bordered cells do, whatever its size.
class BorderOwners {
 public:
  explicit BorderOwners(const CellGrid& grid) : rows_(grid.rows()), columns_(grid.columns()) {
    for (const PlacedCell& cell : grid.cells) {
      if (cell.borders == nullptr) continue;
      const CellBorders& own = *cell.borders;
      const std::size_t rowEnd = std::min<std::size_t>(rows_, std::size_t{cell.gridRow} + cell.rowCount);
      const std::size_t columnEnd = std::min<std::size_t>(columns_, std::size_t{cell.gridColumn} + cell.columnCount);
      if (cell.gridRow >= rowEnd || cell.gridColumn >= columnEnd) continue;
      const auto row = [&](std::size_t i) {
        for (std::size_t j = cell.gridColumn; j < columnEnd; ++j) cells_.push_back({i, j, kNoOwner, nullptr});
      };
      const auto column = [&](std::size_t j) {
        for (std::size_t i = cell.gridRow; i < rowEnd; ++i) cells_.push_back({i, j, kNoOwner, nullptr});
      };
      if (cell.topEdge && own.top.style != 0) row(cell.gridRow);
      if (cell.bottomEdge && own.bottom.style != 0 && rowEnd == std::size_t{cell.gridRow} + cell.rowCount) {
        row(rowEnd - 1);
      }
      if (cell.leftEdge && own.left.style != 0) column(cell.gridColumn);
      if (cell.rightEdge && own.right.style != 0 && columnEnd == std::size_t{cell.gridColumn} + cell.columnCount) {
        column(columnEnd - 1);
      }
    }
    for (const SidedGridCell& held : grid.edgeSides) {
      if (held.row < rows_ && held.column < columns_ && !held.sides.empty()) {
        cells_.push_back({held.row, held.column, kNoOwner, &held.sides});
      }
    }
    if (cells_.empty()) return;
    // Listed twice, a grid cell keeps the sides its stored cell holds.
    std::ranges::sort(cells_, [](const Owned& a, const Owned& b) {
      return a.key() != b.key() ? a.key() < b.key() : a.held != nullptr && b.held == nullptr;
    });
    cells_.erase(std::unique(cells_.begin(), cells_.end(), [](const Owned& a, const Owned& b) { return a.key() == b.key(); }),
                 cells_.end());
    for (std::size_t k = 0; k < grid.cells.size(); ++k) take(grid.cells[k], static_cast<std::uint32_t>(k));
  }

  bool empty() const { return cells_.empty(); }

  // The placed cell that takes grid cell (i, j), which must lie along a drawn side.
  std::uint32_t at(std::size_t i, std::size_t j) const {
    const auto found = std::ranges::lower_bound(cells_, std::pair{i, j}, {}, &Owned::key);
    return found != cells_.end() && found->key() == std::pair{i, j} ? found->owner : kNoOwner;
  }

  // The sides each of those grid cells has: its owner's, on the owner's own edges.
  std::vector<SidedGridCell> sides(const CellGrid& grid) const {
    std::vector<SidedGridCell> out;
    for (const Owned& c : cells_) {
      if (c.owner == kNoOwner) continue;
      const PlacedCell& cell = grid.cells[c.owner];
      const CellBorders* own = cell.borders;
      const CellBorders* held = cell.merged ? c.held : nullptr;
      if (own == nullptr && held == nullptr) continue;
      SidedGridCell sided{c.row, c.column, {}};
      if (cell.topEdge && c.row == cell.gridRow) sided.sides.top = edgeSide(own, held, &CellBorders::top);
      if (cell.bottomEdge && c.row + 1 == std::size_t{cell.gridRow} + cell.rowCount) {
        sided.sides.bottom = edgeSide(own, held, &CellBorders::bottom);
      }
      if (cell.leftEdge && c.column == cell.gridColumn) sided.sides.left = edgeSide(own, held, &CellBorders::left);
      if (cell.rightEdge && c.column + 1 == std::size_t{cell.gridColumn} + cell.columnCount) {
        sided.sides.right = edgeSide(own, held, &CellBorders::right);
      }
      if (!sided.sides.empty()) out.push_back(sided);
    }
    return out;
  }

 private:
  struct Owned {
    std::size_t row;
    std::size_t column;
    std::uint32_t owner;
    const CellBorders* held;  // the sides its stored cell holds, along a merged range's edge
    std::pair<std::size_t, std::size_t> key() const { return {row, column}; }
  };

  // Gives the placed cell the listed grid cells it covers that no earlier one took.
  void take(const PlacedCell& cell, std::uint32_t index) {
    const std::size_t rowEnd = std::min<std::size_t>(rows_, std::size_t{cell.gridRow} + cell.rowCount);
    const std::size_t columnEnd = std::min<std::size_t>(columns_, std::size_t{cell.gridColumn} + cell.columnCount);
    if (cell.gridRow >= rowEnd || cell.gridColumn >= columnEnd) return;
    const auto from = [&](auto start, std::size_t row) {
      return std::ranges::lower_bound(start, cells_.end(), std::pair{row, std::size_t{cell.gridColumn}}, {}, &Owned::key);
    };
    // Row by row of the listed grid cells within the range, skipping those left or right of it.
    for (auto it = from(cells_.begin(), cell.gridRow); it != cells_.end() && it->row < rowEnd;) {
      if (it->column < cell.gridColumn) {
        it = from(it, it->row);
      } else if (it->column >= columnEnd) {
        it = from(it, it->row + 1);
      } else {
        if (it->owner == kNoOwner) it->owner = index;
        ++it;
      }
    }
  }

  std::size_t rows_;
  std::size_t columns_;
  std::vector<Owned> cells_;  // ordered by row, then column
};

void paintBorders(const CellGrid& grid, CellCanvas& canvas) {
  const BorderOwners owners(grid);
  if (!owners.empty()) {
    forEachBorderSegment(grid.rows(), grid.columns(), owners.sides(grid), [&](const BorderSegment& s) {
      const std::size_t across = s.fromEarlier ? s.line - 1 : s.line;
      const std::uint32_t owner = s.horizontal ? owners.at(across, s.cell) : owners.at(s.cell, across);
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
  const SpillColumns at = grid.spillColumns(index);
  // A text centred across a selection takes the box of its run, which may pass the grid's edge: it shows
  // up to there, as a spilled text does.
  juce::Rectangle<float> box = cell.box;
  std::int32_t runEnd = at.column;
  double boxRight = cell.right;
  if (!cell.merged && centresAcross(*cell.look)) {
    const CentredRun run = centredRun(at.column, [&](std::int32_t n) { return grid.centreContinues(index, n); },
                                      [&](std::int32_t n) { return grid.spillWidth(n); });
    runEnd = run.last;
    box.setWidth(box.getWidth() + static_cast<float>(run.width));
    boxRight += run.width;
  }
  CellTextRequest request = cellFontRequest(std::move(text), style, box, grid.zoom, canvas.defaultTextColour());
  // A text from beyond the grid starts from its own box, off the grid.
  juce::Rectangle<float> visible = cell.spillsIn ? box.withY(cell.clip.getY()).withHeight(cell.clip.getHeight())
                                                 : cell.clip;
  if (boxRight > cell.right && !cell.spillsIn) {
    visible.setRight(std::max(visible.getRight(), static_cast<float>(std::min(boxRight, grid.shownRight))));
  }
  if (spills) {
    const auto isFree = [&](std::int32_t n) { return grid.spillFree(index, n); };
    const auto width = [&](std::int32_t n) { return grid.spillWidth(n); };
    // Kept within what shows, so that sizes from the file cannot make the clip infinite.
    const double roomRight = std::max(0.0, grid.shownRight - boxRight);
    const double roomLeft = std::max(0.0, cell.left - grid.shownLeft);
    if (style.hAlign != 2) {
      request.overflowRight =
          static_cast<float>(std::min(roomRight, overflowExtent(runEnd, 1, at.first, at.last, isFree, width)));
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
    if (paintCellText(grid, k, canvas)) ++counts.texts;
  }
  return counts;
}

bool paintCellText(CellGrid& grid, std::size_t index, CellCanvas& canvas) {
  return shows(grid.cells[index].box) && paintText(grid, index, canvas);
}

}  // namespace brivane::render
