// A sheet's merged ranges read once and indexed by the cells they hold, so that whether a cell belongs
// to a merge, and to which one first, is one look-up however many merges the sheet has and however many
// of them hold the cell's row: what a printed document's pages and the screen's panes, each walking its
// own cells, share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/cover_index.h"
#include "model/a1.h"

namespace brivane::model {

class Sheet;

class MergeIndex {
 public:
  MergeIndex() = default;
  // The sheet's merges as Sheet::mergedRanges reads them.
  explicit MergeIndex(const Sheet& sheet);
  explicit MergeIndex(const std::vector<core::Range>& merges);

  bool empty() const { return cells_.empty(); }
  // The position among the merges (in the order given) of the first that holds the cell, its corners
  // taken in either order; none when no merge holds it.
  std::optional<std::size_t> firstAt(std::int32_t row, std::int32_t col) const { return cells_.firstAt(row, col); }
  bool holds(std::int32_t row, std::int32_t col) const { return firstAt(row, col).has_value(); }

 private:
  core::CoverIndex cells_;
};

}  // namespace brivane::model
