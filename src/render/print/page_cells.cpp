// The page's cells for the cell pass: the grid, where each page item lies on it, texts and free cells.
#include "render/print/page_cells.h"

#include <algorithm>

#include "formula/display.h"
#include "model/sheet.h"
#include "render/cell/cell_spill.h"
#include "render/cell/drawing_float.h"

namespace brivane::render {

PageCells::PageCells(const layout::PrintModel& model, const layout::PrintPage& page,
                     const layout::PageContent& content, const model::Sheet& sheet,
                     const ConditionalFormatsAt& conditionalAt)
    : model_(model), page_(page), content_(content), sheet_(sheet) {
  const std::uint64_t columnEnd =
      std::min<std::uint64_t>(page.columnBand.first + page.columnBand.count, model.columnWidths.size());
  const std::uint64_t bodyEnd = std::min<std::uint64_t>(page.rowBand.first + page.rowBand.count, model.bodyRows.size());
  bodyRows_ = bodyEnd > page.rowBand.first ? static_cast<std::size_t>(bodyEnd - page.rowBand.first) : 0;
  // Summed in double, each line kept in single precision as the page draws it.
  double x = 0;
  columnLines.push_back(0);
  for (std::uint64_t k = page.columnBand.first; k < columnEnd; ++k) {
    x += model.columnWidths[k];
    columnLines.push_back(static_cast<float>(x));
  }
  double y = 0;
  rowLines.push_back(0);
  const auto addRow = [&](const layout::PrintRow& row) {
    y += row.height;
    rowLines.push_back(static_cast<float>(y));
  };
  titleRows_ = page.titleHeight > 0 ? model.shownTitleRows() : 0;
  leadRows_ = static_cast<std::size_t>(std::min<std::uint64_t>(page.leadRows, bodyRows_));
  for (std::size_t i = 0; i < leadRows_; ++i) addRow(model.bodyRows[page.rowBand.first + i]);
  for (std::size_t i = 0; i < titleRows_; ++i) addRow(model.titleRows[i]);
  for (std::size_t i = leadRows_; i < bodyRows_; ++i) addRow(model.bodyRows[page.rowBand.first + i]);
  shownRight = page.width;
  free_.resize(content.rows.size());
  cells.reserve(content.items.size());
  items_.reserve(content.items.size());

  // Items come row by row: each row's place among its group's rows is found once.
  std::size_t rowAt = content.rows.size();
  std::optional<std::uint64_t> position;
  for (const layout::PageItem& item : content.items) {
    if (!(item.clipWidth > 0) || !(item.clipHeight > 0)) continue;
    if (item.row != rowAt) {
      rowAt = item.row;
      position = groupPosition(content.rows[rowAt].row, item.title);
    }
    const layout::PrintCell& cell = *item.cell;
    PlacedCell placed;
    placed.row = cell.row;
    placed.col = cell.col;
    placed.look = &cell.look->look;
    if (std::optional<edit::CfResult> cf = conditionalAt(cell.row, cell.col)) {
      results_.push_back(std::move(*cf));
      placed.cf = &results_.back();
    }
    if (const CellBorders borders = cellBordersOf(*placed.look); !borders.empty()) {
      borders_.push_back(borders);
      placed.borders = &borders_.back();
    }
    placed.box = {toDrawingFloat(item.x), toDrawingFloat(item.y), toDrawingFloat(item.width),
                  toDrawingFloat(item.height)};
    placed.clip = {toDrawingFloat(item.clipX), toDrawingFloat(item.clipY), toDrawingFloat(item.clipWidth),
                   toDrawingFloat(item.clipHeight)};
    placed.left = item.x;
    placed.right = item.x + item.width;
    placed.merged = cell.colSpan > 1 || cell.rowSpan > 1;
    placed.rowCount = 0;  // no grid cells unless it meets the grid
    placed.columnCount = 0;
    if (position) placeSpan(cell, item.title, *position, placed);
    cells.push_back(placed);
    items_.push_back(&item);
  }
  runs_.assign(cells.size(), nullptr);
  placeRuns();
}

void PageCells::placeRuns() {
  const std::vector<layout::TextRun>& runs = model_.textRuns;
  if (runs.empty()) return;
  const std::vector<std::int32_t>& columns = model_.columns;
  const std::uint64_t first = page_.columnBand.first;
  const std::uint64_t end = first + this->columns();
  const auto positionOf = [&](std::int32_t col) {
    return static_cast<std::uint64_t>(std::ranges::lower_bound(columns, col) - columns.begin());
  };
  for (std::size_t i = 0; i < rows(); ++i) {
    const bool title = i < titleRows_;
    const layout::PrintRow& row = title ? model_.titleRows[i] : model_.bodyRows[page_.rowBand.first + i - titleRows_];
    const auto from =
        std::partition_point(runs.begin(), runs.end(), [&](const layout::TextRun& r) { return r.row < row.row; });
    const auto to = std::partition_point(from, runs.end(), [&](const layout::TextRun& r) { return r.row == row.row; });
    for (auto run = from; run != to; ++run) {
      const std::uint64_t position = positionOf(run->col);
      if (position >= columns.size() || columns[position] != run->col || (position >= first && position < end)) continue;
      if (positionOf(run->first) >= end || positionOf(run->last + 1) <= first) continue;
      // Its box, off the band: the columns between it and the band lie beside it.
      double x = 0;
      if (position < first) {
        for (std::uint64_t k = position; k < first; ++k) x -= model_.columnWidths[k];
      } else {
        x = page_.width;
        for (std::uint64_t k = end; k < position; ++k) x += model_.columnWidths[k];
      }
      layout::PrintCell& cell = runCells_.emplace_back(model_.cellContext->makePrintCell(row.row, run->col, position, 1, 1));
      layout::PageItem& item = runItems_.emplace_back();
      item.cell = &cell;
      item.title = title;
      PlacedCell placed;
      placed.row = row.row;
      placed.col = run->col;
      placed.look = &cell.look->look;
      placed.box = {toDrawingFloat(x), toDrawingFloat(rowLines[i]), toDrawingFloat(model_.columnWidths[position]),
                    toDrawingFloat(rowLines[i + 1] - rowLines[i])};
      placed.clip = placed.box;
      placed.left = x;
      placed.right = x + model_.columnWidths[position];
      placed.rowCount = 0;
      placed.columnCount = 0;
      placed.spillsIn = true;
      cells.push_back(placed);
      items_.push_back(&item);
      runs_.push_back(&*run);
    }
  }
}

std::optional<std::uint64_t> PageCells::groupPosition(std::int32_t row, bool title) const {
  const std::vector<layout::PrintRow>& group = title ? model_.titleRows : model_.bodyRows;
  const auto found = std::lower_bound(group.begin(), group.end(), row,
                                      [](const layout::PrintRow& printed, std::int32_t r) { return printed.row < r; });
  if (found == group.end() || found->row != row) return std::nullopt;
  return static_cast<std::uint64_t>(found - group.begin());
}

void PageCells::placeSpan(const layout::PrintCell& cell, bool title, std::uint64_t index, PlacedCell& placed) const {
  const std::uint64_t end = index + static_cast<std::uint64_t>(std::max(1, cell.rowSpan));
  // The grid's rows: the band's lead rows, the title rows, then the rest of the band. A cell takes rows of
  // one of the three parts: [top, bottom) of its group's positions, from grid row `offset`.
  const std::uint64_t first = page_.rowBand.first;
  std::uint64_t top = first + leadRows_;
  std::uint64_t bottom = first + bodyRows_;
  std::uint64_t offset = leadRows_ + titleRows_;
  if (title) {
    top = 0;
    bottom = titleRows_;
    offset = leadRows_;
  } else if (leadRows_ > 0 && index < first + leadRows_) {  // merged cells from above belong to the lead
    top = first;
    bottom = first + leadRows_;
    offset = 0;
  }
  if (std::max(index, top) >= std::min(end, bottom)) return;
  // A merge anchored before the printed area has no side there.
  placed.topEdge = index >= top && !(cell.leadHeight > 0);
  placed.bottomEdge = end <= bottom;
  const std::uint64_t rowFirst = offset + (std::max(index, top) - top);
  const std::uint64_t rowEnd = offset + (std::min(end, bottom) - top);
  const std::uint64_t band = page_.columnBand.first;
  const std::uint64_t bandEnd = band + columns();
  const std::uint64_t span = static_cast<std::uint64_t>(std::max(1, cell.colSpan));
  const std::uint64_t columnFirst = std::max<std::uint64_t>(cell.position, band);
  const std::uint64_t columnEnd = std::min<std::uint64_t>(cell.position + span, bandEnd);
  if (columnFirst >= columnEnd) return;
  placed.leftEdge = cell.position >= band && !(cell.leadWidth > 0);
  placed.rightEdge = cell.position + span <= bandEnd;
  placed.gridRow = static_cast<std::uint32_t>(rowFirst);
  placed.rowCount = static_cast<std::uint32_t>(rowEnd - rowFirst);
  placed.gridColumn = static_cast<std::uint32_t>(columnFirst - band);
  placed.columnCount = static_cast<std::uint32_t>(columnEnd - columnFirst);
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

// Columns are numbered by their printed position from 1. A cell of the band spills within the band; one
// beyond it over the columns its run takes.
SpillColumns PageCells::spillColumns(std::size_t index) const {
  const std::uint64_t end = runs_[index] != nullptr ? model_.columns.size() : page_.columnBand.first + columns();
  return {static_cast<std::int32_t>(items_[index]->cell->position + 1), static_cast<std::int32_t>(end)};
}

bool PageCells::spillFree(std::size_t index, std::int32_t n) const {
  const std::uint64_t position = static_cast<std::uint64_t>(n - 1);
  if (const layout::TextRun* run = runs_[index]) {
    const std::int32_t col = model_.columns[position];
    return col >= run->first && col <= run->last;
  }
  // A position of the band is free when the row has a cell of its own there (not merged, not covered by
  // a merge) that holds nothing.
  const std::uint64_t first = page_.columnBand.first;
  const std::uint64_t end = first + page_.columnBand.count;
  if (position < first) return false;
  std::vector<bool>& row = free_[items_[index]->row];
  if (row.empty()) {
    row.assign(static_cast<std::size_t>(page_.columnBand.count), false);
    for (const layout::PrintCell& c : content_.rows[items_[index]->row].cells) {
      if (c.colSpan > 1 || c.rowSpan > 1 || c.position < first || c.position >= end) continue;
      row[static_cast<std::size_t>(c.position - first)] = !holdsContent(sheet_.findCell(c.row, c.col));
    }
  }
  return row[static_cast<std::size_t>(position - first)];
}

double PageCells::spillWidth(std::int32_t n) const { return model_.columnWidths[static_cast<std::uint64_t>(n - 1)]; }

}  // namespace brivane::render
