// The printed rows of one row group of a sheet (its title rows, or its body rows), made one block of rows
// and columns at a time: a page needs the cells of its own rows and columns and of the merged cells that
// reach into them, so the memory of printing follows the page and not the sheet.
//
// A merged range counts for the group when it meets the group's rows and printed columns, unless its
// first row is a shown row the group leaves to another (a title row among the body rows): its anchor then
// spans the printed columns and the group's rows it covers, and its other cells print nothing. Its anchor
// prints at its first printed cell, from beyond the group's edges (the printed area's, or the title
// rows') when it lies there, as much of it as the page shows; hidden first rows and columns take no room,
// so such a range prints over the part that shows, as the screen draws it. A range keeps its whole box:
// the part of it past the group's right or bottom edge lies off the page, and its text is placed in the
// whole range and cut at the edge, as the screen cuts it. The first merge (in the sheet's order) that
// holds a cell decides it; a cell held by a merge that does not count prints on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/cover_index.h"
#include "core/interval_index.h"
#include "layout/print_cell.h"
#include "model/a1.h"

namespace brivane::layout {

struct PrintRow;
class PrintPositions;

// A merge in printed positions of the group: rows [row0, row1), columns [col0, col1).
struct MergeSpan {
  std::size_t row0 = 0;
  std::size_t row1 = 0;
  std::size_t col0 = 0;
  std::size_t col1 = 0;
  bool anchored = false;  // it counts for the group, printing spanning from its first printed cell
  // Whether its own first and last rows and columns are among the group's rows and printed columns: only
  // those carry its sides.
  bool topShown = false;
  bool bottomShown = false;
  bool leftShown = false;
  bool rightShown = false;
  std::int32_t row = 0;   // the sheet's anchor
  std::int32_t col = 0;
  double leadWidth = 0;   // pixels of its columns left of the group's edges, and of its rows above them
  double leadHeight = 0;
  double trailWidth = 0;  // pixels of its columns right of the edges, and of its rows below them
  double trailHeight = 0;
};

// The edges of a group's rows and columns on the sheet (inclusive), for the merges that cross them. The
// sizes are the shown pixels of the sheet's columns and rows [from, to). Within the edges, the rows and
// columns the group does not print are hidden, but for `leftOutRows` (ascending): shown rows another
// group prints.
struct GroupEdges {
  std::int32_t firstRow = 1;
  std::int32_t lastRow = core::kMaxRows;
  std::int32_t firstCol = 1;
  std::int32_t lastCol = core::kMaxColumns;
  std::function<double(std::int32_t from, std::int32_t to)> widthOf;
  std::function<double(std::int32_t from, std::int32_t to)> heightOf;
  std::vector<std::int32_t> leftOutRows;
};

// One row of a block with its position among the group's rows.
struct BlockRow {
  std::size_t position = 0;
  std::vector<PrintCell> cells;  // in column order
};

class PrintRowGroup {
 public:
  // The group's rows ascending, the printed columns ascending, the sheet's merges in its order with
  // their corners ordered.
  PrintRowGroup(const std::vector<PrintRow>& rows, const std::vector<std::int32_t>& columns,
                const std::vector<core::Range>& merges, const GroupEdges& edges = {});

  // The merges that meet the group, in the sheet's order.
  const std::vector<MergeSpan>& spans() const { return spans_; }
  // The span that decides what the group's position (row, col) prints: the first that holds it; none
  // when none does.
  std::optional<std::size_t> ownerAt(std::size_t row, std::size_t col) const;
  // Whether the span's first printed cell is its own (no earlier merge holds it), so that it prints
  // spanning when it is anchored.
  bool ownsAnchor(std::size_t span) const;
  // The spans printed spanning (anchored, owning their first printed cell), in the sheet's order.
  const std::vector<std::uint32_t>& drawn() const { return drawn_; }
  // The printed cell of a span's anchor, spanning the group's rows and printed columns it covers.
  PrintCell anchorCell(PrintCellContext& cells, std::size_t span) const;

  // Rows [rowFirst, rowEnd) with their cells in printed columns [colFirst, colEnd) (those `positions`
  // gives, and the anchors of merges), and before them, in row and column order, the anchors of merges
  // that reach into that block from rows above it or from columns left of it. Rows are given ascending;
  // a row above the block holds only such anchors.
  std::vector<BlockRow> block(PrintCellContext& cells, const PrintPositions& positions, const std::vector<PrintRow>& rows,
                              const std::vector<std::int32_t>& columns, std::size_t rowFirst, std::size_t rowEnd,
                              std::size_t colFirst, std::size_t colEnd) const;

 private:
  std::vector<MergeSpan> spans_;
  core::CoverIndex owners_;  // of spans_, their positions
  std::vector<std::uint32_t> drawn_;
  core::IntervalIndex drawnRows_;  // of drawn_, their rows
};

}  // namespace brivane::layout
