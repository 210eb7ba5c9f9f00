// The grid's geometry: sizes from the sheet, heading bands and panes.
#include "layout/grid_geometry.h"

#include <algorithm>
#include <cmath>

#include "model/sheet.h"

namespace brivane::layout {
namespace {

// For sheet defaults: unlike storedSize() below, it also refuses negative sizes, so each axis
// starts from a positive default.
double sizeOr(double size, double fallback) { return std::isfinite(size) && size > 0 ? size : fallback; }

// A stored width or height of 0, or one that is not a number, stands for the default.
double storedSize(double size, double fallback) { return std::isfinite(size) && size != 0 ? size : fallback; }

// An empty key is not a number, so columnAxisOf() hands it to the letter parser.
bool allDigits(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The length check comes before the sum, so at most maxDigits digits are added up and the 64-bit
// value cannot overflow. Leading zeros count towards the length: "007" gives 7. Indices start at
// 1, so "0" is refused.
std::optional<std::int32_t> digitKey(std::string_view key, std::size_t maxDigits, std::int32_t limit) {
  if (!allDigits(key) || key.size() > maxDigits) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : key) value = value * 10 + (c - '0');
  if (value < 1 || value > limit) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

AxisMetrics columnAxisOf(const model::Sheet& sheet) {
  const double width = sizeOr(sheet.defaultColWidth, 64);
  AxisMetrics columns(core::kMaxColumns, width);
  for (const auto& [key, size] : sheet.colWidths) {
    std::optional<std::int32_t> column;
    // A key of digits is settled here even when out of range; it is never tried as letters.
    if (allDigits(key)) {
      column = digitKey(key, 6, core::kMaxColumns);
    } else if (const auto letters = core::parseColumnLetters(key); letters.ok()) {
      column = letters.value();
    }
    // Column letters get their range check here, while digitKey() has already made its own. A
    // negative size passes through storedSize() unchanged to setSize().
    if (column && *column >= 1 && *column <= core::kMaxColumns) columns.setSize(*column, storedSize(size, width));
  }
  // Numbers off the sheet are skipped, not clamped, so a stray entry cannot hide the first or last
  // column.
  for (const std::int32_t column : sheet.hiddenCols) {
    if (column >= 1 && column <= core::kMaxColumns) columns.setHidden(column);
  }
  return columns;
}

AxisMetrics rowAxisOf(const model::Sheet& sheet) {
  const double height = sizeOr(sheet.defaultRowHeight, 20);
  AxisMetrics rows(core::kMaxRows, height);
  for (const auto& [key, size] : sheet.rowHeights) {
    if (const auto row = digitKey(key, 8, core::kMaxRows)) rows.setSize(*row, storedSize(size, height));
  }
  for (const std::int32_t row : sheet.hiddenRows) {
    if (row >= 1 && row <= core::kMaxRows) rows.setHidden(row);
  }
  return rows;
}

GridGeometry::GridGeometry() = default;

void GridGeometry::loadSheet(const model::Sheet& sheet) {
  // The axes must be replaced before the setters run: setFrozen() limits its counts by the axis
  // lengths, and both setters end by clamping the scroll against the axis totals.
  columns = columnAxisOf(sheet);
  rows = rowAxisOf(sheet);
  merges = sheet.mergedRanges();
  setFrozen(sheet.freeze.rows, sheet.freeze.cols);
  setZoom(sheet.zoom);
}

void GridGeometry::setViewportSize(double width, double height) {
  viewportWidth = std::isfinite(width) && width > 0 ? width : 0;
  viewportHeight = std::isfinite(height) && height > 0 ? height : 0;
  clampScroll();
}

void GridGeometry::setZoom(double value) {
  // Scroll limits and panes divide by the zoom, so it must never be 0. Zero and NaN become 1;
  // anything else is held to 0.1 to 4, so a negative value gives 0.1 and positive infinity 4.
  zoom = value == 0 || std::isnan(value) ? 1 : std::clamp(value, 0.1, 4.0);
  clampScroll();
}

void GridGeometry::setFrozen(std::int32_t rowCount, std::int32_t columnCount) {
  // Stopping at one less than the count leaves at least one row and one column to scroll.
  frozenRows = std::clamp(rowCount, 0, rows.count() - 1);
  frozenCols = std::clamp(columnCount, 0, columns.count() - 1);
  clampScroll();
}

void GridGeometry::setScroll(double x, double y) {
  // NaN has to be replaced here because std::clamp would let it through.
  scrollX = std::isfinite(x) ? x : 0;
  scrollY = std::isfinite(y) ? y : 0;
  clampScroll();
}

void GridGeometry::clampScroll() {
  // The limit is the sheet's size less the body's size in sheet units. With a viewport 892 wide at
  // zoom 2, the heading takes 92 and leaves 800 pixels, or 400 units; columns totalling 1000 can
  // scroll by 600. Frozen columns need no term, as they shorten the scrolling content and its
  // window equally.
  const double maxX = std::max(0.0, columns.totalSize() - std::max(0.0, viewportWidth - kRowHeaderWidth * zoom) / zoom);
  const double maxY = std::max(0.0, rows.totalSize() - std::max(0.0, viewportHeight - kColumnHeaderHeight * zoom) / zoom);
  scrollX = std::clamp(scrollX, 0.0, maxX);
  scrollY = std::clamp(scrollY, 0.0, maxY);
}

GridHeaderBands GridGeometry::headerBands() const {
  GridHeaderBands bands;
  // Capping the bands at the viewport keeps the body sizes from going below 0 in a tiny window.
  bands.rowHeaderWidth = std::min(viewportWidth, kRowHeaderWidth * zoom);
  bands.columnHeaderHeight = std::min(viewportHeight, kColumnHeaderHeight * zoom);
  bands.bodyWidth = viewportWidth - bands.rowHeaderWidth;
  bands.bodyHeight = viewportHeight - bands.columnHeaderHeight;
  return bands;
}

// In sheet units, before zoom: the offset of the first row after the frozen ones.
double GridGeometry::frozenRowsExtent() { return frozenRows > 0 ? rows.offsetOf(frozenRows + 1) : 0; }

double GridGeometry::frozenColsExtent() { return frozenCols > 0 ? columns.offsetOf(frozenCols + 1) : 0; }

std::optional<Pane> GridGeometry::paneRect(std::int32_t id, std::int32_t margin) {
  const GridHeaderBands bands = headerBands();
  const double bodyW = bands.bodyWidth;
  const double bodyH = bands.bodyHeight;
  if (!(bodyW > 0) || !(bodyH > 0)) return std::nullopt;
  const double fh = frozenRowsExtent();
  const double fw = frozenColsExtent();
  // Frozen rows taller than the body fill it completely; the scrolling panes are then left with no
  // height and are dropped below.
  const double frozenH = std::min(bodyH, zoom * fh);
  const double frozenW = std::min(bodyW, zoom * fw);
  // Frozen rows that are all hidden have no extent, so they get no pane, though the body still
  // starts after them.
  const bool hasRows = frozenRows > 0 && frozenH > 0;
  const bool hasCols = frozenCols > 0 && frozenW > 0;
  const double fH = hasRows ? frozenH : 0;
  const double fW = hasCols ? frozenW : 0;

  Pane pane;
  pane.id = id;
  const bool scrollsRows = id == Pane::Body || id == Pane::FrozenColumns;
  const bool scrollsCols = id == Pane::Body || id == Pane::FrozenRows;
  if (id == Pane::FrozenRows && !hasRows) return std::nullopt;
  if (id == Pane::FrozenColumns && !hasCols) return std::nullopt;
  if (id == Pane::Corner && !(hasRows && hasCols)) return std::nullopt;
  if (id < Pane::Body || id > Pane::Corner) return std::nullopt;
  pane.x = scrollsCols ? bands.rowHeaderWidth + fW : bands.rowHeaderWidth;
  pane.width = scrollsCols ? bodyW - fW : fW;
  pane.y = scrollsRows ? bands.columnHeaderHeight + fH : bands.columnHeaderHeight;
  pane.height = scrollsRows ? bodyH - fH : fH;
  if (!(pane.width > 0) || !(pane.height > 0)) return std::nullopt;

  // Scrolling panes start after the frozen indices; fixed ones show the frozen indices that fit.
  const auto span = [&](AxisMetrics& axis, std::int32_t frozen, double extent, double scroll, double body,
                        bool scrolls) -> std::optional<IndexSpan> {
    // Fixed panes ignore scroll and margin: they start at index 1 and end at the last frozen index
    // that fits the body.
    if (!scrolls) return IndexSpan{1, std::min(axis.visibleSpan(0, body / zoom, 0).last, frozen)};
    if (frozen >= axis.count()) return std::nullopt;
    // Everything is in sheet units. With two frozen rows of 20, a scroll of 100, zoom 1 and a body
    // of 400, the window starts at 40 + 100 = 140 and is 400 - 40 = 360 high.
    const IndexSpan visible = axis.visibleSpan(extent + scroll, std::max(0.0, body / zoom - extent), margin);
    // The margin can reach back into the frozen indices, which another pane draws, so the span is
    // cut to start after them. The last index is then kept from falling before the first.
    const std::int32_t first = std::max(visible.first, frozen + 1);
    return IndexSpan{first, std::max(visible.last, first)};
  };
  const auto rowSpan = span(rows, frozenRows, fh, scrollY, bodyH, scrollsRows);
  const auto colSpan = span(columns, frozenCols, fw, scrollX, bodyW, scrollsCols);
  if (!rowSpan || !colSpan) return std::nullopt;
  pane.firstRow = rowSpan->first;
  pane.lastRow = rowSpan->last;
  pane.firstCol = colSpan->first;
  pane.lastCol = colSpan->last;
  return pane;
}

std::vector<Pane> GridGeometry::panes(std::int32_t margin) {
  std::vector<Pane> result;
  // Follows the numeric order of the ids, so the body comes first and the corner last; panes with
  // nothing to show are left out.
  for (std::int32_t id = Pane::Body; id <= Pane::Corner; ++id) {
    if (auto pane = paneRect(id, margin)) result.push_back(*pane);
  }
  return result;
}

core::Range GridGeometry::mergeAt(std::int32_t row, std::int32_t column) const {
  for (const core::Range& merge : merges) {
    // Containment is tested on the ordered copy, since a stored merge may have its corners the
    // other way round.
    const core::Range ordered = merge.normalized();
    if (ordered.contains(row, column)) return ordered;
  }
  return core::Range{row, column, row, column};
}

}  // namespace brivane::layout
