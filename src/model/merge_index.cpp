#include "model/merge_index.h"

#include "model/sheet.h"

namespace brivane::model {

MergeIndex::MergeIndex(const Sheet& sheet) : MergeIndex(sheet.mergedRanges()) {}

MergeIndex::MergeIndex(const std::vector<core::Range>& merges) {
  merges_.reserve(merges.size());
  std::vector<std::pair<std::int32_t, std::int32_t>> rows;
  rows.reserve(merges.size());
  for (const core::Range& merge : merges) {
    const core::Range m = core::normalizeRange(merge);
    merges_.push_back(m);
    rows.emplace_back(m.r1, m.r2);
  }
  rows_ = core::IntervalIndex(rows);
}

void MergeIndex::spansAt(std::int32_t row, std::vector<std::pair<std::int32_t, std::int32_t>>& spans) const {
  spans.clear();
  rows_.forEachMeeting(row, row, [&](std::size_t i) { spans.emplace_back(merges_[i].c1, merges_[i].c2); });
}

}  // namespace brivane::model
