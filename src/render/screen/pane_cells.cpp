// The pane's cells for the cell pass, placed in the order the painter visits them: a pane paints as it
// always has, stored cells (and those only a conditional format reaches) row by row, then merged ranges.
#include "render/screen/pane_cells.h"

#include <algorithm>

#include "model/sheet.h"
#include "render/cell/cell_spill.h"
#include "render/cell/centre_across.h"

namespace brivane::render {
namespace {

// A cell's style position in the sheet's table; the default style for none, or one out of the table.
std::size_t styleOf(const model::Cell* cell, std::size_t styles) {
  return cell != nullptr && cell->styleIndex > 0 && static_cast<std::size_t>(cell->styleIndex) < styles
             ? static_cast<std::size_t>(cell->styleIndex)
             : 0;
}

// The positions [first, end) of `sorted` that lie in [from, to].
std::pair<std::size_t, std::size_t> within(const std::vector<std::int32_t>& sorted, std::int32_t from, std::int32_t to) {
  const auto first = std::lower_bound(sorted.begin(), sorted.end(), from);
  const auto last = std::upper_bound(first, sorted.end(), to);
  return {static_cast<std::size_t>(first - sorted.begin()), static_cast<std::size_t>(last - sorted.begin())};
}

}  // namespace

PaneCells::PaneCells(const GridPane& pane, const ConditionalFormatsAt& conditionalAt, Display display)
    : pane_(pane), display_(std::move(display)), neighbours_(*pane.sheet) {
  zoom = static_cast<float>(pane.zoom);
  shownLeft = pane.clip.getX();
  shownRight = pane.clip.getRight();
  if (!pane.cols.empty()) {
    columnLines.push_back(pane.columnX(pane.cols.front()));
    for (const std::int32_t c : pane.cols) columnLines.push_back(pane.columnRight(c));
  }
  if (!pane.rows.empty()) {
    rowLines.push_back(pane.rowY(pane.rows.front()));
    for (const std::int32_t r : pane.rows) rowLines.push_back(pane.rowBottom(r));
  }
  const model::StyleTable& styles = pane.sheet->styles;
  bordersByStyle_.resize(styles.size());
  for (std::size_t i = 0; i < styles.size(); ++i) bordersByStyle_[i] = cellBordersOf(styles.look(i));
  placeCells(conditionalAt);
  placeMerges(conditionalAt);
  placeSpillsIn(conditionalAt);
}

juce::Rectangle<float> PaneCells::cellBox(std::int32_t r, std::int32_t c) const {
  return {static_cast<float>(pane_.columnX(c)), static_cast<float>(pane_.rowY(r)),
          static_cast<float>(pane_.columnRight(c) - pane_.columnX(c)), static_cast<float>(pane_.rowBottom(r) - pane_.rowY(r))};
}

const CellBorders* PaneCells::bordersOf(std::size_t style) const {
  return style < bordersByStyle_.size() && !bordersByStyle_[style].empty() ? &bordersByStyle_[style] : nullptr;
}

const edit::CfResult* PaneCells::kept(std::optional<edit::CfResult> cf) {
  if (!cf) return nullptr;
  results_.push_back(std::move(*cf));
  return &results_.back();
}

void PaneCells::placeCells(const ConditionalFormatsAt& conditionalAt) {
  const model::Sheet& sheet = *pane_.sheet;
  const std::size_t expected = std::min<std::size_t>(sheet.cellCount(), pane_.rows.size() * pane_.cols.size());
  cells.reserve(expected);
  stored_.reserve(expected);
  for (std::size_t i = 0; i < pane_.rows.size(); ++i) {
    const std::int32_t r = pane_.rows[i];
    for (std::size_t j = 0; j < pane_.cols.size(); ++j) {
      const std::int32_t c = pane_.cols[j];
      if (const core::Range* merge = pane_.mergeCovering(i, c)) {
        noteEdgeSides(*merge, i, j);
        continue;
      }
      const model::Cell* cell = sheet.findCell(r, c);
      std::optional<edit::CfResult> cf = conditionalAt(r, c);
      if (cell == nullptr && !cf) continue;
      const std::size_t style = styleOf(cell, bordersByStyle_.size());
      PlacedCell placed;
      placed.row = r;
      placed.col = c;
      placed.look = &sheet.styles.look(style);
      placed.cf = kept(std::move(cf));
      // A position that only a conditional format reaches takes no borders from the default style.
      if (cell != nullptr) placed.borders = bordersOf(style);
      placed.box = cellBox(r, c);
      placed.clip = placed.box.getIntersection(pane_.clip);
      placed.left = placed.box.getX();
      placed.right = placed.box.getRight();
      placed.gridRow = static_cast<std::uint32_t>(i);
      placed.gridColumn = static_cast<std::uint32_t>(j);
      cells.push_back(placed);
      stored_.push_back(cell);
    }
  }
}

void PaneCells::noteEdgeSides(const core::Range& merge, std::size_t i, std::size_t j) {
  const std::int32_t r = pane_.rows[i];
  const std::int32_t c = pane_.cols[j];
  const bool edge = r == merge.r1 || r == merge.r2 || c == merge.c1 || c == merge.c2;
  if (!edge || (r == merge.r1 && c == merge.c1)) return;  // the top-left cell's sides are the range's own
  model::Cell scratch;
  const model::Cell* cell = pane_.sheet->peekCell(r, c, scratch);
  if (cell == nullptr) return;
  if (const CellBorders* sides = bordersOf(styleOf(cell, bordersByStyle_.size()))) edgeSides.push_back({i, j, *sides});
}

void PaneCells::placeMerges(const ConditionalFormatsAt& conditionalAt) {
  const model::Sheet& sheet = *pane_.sheet;
  for (const core::Range& range : pane_.merged) {
    const auto [rowFirst, rowEnd] = within(pane_.rows, range.r1, range.r2);
    const auto [columnFirst, columnEnd] = within(pane_.cols, range.c1, range.c2);
    if (rowFirst == rowEnd || columnFirst == columnEnd) continue;
    const model::Cell* cell = sheet.findCell(range.r1, range.c1);
    PlacedCell placed;
    placed.row = range.r1;
    placed.col = range.c1;
    placed.look = &sheet.lookAt(range.r1, range.c1);
    placed.cf = kept(conditionalAt(range.r1, range.c1));
    placed.borders = bordersOf(styleOf(cell, bordersByStyle_.size()));
    // A range too small to show a pixel still takes its grid cells: its sides and the neighbours' count.
    placed.box = pane_.rangeRect(range).toFloat();
    placed.clip = placed.box.getIntersection(pane_.clip);
    placed.left = placed.box.getX();
    placed.right = placed.box.getRight();
    placed.gridRow = static_cast<std::uint32_t>(rowFirst);
    placed.gridColumn = static_cast<std::uint32_t>(columnFirst);
    placed.rowCount = static_cast<std::uint32_t>(rowEnd - rowFirst);
    placed.columnCount = static_cast<std::uint32_t>(columnEnd - columnFirst);
    // Sides on the range's own first and last rows and columns, when they show in the pane.
    placed.topEdge = pane_.rows[rowFirst] == range.r1;
    placed.bottomEdge = pane_.rows[rowEnd - 1] == range.r2;
    placed.leftEdge = pane_.cols[columnFirst] == range.c1;
    placed.rightEdge = pane_.cols[columnEnd - 1] == range.c2;
    placed.merged = true;
    cells.push_back(placed);
    stored_.push_back(cell);
  }
}

void PaneCells::placeSpillsIn(const ConditionalFormatsAt& conditionalAt) {
  // Only panes that scroll across have columns beyond them on the sheet: a frozen pane's texts stay in it.
  const bool scrolls = pane_.pane.id == layout::Pane::Body || pane_.pane.id == layout::Pane::FrozenRows;
  if (!scrolls || pane_.rows.empty() || pane_.cols.empty()) return;
  const model::Sheet& sheet = *pane_.sheet;
  const std::int32_t firstRow = pane_.rows.front();
  const std::int32_t lastRow = pane_.rows.back();
  const std::int32_t leftmost = std::max(pane_.geometry->frozenCols + 1, 1);
  const std::int32_t first = pane_.cols.front();
  const std::int32_t last = pane_.cols.back();
  // Per side, the stored cell nearest the pane in each row within the spill's reach; it runs in when the
  // columns between it and the pane are free.
  std::vector<std::pair<std::int32_t, std::int32_t>> found;  // row, column
  const auto nearest = [&](std::int32_t from, std::int32_t to, bool left) {
    if (from > to) return;
    std::int32_t row = 0;
    sheet.peekEachCellIn(core::Range{firstRow, from, lastRow, to}, [&](std::int32_t r, std::int32_t c, const model::Cell& cell) {
      if (!holdsContent(&cell)) return;
      if (r != row) {
        found.emplace_back(r, c);
        row = r;
      } else if (left) {
        found.back().second = c;  // columns ascend: the last one is the nearest
      }
    });
  };
  nearest(std::max(leftmost, first - kMaxSpillColumns), first - 1, true);
  nearest(last + 1, std::min(core::kMaxColumns, last + kMaxSpillColumns), false);
  for (const auto& [r, c] : found) {
    const auto row = std::lower_bound(pane_.rows.begin(), pane_.rows.end(), r);
    if (row == pane_.rows.end() || *row != r || neighbours_.merged(r, c)) continue;
    const std::int32_t step = c < first ? 1 : -1;
    bool reaches = true;
    for (std::int32_t n = c + step; n != (c < first ? first : last); n += step) {
      if (!neighbours_.free(r, n)) {
        reaches = false;
        break;
      }
    }
    if (!reaches) continue;
    PlacedCell placed;
    placed.row = r;
    placed.col = c;
    placed.look = &sheet.lookAt(r, c);
    placed.cf = kept(conditionalAt(r, c));
    placed.box = cellBox(r, c);
    const float top = std::max(placed.box.getY(), pane_.clip.getY());
    const float bottom = std::min(placed.box.getBottom(), pane_.clip.getBottom());
    placed.clip = {placed.box.getX(), top, placed.box.getWidth(), std::max(0.0f, bottom - top)};
    placed.left = placed.box.getX();
    placed.right = placed.box.getRight();
    placed.rowCount = 0;
    placed.columnCount = 0;
    placed.spillsIn = true;
    cells.push_back(placed);
    stored_.push_back(sheet.findCell(r, c));
  }
}

CellText PaneCells::textOf(std::size_t index) {
  const model::Cell* cell = stored_[index];
  if (!holdsContent(cell)) return {};
  const PlacedCell& placed = cells[index];
  return display_(*cell, *placed.look, placed.row, placed.col);
}

SpillColumns PaneCells::spillColumns(std::size_t index) const { return {cells[index].col, 1, core::kMaxColumns}; }

bool PaneCells::spillFree(std::size_t index, std::int32_t n) const { return neighbours_.free(cells[index].row, n); }

double PaneCells::spillWidth(std::int32_t n) const { return pane_.geometry->columns.sizeOf(n) * pane_.zoom; }

bool PaneCells::centreContinues(std::size_t index, std::int32_t n) const {
  return continuesCentre(*pane_.sheet, neighbours_, cells[index].row, n);
}

}  // namespace brivane::render
