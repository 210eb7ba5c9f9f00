// The page's cells for the cell pass: the grid, where each page item lies on it, texts and free cells.
#include "render/print/page_cells.h"

#include <algorithm>

#include "formula/display.h"
#include "model/sheet.h"
#include "render/cell/cell_spill.h"
#include "render/cell/centre_across.h"
#include "render/cell/drawing_float.h"

namespace brivane::render {

PageCells::PageCells(const layout::PrintModel& model, const layout::PrintPage& page,
                     const layout::PageContent& content, const model::Sheet& sheet,
                     const ConditionalFormatsAt& conditionalAt)
    : model_(model), page_(page), sheet_(sheet), order_(model, page), neighbours_(sheet, model.merges) {
  const std::uint64_t columnEnd =
      std::min<std::uint64_t>(page.columnBand.first + page.columnBand.count, model.columnWidths.size());
  // Summed in double, each line kept in single precision as the page draws it.
  double x = 0;
  columnLines.push_back(0);
  for (std::uint64_t k = page.columnBand.first; k < columnEnd; ++k) {
    x += model.columnWidths[k];
    columnLines.push_back(static_cast<float>(x));
  }
  for (std::size_t i = 0; i <= order_.size(); ++i) rowLines.push_back(static_cast<float>(order_.top(i)));
  shownRight = page.width;
  cells.reserve(content.items.size());
  items_.reserve(content.items.size());

  for (const layout::PageItem& item : content.items) {
    if (!(item.clipWidth > 0) || !(item.clipHeight > 0)) continue;
    const layout::PrintCell& cell = *item.cell;
    PlacedCell placed = placedItem(item);
    if (std::optional<edit::CfResult> cf = conditionalAt(cell.row, cell.col)) {
      results_.push_back(std::move(*cf));
      placed.cf = &results_.back();
    }
    if (const CellBorders borders = cellBordersOf(*placed.look); !borders.empty()) {
      borders_.push_back(borders);
      placed.borders = &borders_.back();
    }
    placeSpan(cell, content.rows[item.row], placed);
    if (placed.merged) noteEdgeSides(placed);
    cells.push_back(placed);
    items_.push_back(&item);
  }
  placeRuns(conditionalAt);
}

void PageCells::placeRuns(const ConditionalFormatsAt& conditionalAt) {
  const std::vector<layout::TextRun>& runs = model_.textRuns;
  const std::vector<std::int32_t>& columns = model_.columns;
  const std::uint64_t first = page_.columnBand.first;
  const std::uint64_t end = std::min<std::uint64_t>(first + this->columns(), columns.size());
  if (runs.empty() || first >= end) return;
  // The band's columns on the sheet; a cell beyond them, in the area or not, runs in over the sheet's.
  const std::int32_t left = columns[first];
  const std::int32_t right = columns[end - 1];
  const layout::AxisMetrics& widths = model_.sheetColumns;
  for (std::size_t i = 0; i < rows(); ++i) {
    const bool title = order_.title(i);
    const layout::PrintRow& row = order_.row(i);
    const auto from =
        std::partition_point(runs.begin(), runs.end(), [&](const layout::TextRun& r) { return r.row < row.row; });
    const auto to = std::partition_point(from, runs.end(), [&](const layout::TextRun& r) { return r.row == row.row; });
    for (auto run = from; run != to; ++run) {
      if (run->col >= left && run->col <= right) continue;  // placed with the band's own cells
      if (run->first > right || run->last < left) continue;
      // Its box, off the band: the columns between it and the band lie beside it.
      double x = 0;
      if (run->col < left) {
        for (std::int32_t col = run->col; col < left; ++col) x -= widths.sizeOf(col);
      } else {
        x = page_.width;
        for (std::int32_t col = right + 1; col < run->col; ++col) x += widths.sizeOf(col);
      }
      const double width = widths.sizeOf(run->col);
      layout::PrintCell& cell = runCells_.emplace_back(model_.cellContext->makePrintCell(row.row, run->col, 0, 1, 1));
      layout::PageItem& item = runItems_.emplace_back();
      item.cell = &cell;
      item.title = title;
      PlacedCell placed;
      placed.row = row.row;
      placed.col = run->col;
      placed.look = &cell.look->look;
      // Its text goes on in the look its conditional formats give it, as in its own cell.
      if (std::optional<edit::CfResult> cf = conditionalAt(row.row, run->col)) {
        results_.push_back(std::move(*cf));
        placed.cf = &results_.back();
      }
      placed.box = {toDrawingFloat(x), toDrawingFloat(rowLines[i]), toDrawingFloat(width),
                    toDrawingFloat(rowLines[i + 1] - rowLines[i])};
      placed.clip = placed.box;
      placed.left = x;
      placed.right = x + width;
      placed.rowCount = 0;
      placed.columnCount = 0;
      placed.spillsIn = true;
      cells.push_back(placed);
      items_.push_back(&item);
    }
  }
}

void PageCells::placeSpan(const layout::PrintCell& cell, const layout::PageRow& row, PlacedCell& placed) const {
  // No grid cells unless it meets the grid.
  placed.rowCount = 0;
  placed.columnCount = 0;
  // The cell takes rows of its own run of the page's rows: its positions [top, bottom) of the run's list
  // lie on the grid from the run's first page row.
  const layout::PageRowRun& run = order_.runs()[row.run];
  const std::uint64_t index = row.position;
  const std::uint64_t end = index + static_cast<std::uint64_t>(std::max(1, cell.rowSpan));
  const std::uint64_t top = run.first;
  const std::uint64_t bottom = run.first + run.count;
  if (std::max(index, top) >= std::min(end, bottom)) return;
  // A merge whose own first row does not print (it lies before the printed area, or is hidden) has no
  // side there; the same for its other edges.
  placed.topEdge = index >= top && cell.topShown;
  placed.bottomEdge = end <= bottom && cell.bottomShown;
  const std::uint64_t rowFirst = run.pageRow + (std::max(index, top) - top);
  const std::uint64_t rowEnd = run.pageRow + (std::min(end, bottom) - top);
  const std::uint64_t band = page_.columnBand.first;
  const std::uint64_t bandEnd = band + columns();
  const std::uint64_t span = static_cast<std::uint64_t>(std::max(1, cell.colSpan));
  const std::uint64_t columnFirst = std::max<std::uint64_t>(cell.position, band);
  const std::uint64_t columnEnd = std::min<std::uint64_t>(cell.position + span, bandEnd);
  if (columnFirst >= columnEnd) return;
  placed.leftEdge = cell.position >= band && cell.leftShown;
  placed.rightEdge = cell.position + span <= bandEnd && cell.rightShown;
  placed.gridRow = static_cast<std::uint32_t>(rowFirst);
  placed.rowCount = static_cast<std::uint32_t>(rowEnd - rowFirst);
  placed.gridColumn = static_cast<std::uint32_t>(columnFirst - band);
  placed.columnCount = static_cast<std::uint32_t>(columnEnd - columnFirst);
}

void PageCells::noteEdgeSides(const PlacedCell& placed) {
  const std::size_t rowEnd = std::size_t{placed.gridRow} + placed.rowCount;
  const std::size_t columnEnd = std::size_t{placed.gridColumn} + placed.columnCount;
  const auto note = [&](std::size_t i, std::size_t j) {
    const std::int32_t row = order_.row(i).row;
    const std::int32_t col = model_.columns[page_.columnBand.first + j];
    if (row == placed.row && col == placed.col) return;  // the top-left cell's sides are the range's own
    model::Cell scratch;
    const model::Cell* stored = sheet_.peekCell(row, col, scratch);
    if (stored == nullptr) return;
    const CellBorders sides = cellBordersOf(sheet_.styles.look(static_cast<std::size_t>(std::max(0, stored->styleIndex))));
    if (!sides.empty()) edgeSides.push_back({i, j, sides});
  };
  // Each grid cell along the shown edges once: whole rows at the top and bottom, the two ends between.
  for (std::size_t i = placed.gridRow; i < rowEnd; ++i) {
    if ((placed.topEdge && i == placed.gridRow) || (placed.bottomEdge && i + 1 == rowEnd)) {
      for (std::size_t j = placed.gridColumn; j < columnEnd; ++j) note(i, j);
      continue;
    }
    if (placed.leftEdge) note(i, placed.gridColumn);
    if (placed.rightEdge && (columnEnd - 1 != placed.gridColumn || !placed.leftEdge)) note(i, columnEnd - 1);
  }
}

PlacedCell placedItem(const layout::PageItem& item) {
  const layout::PrintCell& cell = *item.cell;
  PlacedCell placed;
  placed.row = cell.row;
  placed.col = cell.col;
  placed.look = &cell.look->look;
  placed.box = {toDrawingFloat(item.x), toDrawingFloat(item.y), toDrawingFloat(item.width), toDrawingFloat(item.height)};
  placed.clip = {toDrawingFloat(item.clipX), toDrawingFloat(item.clipY), toDrawingFloat(item.clipWidth),
                 toDrawingFloat(item.clipHeight)};
  placed.left = item.x;
  placed.right = item.x + item.width;
  placed.merged = cell.colSpan > 1 || cell.rowSpan > 1;
  return placed;
}

CellText printedText(const layout::PrintCell& cell, const model::Sheet& sheet) {
  CellText text;
  text.text = cell.text;
  text.isNumber = cell.isNumber;
  text.isText = cell.isText;
  text.align = cell.look->valueAlign;
  if (cell.isNumber) {
    if (const model::Cell* stored = sheet.findCell(cell.row, cell.col)) {
      text.general = formula::generalNumber(*stored, cell.look->look);
    }
  }
  if (cell.look->textColour) {
    text.colour = 0xFF000000u | *cell.look->textColour;
    text.hasColour = true;
  }
  return text;
}

CellText PageCells::textOf(std::size_t index) { return printedText(*items_[index]->cell, sheet_); }

// Columns are the sheet's. A cell of the band spills within the band; one placed for the text it runs
// into the band from beyond it, as far as its text goes.
SpillColumns PageCells::spillColumns(std::size_t index) const {
  const PlacedCell& placed = cells[index];
  if (placed.spillsIn) return {placed.col, 1, core::kMaxColumns};
  const std::vector<std::int32_t>& columns = model_.columns;
  const std::uint64_t first = page_.columnBand.first;
  const std::uint64_t end = std::min<std::uint64_t>(first + page_.columnBand.count, columns.size());
  if (first >= end) return {placed.col, placed.col, placed.col};
  return {placed.col, columns[first], columns[end - 1]};
}

bool PageCells::spillFree(std::size_t index, std::int32_t n) const { return neighbours_.free(cells[index].row, n); }

double PageCells::spillWidth(std::int32_t n) const { return model_.sheetColumns.sizeOf(n); }

bool PageCells::centreContinues(std::size_t index, std::int32_t n) const {
  return continuesCentre(sheet_, neighbours_, cells[index].row, n);
}

}  // namespace brivane::render
