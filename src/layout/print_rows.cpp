#include "layout/print_rows.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <queue>

#include "layout/print_model.h"
#include "layout/print_positions.h"

namespace brivane::layout {
namespace {

// Which merge holds each cell of a block, found without testing every merge at every cell: the block's
// rows are cut where merges start or end, and on each stretch of rows the merges there are laid over the
// columns in the sheet's order, each taking what no earlier one took. The memory follows the merges, not
// the block's cells; nothing is allocated when no merge meets the block.
class MergeOwners {
 public:
  struct Placed {
    std::size_t span;  // position in the group's spans
    std::size_t r0, r1, c0, c1;  // within the block
  };

  MergeOwners(const std::vector<Placed>& placed, std::size_t rowCount, std::size_t columnCount) {
    std::vector<std::size_t> order;  // of `placed` that take cells, by first row
    for (std::size_t k = 0; k < placed.size(); ++k) {
      if (placed[k].r0 < placed[k].r1 && placed[k].c0 < placed[k].c1) order.push_back(k);
    }
    if (order.empty()) return;
    std::ranges::stable_sort(order, {}, [&](std::size_t k) { return placed[k].r0; });
    std::vector<std::size_t> cuts{0, rowCount};
    for (const std::size_t k : order) cuts.insert(cuts.end(), {placed[k].r0, placed[k].r1});
    std::ranges::sort(cuts);
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    std::vector<std::size_t> active;  // of `placed`, in the sheet's order
    auto entering = order.begin();
    for (std::size_t i = 0; i + 1 < cuts.size() && cuts[i] < rowCount; ++i) {
      const std::size_t top = cuts[i];
      std::erase_if(active, [&](std::size_t k) { return placed[k].r1 <= top; });
      for (; entering != order.end() && placed[*entering].r0 <= top; ++entering) {
        active.insert(std::ranges::upper_bound(active, *entering), *entering);
      }
      stretches_.push_back({top, pieces_.size()});
      layOver(placed, active, columnCount);
    }
    stretches_.push_back({rowCount, pieces_.size()});
  }

  // -1 when no merge holds the cell.
  std::int64_t at(std::size_t r, std::size_t c) const {
    if (stretches_.empty()) return -1;
    const auto stretch = std::ranges::upper_bound(stretches_, r, {}, &Stretch::top);
    if (stretch == stretches_.begin() || stretch == stretches_.end()) return -1;
    const auto first = pieces_.begin() + static_cast<std::ptrdiff_t>((stretch - 1)->piece);
    const auto end = pieces_.begin() + static_cast<std::ptrdiff_t>(stretch->piece);
    const auto piece = std::ranges::upper_bound(first, end, c, {}, &Piece::first);
    if (piece == first || c >= (piece - 1)->end) return -1;
    return static_cast<std::int64_t>((piece - 1)->span);
  }

 private:
  struct Stretch {
    std::size_t top;    // the first row of a stretch of rows that the same merges meet
    std::size_t piece;  // its first piece
  };
  struct Piece {
    std::size_t first, end;  // columns
    std::size_t span;
  };

  // The columns of one stretch of rows, each given to the first of the active merges that holds it.
  void layOver(const std::vector<Placed>& placed, const std::vector<std::size_t>& active, std::size_t columnCount) {
    const std::size_t from = pieces_.size();
    std::map<std::size_t, std::size_t> free{{0, columnCount}};  // first column -> end
    for (const std::size_t k : active) {
      const Placed& p = placed[k];
      auto it = free.upper_bound(p.c0);
      if (it != free.begin() && std::prev(it)->second > p.c0) --it;
      while (it != free.end() && it->first < p.c1) {
        const auto [first, end] = *it;
        it = free.erase(it);
        const std::size_t takenFirst = std::max(first, p.c0);
        const std::size_t takenEnd = std::min(end, p.c1);
        if (first < takenFirst) free.emplace(first, takenFirst);
        if (takenEnd < end) it = free.emplace(takenEnd, end).first;
        pieces_.push_back({takenFirst, takenEnd, p.span});
      }
    }
    std::sort(pieces_.begin() + static_cast<std::ptrdiff_t>(from), pieces_.end(),
              [](const Piece& a, const Piece& b) { return a.first < b.first; });
  }

  std::vector<Stretch> stretches_;  // by top, then an end mark at the block's last row
  std::vector<Piece> pieces_;       // of each stretch in turn, by first column
};

std::size_t rowPositionOf(const std::vector<PrintRow>& rows, std::int32_t row) {
  return static_cast<std::size_t>(std::ranges::lower_bound(rows, row, {}, &PrintRow::row) - rows.begin());
}

std::size_t rowEndOf(const std::vector<PrintRow>& rows, std::int32_t row) {
  return static_cast<std::size_t>(std::ranges::upper_bound(rows, row, {}, &PrintRow::row) - rows.begin());
}

// Per span, whether its first printed cell is its own: no span before it in the sheet's order holds that
// cell. One sweep down the rows lays the spans met so far over a tree of the columns, each node keeping
// the earliest of the spans that cover it whole (those that ended are dropped as they come up), so that
// N merges cost N log N steps and not one walk over the earlier merges each.
std::vector<bool> firstCellOwners(const std::vector<MergeSpan>& spans, std::size_t columnCount) {
  std::vector<bool> owns(spans.size(), true);
  if (spans.empty()) return owns;
  std::vector<std::size_t> byFirstRow(spans.size());
  std::iota(byFirstRow.begin(), byFirstRow.end(), std::size_t{0});
  std::ranges::stable_sort(byFirstRow, {}, [&](std::size_t i) { return spans[i].row0; });
  const std::size_t base = std::bit_ceil(std::max<std::size_t>(columnCount, 1));
  using Earliest = std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>>;
  std::vector<Earliest> nodes(2 * base);
  for (std::size_t k = 0; k < byFirstRow.size();) {
    const std::size_t row = spans[byFirstRow[k]].row0;
    std::size_t end = k;
    for (; end < byFirstRow.size() && spans[byFirstRow[end]].row0 == row; ++end) {
      const MergeSpan& s = spans[byFirstRow[end]];
      for (std::size_t lo = s.col0 + base, hi = s.col1 + base; lo < hi; lo /= 2, hi /= 2) {
        if ((lo & 1) != 0) nodes[lo++].push(byFirstRow[end]);
        if ((hi & 1) != 0) nodes[--hi].push(byFirstRow[end]);
      }
    }
    for (; k < end; ++k) {
      const std::size_t i = byFirstRow[k];
      for (std::size_t node = spans[i].col0 + base; node > 0; node /= 2) {
        Earliest& covering = nodes[node];
        while (!covering.empty() && spans[covering.top()].row1 <= row) covering.pop();
        if (!covering.empty() && covering.top() < i) {
          owns[i] = false;
          break;
        }
      }
    }
  }
  return owns;
}

}  // namespace

PrintRowGroup::PrintRowGroup(const std::vector<PrintRow>& rows, const std::vector<std::int32_t>& columns,
                             const std::vector<core::Range>& merges, const GroupEdges& edges)
    : columnCount_(columns.size()) {
  std::vector<std::pair<std::int32_t, std::int32_t>> spanRows;
  for (const core::Range& m : merges) {
    MergeSpan span;
    span.row0 = rowPositionOf(rows, m.r1);
    span.row1 = rowEndOf(rows, m.r2);
    span.col0 = static_cast<std::size_t>(std::ranges::lower_bound(columns, m.c1) - columns.begin());
    span.col1 = static_cast<std::size_t>(std::ranges::upper_bound(columns, m.c2) - columns.begin());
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
    span.anchored = above || leftOut == edges.leftOutRows.end() || *leftOut >= rows[span.row0].row;
    span.row = m.r1;
    span.col = m.c1;
    if (span.anchored && edges.heightOf) {
      if (above) span.leadHeight = edges.heightOf(m.r1, edges.firstRow);
      if (m.r2 > edges.lastRow) span.trailHeight = edges.heightOf(edges.lastRow + 1, m.r2 + 1);
    }
    if (span.anchored && edges.widthOf) {
      if (left) span.leadWidth = edges.widthOf(m.c1, edges.firstCol);
      if (m.c2 > edges.lastCol) span.trailWidth = edges.widthOf(edges.lastCol + 1, m.c2 + 1);
    }
    spanRows.emplace_back(static_cast<std::int32_t>(span.row0), static_cast<std::int32_t>(span.row1 - 1));
    spans_.push_back(span);
  }
  rows_ = core::IntervalIndex(spanRows);
}

bool PrintRowGroup::ownsAnchor(std::size_t span) const {
  if (ownsAnchor_.empty()) ownsAnchor_ = firstCellOwners(spans_, columnCount_);
  return ownsAnchor_[span];
}

std::vector<BlockRow> PrintRowGroup::block(PrintCellContext& cells, const PrintPositions& positions,
                                           const std::vector<PrintRow>& rows,
                                           const std::vector<std::int32_t>& columns, std::size_t rowFirst,
                                           std::size_t rowEnd, std::size_t colFirst, std::size_t colEnd) const {
  rowEnd = std::min(rowEnd, rows.size());
  colEnd = std::min(colEnd, columns.size());
  std::vector<BlockRow> out;
  if (rowFirst >= rowEnd || colFirst >= colEnd) return out;

  // The spans meeting the block, in the sheet's order.
  std::vector<std::size_t> meeting;
  rows_.forEachMeeting(static_cast<std::int32_t>(rowFirst), static_cast<std::int32_t>(rowEnd - 1), [&](std::size_t i) {
    if (spans_[i].col0 < colEnd && spans_[i].col1 > colFirst) meeting.push_back(i);
  });
  std::ranges::sort(meeting);

  std::vector<MergeOwners::Placed> placed;
  std::vector<std::size_t> reaching;  // anchored spans whose anchor lies above or left of the block
  placed.reserve(meeting.size());
  for (const std::size_t i : meeting) {
    const MergeSpan& s = spans_[i];
    placed.push_back({i, std::max(s.row0, rowFirst) - rowFirst, std::min(s.row1, rowEnd) - rowFirst,
                      std::max(s.col0, colFirst) - colFirst, std::min(s.col1, colEnd) - colFirst});
    if (s.anchored && (s.row0 < rowFirst || s.col0 < colFirst) && ownsAnchor(i)) reaching.push_back(i);
  }
  const MergeOwners owners(placed, rowEnd - rowFirst, colEnd - colFirst);
  std::ranges::sort(reaching, {}, [this](std::size_t i) { return std::pair(spans_[i].row0, spans_[i].col0); });

  const auto anchorCell = [&](std::size_t i) {
    const MergeSpan& s = spans_[i];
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
  };

  auto next = reaching.begin();
  for (; next != reaching.end() && spans_[*next].row0 < rowFirst; ++next) {
    if (out.empty() || out.back().position != spans_[*next].row0) out.push_back(BlockRow{spans_[*next].row0, {}});
    out.back().cells.push_back(anchorCell(*next));
  }
  // The anchors of merges within the block, by row and column: their positions print whatever they hold.
  std::vector<std::pair<std::size_t, std::size_t>> inside;
  for (const std::size_t i : meeting) {
    const MergeSpan& s = spans_[i];
    if (s.anchored && s.row0 >= rowFirst && s.col0 >= colFirst) inside.emplace_back(s.row0, s.col0);
  }
  std::ranges::sort(inside);
  auto nextInside = inside.begin();
  std::vector<std::size_t> anchorColumns;

  out.reserve(out.size() + rowEnd - rowFirst);
  for (std::size_t r = rowFirst; r < rowEnd; ++r) {
    BlockRow& row = out.emplace_back(BlockRow{r, {}});
    for (; next != reaching.end() && spans_[*next].row0 == r; ++next) row.cells.push_back(anchorCell(*next));
    anchorColumns.clear();
    for (; nextInside != inside.end() && nextInside->first == r; ++nextInside) anchorColumns.push_back(nextInside->second);
    const std::int32_t rowNumber = rows[r].row;
    positions.forEachIn(rowNumber, columns, colFirst, colEnd, anchorColumns, [&](std::size_t c) {
      const std::int64_t owner = owners.at(r - rowFirst, c - colFirst);
      if (owner >= 0 && spans_[static_cast<std::size_t>(owner)].anchored) {
        const MergeSpan& s = spans_[static_cast<std::size_t>(owner)];
        if (r == s.row0 && c == s.col0) row.cells.push_back(anchorCell(static_cast<std::size_t>(owner)));
        return;  // printed by its anchor
      }
      row.cells.push_back(cells.makePrintCell(rowNumber, columns[c], c, 1, 1));
    });
  }
  return out;
}

}  // namespace brivane::layout
