#include "layout/print_rows.h"

#include <algorithm>

#include "layout/print_model.h"

namespace brivane::layout {
namespace {

// Which merge holds each cell of a block, found without testing every merge at every cell: merges are
// laid over the block's grid in the sheet's order and each row skips the cells an earlier merge already
// took, so the work follows the merges' printed area and not merges x cells. Nothing is allocated when
// no merge meets the block.
class MergeOwners {
 public:
  struct Placed {
    std::size_t span;  // position in the group's spans
    std::size_t r0, r1, c0, c1;  // within the block
  };

  MergeOwners(const std::vector<Placed>& placed, std::size_t rowCount, std::size_t columnCount)
      : columnCount_(columnCount) {
    for (const Placed& p : placed) {
      if (p.r0 >= p.r1 || p.c0 >= p.c1) continue;
      if (owners_.empty()) start(rowCount);
      for (std::size_t r = p.r0; r < p.r1; ++r) {
        for (std::size_t c = freeFrom(r, p.c0); c < p.c1; c = freeFrom(r, c + 1)) {
          owners_[r * columnCount_ + c] = static_cast<std::int64_t>(p.span);
          next_[r * (columnCount_ + 1) + c] = static_cast<std::uint32_t>(c + 1);
        }
      }
    }
  }

  // -1 when no merge holds the cell.
  std::int64_t at(std::size_t r, std::size_t c) const {
    return owners_.empty() ? -1 : owners_[r * columnCount_ + c];
  }

 private:
  void start(std::size_t rowCount) {
    owners_.assign(rowCount * columnCount_, -1);
    next_.resize(rowCount * (columnCount_ + 1));
    for (std::size_t r = 0; r < rowCount; ++r) {
      for (std::size_t c = 0; c <= columnCount_; ++c) next_[r * (columnCount_ + 1) + c] = static_cast<std::uint32_t>(c);
    }
  }

  // The first column at or after c in row r that no merge has taken yet (columnCount_ when none).
  std::size_t freeFrom(std::size_t r, std::size_t c) {
    std::uint32_t* next = next_.data() + r * (columnCount_ + 1);
    std::size_t root = c;
    while (next[root] != root) root = next[root];
    while (next[c] != root) {
      const std::size_t following = next[c];
      next[c] = static_cast<std::uint32_t>(root);
      c = following;
    }
    return root;
  }

  std::size_t columnCount_;
  std::vector<std::int64_t> owners_;
  std::vector<std::uint32_t> next_;
};

std::size_t rowPositionOf(const std::vector<PrintRow>& rows, std::int32_t row) {
  return static_cast<std::size_t>(std::ranges::lower_bound(rows, row, {}, &PrintRow::row) - rows.begin());
}

std::size_t rowEndOf(const std::vector<PrintRow>& rows, std::int32_t row) {
  return static_cast<std::size_t>(std::ranges::upper_bound(rows, row, {}, &PrintRow::row) - rows.begin());
}

bool containsCell(const MergeSpan& s, std::size_t row, std::size_t col) {
  return row >= s.row0 && row < s.row1 && col >= s.col0 && col < s.col1;
}

}  // namespace

PrintRowGroup::PrintRowGroup(const std::vector<PrintRow>& rows, const std::vector<std::int32_t>& columns,
                             const std::vector<core::Range>& merges, const GroupEdges& edges) {
  for (const core::Range& m : merges) {
    MergeSpan span;
    span.row0 = rowPositionOf(rows, m.r1);
    span.row1 = rowEndOf(rows, m.r2);
    span.col0 = static_cast<std::size_t>(std::ranges::lower_bound(columns, m.c1) - columns.begin());
    span.col1 = static_cast<std::size_t>(std::ranges::upper_bound(columns, m.c2) - columns.begin());
    if (span.row0 >= span.row1 || span.col0 >= span.col1) continue;
    const bool above = m.r1 < edges.firstRow;
    const bool left = m.c1 < edges.firstCol;
    span.anchored = (above || rows[span.row0].row == m.r1) && (left || columns[span.col0] == m.c1);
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
    tallest_ = std::max(tallest_, span.row1 - span.row0);
    spans_.push_back(span);
  }
  byFirstRow_.resize(spans_.size());
  for (std::size_t i = 0; i < spans_.size(); ++i) byFirstRow_[i] = i;
  std::ranges::stable_sort(byFirstRow_, {}, [this](std::size_t i) { return spans_[i].row0; });
  ownsAnchor_.assign(spans_.size(), -1);
}

bool PrintRowGroup::ownsAnchor(std::size_t span) const {
  std::int8_t& known = ownsAnchor_[span];
  if (known < 0) {
    const MergeSpan& s = spans_[span];
    known = 1;
    for (std::size_t j = 0; j < span; ++j) {
      if (containsCell(spans_[j], s.row0, s.col0)) {
        known = 0;
        break;
      }
    }
  }
  return known == 1;
}

std::vector<BlockRow> PrintRowGroup::block(PrintCellContext& cells, const std::vector<PrintRow>& rows,
                                           const std::vector<std::int32_t>& columns, std::size_t rowFirst,
                                           std::size_t rowEnd, std::size_t colFirst, std::size_t colEnd) const {
  rowEnd = std::min(rowEnd, rows.size());
  colEnd = std::min(colEnd, columns.size());
  std::vector<BlockRow> out;
  if (rowFirst >= rowEnd || colFirst >= colEnd) return out;

  // The spans meeting the block, in the sheet's order: only those starting at most `tallest_` rows above
  // can reach it.
  const std::size_t lowest = rowFirst + 1 > tallest_ ? rowFirst + 1 - tallest_ : 0;
  auto from = std::ranges::lower_bound(byFirstRow_, lowest, {}, [this](std::size_t i) { return spans_[i].row0; });
  std::vector<std::size_t> meeting;
  for (auto it = from; it != byFirstRow_.end() && spans_[*it].row0 < rowEnd; ++it) {
    const MergeSpan& s = spans_[*it];
    if (s.row1 > rowFirst && s.col0 < colEnd && s.col1 > colFirst) meeting.push_back(*it);
  }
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
    return cell;
  };

  auto next = reaching.begin();
  for (; next != reaching.end() && spans_[*next].row0 < rowFirst; ++next) {
    if (out.empty() || out.back().position != spans_[*next].row0) out.push_back(BlockRow{spans_[*next].row0, {}});
    out.back().cells.push_back(anchorCell(*next));
  }
  out.reserve(out.size() + rowEnd - rowFirst);
  for (std::size_t r = rowFirst; r < rowEnd; ++r) {
    BlockRow& row = out.emplace_back(BlockRow{r, {}});
    row.cells.reserve(colEnd - colFirst);
    for (; next != reaching.end() && spans_[*next].row0 == r; ++next) row.cells.push_back(anchorCell(*next));
    const std::int32_t rowNumber = rows[r].row;
    for (std::size_t c = colFirst; c < colEnd; ++c) {
      const std::int64_t owner = owners.at(r - rowFirst, c - colFirst);
      if (owner >= 0 && spans_[static_cast<std::size_t>(owner)].anchored) {
        const MergeSpan& s = spans_[static_cast<std::size_t>(owner)];
        if (r == s.row0 && c == s.col0) row.cells.push_back(anchorCell(static_cast<std::size_t>(owner)));
        continue;  // printed by its anchor
      }
      row.cells.push_back(cells.makePrintCell(rowNumber, columns[c], c, 1, 1));
    }
  }
  return out;
}

}  // namespace brivane::layout
