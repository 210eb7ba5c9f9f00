/*
 * Turns a sheet's merged ranges into spans over a row group's printed positions, and builds the
 * cells of any block of those rows. The constructor does the merge work once: it maps ranges to
 * positions, measures what lies past the edges and picks the spans that are drawn. Building a
 * block then looks up the drawn spans meeting its rows and walks downward, with PrintPositions
 * naming the columns that get a cell and ownerAt settling who prints each. Spans hold positions,
 * not sheet numbers, so a block must be given the same ascending row and column lists as the
 * constructor.
 */
#include "layout/print_rows.h"

#include <algorithm>
#include <utility>

#include "layout/print_model.h"
#include "layout/print_positions.h"

namespace brivane::layout {
namespace {

// Together with rowEndOf this maps sheet rows to a half-open range of positions. For printed rows
// 2, 5, 9, sheet rows 4 to 5 become [1, 2), and rows 6 to 8 become the empty [2, 2).
std::size_t rowPositionOf(const std::vector<PrintRow>& rows, std::int32_t row) {
  return static_cast<std::size_t>(std::ranges::lower_bound(rows, row, {}, &PrintRow::row) - rows.begin());
}

std::size_t rowEndOf(const std::vector<PrintRow>& rows, std::int32_t row) {
  return static_cast<std::size_t>(std::ranges::upper_bound(rows, row, {}, &PrintRow::row) - rows.begin());
}

}  // namespace

PrintRowGroup::PrintRowGroup(const std::vector<PrintRow>& rows, const std::vector<std::int32_t>& columns,
                             const std::vector<core::Range>& merges, const GroupEdges& edges) {
  std::vector<core::CoverIndex::Box> boxes;
  for (const core::Range& m : merges) {
    MergeSpan span;
    span.row0 = rowPositionOf(rows, m.r1);
    span.row1 = rowEndOf(rows, m.r2);
    span.col0 = static_cast<std::size_t>(std::ranges::lower_bound(columns, m.c1) - columns.begin());
    span.col1 = static_cast<std::size_t>(std::ranges::upper_bound(columns, m.c2) - columns.begin());
    // A merge with no printed row or column is dropped here, which also makes the lookups by
    // span.row0 and span.row1 - 1 below valid.
    if (span.row0 >= span.row1 || span.col0 >= span.col1) continue;
    const bool above = m.r1 < edges.firstRow;
    const bool left = m.c1 < edges.firstCol;
    span.topShown = rows[span.row0].row == m.r1;
    span.bottomShown = rows[span.row1 - 1].row == m.r2;
    span.leftShown = columns[span.col0] == m.c1;
    span.rightShown = columns[span.col1 - 1] == m.c2;
    // Between its first row and its first printed one lie rows the group hides (they take no room), or a
    // shown row another group prints: then the range starts there and is that group's.
    const auto leftOut = std::ranges::lower_bound(edges.leftOutRows, m.r1);
    // If row 3 is left out and the group prints 4 and 5, a merge of rows 3 to 5 is not anchored.
    // If the group also prints row 2, a merge of rows 2 to 5 is.
    span.anchored = above || leftOut == edges.leftOutRows.end() || *leftOut >= rows[span.row0].row;
    span.row = m.r1;
    span.col = m.c1;
    if (span.anchored && edges.heightOf) {
      // For a merge of rows 3 to 8 and edges 5 to 6, the lead measures rows 3 and 4 and the trail
      // rows 7 and 8.
      if (above) span.leadHeight = edges.heightOf(m.r1, edges.firstRow);
      if (m.r2 > edges.lastRow) span.trailHeight = edges.heightOf(edges.lastRow + 1, m.r2 + 1);
    }
    if (span.anchored && edges.widthOf) {
      if (left) span.leadWidth = edges.widthOf(m.c1, edges.firstCol);
      if (m.c2 > edges.lastCol) span.trailWidth = edges.widthOf(edges.lastCol + 1, m.c2 + 1);
    }
    // Boxes have inclusive corners, hence the - 1. They are added in step with spans_, so an index
    // found in owners_ is an index into spans_.
    boxes.push_back({static_cast<std::int32_t>(span.row0), static_cast<std::int32_t>(span.col0),
                     static_cast<std::int32_t>(span.row1 - 1), static_cast<std::int32_t>(span.col1 - 1)});
    spans_.push_back(span);
  }
  // This must be built before the loop below, as ownsAnchor asks it.
  owners_ = core::CoverIndex(boxes);
  std::vector<std::pair<std::int32_t, std::int32_t>> drawnRows;
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    if (!spans_[i].anchored || !ownsAnchor(i)) continue;
    drawn_.push_back(static_cast<std::uint32_t>(i));
    drawnRows.emplace_back(boxes[i].r1, boxes[i].r2);
  }
  // Its results index drawn_, which in turn gives the index into spans_.
  drawnRows_ = core::IntervalIndex(drawnRows);
}

std::optional<std::size_t> PrintRowGroup::ownerAt(std::size_t row, std::size_t col) const {
  return owners_.firstAt(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col));
}

bool PrintRowGroup::ownsAnchor(std::size_t span) const { return ownerAt(spans_[span].row0, spans_[span].col0) == span; }

PrintCell PrintRowGroup::anchorCell(PrintCellContext& cells, std::size_t span) const {
  const MergeSpan& s = spans_[span];
  // The content comes from the merge's sheet corner, while the spans count only printed rows and
  // columns; the parts past the edges come in through the lead and trail sizes.
  PrintCell cell = cells.makePrintCell(s.row, s.col, s.col0, static_cast<std::int32_t>(s.col1 - s.col0),
                                       static_cast<std::int32_t>(s.row1 - s.row0));
  cell.leadWidth = s.leadWidth;
  cell.leadHeight = s.leadHeight;
  cell.trailWidth = s.trailWidth;
  cell.trailHeight = s.trailHeight;
  cell.topShown = s.topShown;
  cell.bottomShown = s.bottomShown;
  cell.leftShown = s.leftShown;
  cell.rightShown = s.rightShown;
  return cell;
}

std::vector<BlockRow> PrintRowGroup::block(PrintCellContext& cells, const PrintPositions& positions,
                                           const std::vector<PrintRow>& rows,
                                           const std::vector<std::int32_t>& columns, std::size_t rowFirst,
                                           std::size_t rowEnd, std::size_t colFirst, std::size_t colEnd) const {
  rowEnd = std::min(rowEnd, rows.size());
  colEnd = std::min(colEnd, columns.size());
  std::vector<BlockRow> out;
  if (rowFirst >= rowEnd || colFirst >= colEnd) return out;

  // The spans printed spanning that meet the block: those whose anchors lie above it or left of it, by
  // row and column, and the positions of those whose anchors lie within it.
  std::vector<std::size_t> reaching;
  std::vector<std::pair<std::size_t, std::size_t>> inside;
  drawnRows_.forEachMeeting(static_cast<std::int32_t>(rowFirst), static_cast<std::int32_t>(rowEnd - 1), [&](std::size_t k) {
    const MergeSpan& s = spans_[drawn_[k]];
    if (s.col0 >= colEnd || s.col1 <= colFirst) return;
    // An anchor in a row of the block but left of its columns counts as reaching too, since the
    // walk over the block's columns would not visit it.
    if (s.row0 < rowFirst || s.col0 < colFirst) {
      reaching.push_back(drawn_[k]);
    } else {
      inside.emplace_back(s.row0, s.col0);
    }
  });
  std::ranges::sort(reaching, {}, [this](std::size_t i) { return std::pair(spans_[i].row0, spans_[i].col0); });
  std::ranges::sort(inside);

  auto next = reaching.begin();
  for (; next != reaching.end() && spans_[*next].row0 < rowFirst; ++next) {
    // Anchors sharing a row above the block go into one BlockRow; the sort has put them side by
    // side.
    if (out.empty() || out.back().position != spans_[*next].row0) out.push_back(BlockRow{spans_[*next].row0, {}});
    out.back().cells.push_back(anchorCell(cells, *next));
  }
  auto nextInside = inside.begin();
  std::vector<std::size_t> anchorColumns;

  out.reserve(out.size() + rowEnd - rowFirst);
  for (std::size_t r = rowFirst; r < rowEnd; ++r) {
    BlockRow& row = out.emplace_back(BlockRow{r, {}});
    // These anchors lie left of colFirst, so adding them first keeps the row's cells in column
    // order.
    for (; next != reaching.end() && spans_[*next].row0 == r; ++next) row.cells.push_back(anchorCell(cells, *next));
    anchorColumns.clear();
    // The anchors within the block are passed as extra positions, so that a merge prints even if
    // its first printed cell has nothing stored.
    for (; nextInside != inside.end() && nextInside->first == r; ++nextInside) anchorColumns.push_back(nextInside->second);
    const std::int32_t rowNumber = rows[r].row;
    positions.forEachIn(rowNumber, columns, colFirst, colEnd, anchorColumns, [&](std::size_t c) {
      const std::optional<std::size_t> owner = ownerAt(r, c);
      if (owner && spans_[*owner].anchored) {
        const MergeSpan& s = spans_[*owner];
        // Only the first printed position makes the spanning cell. A merge whose anchor lies
        // outside the block was added from `reaching`, so its other positions add nothing.
        if (r == s.row0 && c == s.col0) row.cells.push_back(anchorCell(cells, *owner));
        return;  // printed by its anchor
      }
      row.cells.push_back(cells.makePrintCell(rowNumber, columns[c], c, 1, 1));
    });
  }
  return out;
}

}  // namespace brivane::layout
