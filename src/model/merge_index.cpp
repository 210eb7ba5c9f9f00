/*
 * Turns merged ranges into boxes with ordered corners, kept in the order given, so that positions
 * found in the cover index are positions in the input.
 */
#include "model/merge_index.h"

#include "model/sheet.h"

namespace brivane::model {

MergeIndex::MergeIndex(const Sheet& sheet) : MergeIndex(sheet.mergedRanges()) {}

MergeIndex::MergeIndex(const std::vector<core::Range>& merges) {
  std::vector<core::CoverIndex::Box> boxes;
  boxes.reserve(merges.size());
  for (const core::Range& merge : merges) {
    const core::Range m = core::normalizeRange(merge);
    boxes.push_back({m.r1, m.c1, m.r2, m.c2});
  }
  cells_ = core::CoverIndex(boxes);
}

}  // namespace brivane::model
