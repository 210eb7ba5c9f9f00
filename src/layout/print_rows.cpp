#include "layout/print_rows.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "model/sheet.h"

namespace brivane::layout {
namespace {

constexpr double kFallbackRowHeight = 20.0;

// The index of the first merge (in the sheet's order) that contains each cell of a row group, found
// without testing every merge at every cell: merges are laid over the group's grid in order and each
// row skips the cells an earlier merge already took, so the work follows the merges' printed area and
// not merges x cells. Nothing is allocated when no merge touches the group.
class MergeOwners {
 public:
  MergeOwners(const std::vector<core::Range>& merges, const std::vector<std::int32_t>& rows,
              const std::vector<std::int32_t>& columns)
      : columnCount_(columns.size()) {
    struct Span {
      std::size_t r0, r1, c0, c1;
      bool operator==(const Span&) const = default;
    };
    struct SpanHash {
      std::size_t operator()(const Span& s) const noexcept {
        return ((s.r0 * 1'000'003u + s.r1) * 1'000'003u + s.c0) * 1'000'003u + s.c1;
      }
    };
    std::unordered_set<Span, SpanHash> seen;  // a merge covering the same printed cells as an earlier one never wins
    for (std::size_t i = 0; i < merges.size(); ++i) {
      const core::Range& m = merges[i];
      const Span span{positionOf(rows, m.r1), endOf(rows, m.r2), positionOf(columns, m.c1), endOf(columns, m.c2)};
      if (span.r0 >= span.r1 || span.c0 >= span.c1 || !seen.insert(span).second) continue;
      if (owners_.empty()) start(rows.size());
      for (std::size_t r = span.r0; r < span.r1; ++r) {
        for (std::size_t c = freeFrom(r, span.c0); c < span.c1; c = freeFrom(r, c + 1)) {
          owners_[r * columnCount_ + c] = static_cast<std::int32_t>(i);
          next_[r * (columnCount_ + 1) + c] = static_cast<std::uint32_t>(c + 1);
        }
      }
    }
  }

  // -1 when no merge contains the cell.
  std::int32_t at(std::size_t rowPosition, std::size_t columnPosition) const {
    return owners_.empty() ? -1 : owners_[rowPosition * columnCount_ + columnPosition];
  }

 private:
  static std::size_t positionOf(const std::vector<std::int32_t>& sorted, std::int32_t value) {
    return static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
  }
  static std::size_t endOf(const std::vector<std::int32_t>& sorted, std::int32_t value) {
    return static_cast<std::size_t>(std::upper_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
  }

  void start(std::size_t rowCount) {
    owners_.assign(rowCount * columnCount_, -1);
    next_.resize(rowCount * (columnCount_ + 1));
    for (std::size_t r = 0; r < rowCount; ++r) {
      for (std::size_t c = 0; c <= columnCount_; ++c) next_[r * (columnCount_ + 1) + c] = static_cast<std::uint32_t>(c);
    }
  }

  // The first column position at or after c in row r that no merge has taken yet (columnCount_ when none).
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
  std::vector<std::int32_t> owners_;
  std::vector<std::uint32_t> next_;
};

std::int32_t countWithin(const std::vector<std::int32_t>& sorted, std::int32_t first, std::int32_t last) {
  if (last < first) return 0;
  const auto begin = std::lower_bound(sorted.begin(), sorted.end(), first);
  const auto end = std::upper_bound(begin, sorted.end(), last);
  return static_cast<std::int32_t>(end - begin);
}

}  // namespace

std::vector<PrintRow> buildPrintRows(PrintRowContext& context, const std::vector<std::int32_t>& rowNumbers) {
  const model::Sheet& sheet = context.cells.sheet();
  const std::vector<std::int32_t>& columns = context.columns;
  const MergeOwners owners(context.merges, rowNumbers, columns);

  std::vector<PrintRow> rows;
  rows.reserve(rowNumbers.size());
  for (std::size_t r = 0; r < rowNumbers.size(); ++r) {
    PrintRow printed;
    printed.row = rowNumbers[r];
    const double height = sheet.rowHeight(printed.row);
    printed.height = std::isnan(height) || height == 0.0 ? kFallbackRowHeight : height;
    printed.cells.reserve(columns.size());
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const std::int32_t col = columns[j];
      const std::int32_t owner = owners.at(r, j);
      if (owner >= 0) {
        const core::Range& m = context.merges[static_cast<std::size_t>(owner)];
        const bool anchored = std::binary_search(rowNumbers.begin(), rowNumbers.end(), m.r1) &&
                              std::binary_search(columns.begin(), columns.end(), m.c1);
        if (anchored) {
          if (printed.row != m.r1 || col != m.c1) continue;  // printed by its anchor
          const std::int32_t colSpan = countWithin(columns, m.c1, std::min(m.c2, context.area.c2));
          const std::int32_t rowSpan = countWithin(rowNumbers, m.r1, m.r2);
          printed.cells.push_back(context.cells.makePrintCell(printed.row, col, j, colSpan, rowSpan));
          continue;
        }
      }
      printed.cells.push_back(context.cells.makePrintCell(printed.row, col, j, 1, 1));
    }
    rows.push_back(std::move(printed));
  }
  return rows;
}

}  // namespace brivane::layout
