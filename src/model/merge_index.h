// A sheet's merged ranges read once and indexed by the rows they cover, so that the merges holding a row are
// found without reading every merge's text again, and without walking over the merges that start above it
// but end before it (one merge as tall as the sheet costs what one merge costs): what a printed
// document's pages and the screen's panes, each walking its own rows, share.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/interval_index.h"
#include "model/a1.h"

namespace brivane::model {

class Sheet;

class MergeIndex {
 public:
  MergeIndex() = default;
  // The sheet's merges as Sheet::mergedRanges reads them.
  explicit MergeIndex(const Sheet& sheet);
  explicit MergeIndex(const std::vector<core::Range>& merges);

  bool empty() const { return merges_.empty(); }
  // The first and last columns of every merge that holds the row, in no particular order, into `spans`
  // (cleared first).
  void spansAt(std::int32_t row, std::vector<std::pair<std::int32_t, std::int32_t>>& spans) const;

 private:
  std::vector<core::Range> merges_;  // ordered corners
  core::IntervalIndex rows_;         // of merges_, their rows
};

}  // namespace brivane::model
