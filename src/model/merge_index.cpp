#include "model/merge_index.h"

#include <algorithm>

#include "model/sheet.h"

namespace brivane::model {

MergeIndex::MergeIndex(const Sheet& sheet) : MergeIndex(sheet.mergedRanges()) {}

MergeIndex::MergeIndex(const std::vector<core::Range>& merges) {
  merges_.reserve(merges.size());
  for (const core::Range& merge : merges) {
    const core::Range m = core::normalizeRange(merge);
    merges_.push_back(m);
    tallest_ = std::max(tallest_, m.r2 - m.r1 + 1);
  }
  std::ranges::stable_sort(merges_, {}, &core::Range::r1);
}

void MergeIndex::spansAt(std::int32_t row, std::vector<std::pair<std::int32_t, std::int32_t>>& spans) const {
  spans.clear();
  // A merge holding the row starts no more than the tallest merge's height above it.
  const std::int32_t lowest = row - std::min(tallest_, row) + 1;
  for (auto it = std::ranges::lower_bound(merges_, lowest, {}, &core::Range::r1); it != merges_.end() && it->r1 <= row;
       ++it) {
    if (it->r2 >= row) spans.emplace_back(it->c1, it->c2);
  }
}

}  // namespace brivane::model
