/*
 * Grows a cell range right and down until no merge anchored in it sticks out; both the used range
 * and a range widened by text runs go through that step.
 */
#include "layout/default_area.h"

#include <algorithm>

#include "model/sheet.h"

namespace brivane::layout {

core::Range coverMerges(core::Range area, const std::vector<core::Range>& merges) {
  std::vector<core::Range> outside;
  outside.reserve(merges.size());
  for (const core::Range& merge : merges) outside.push_back(core::normalizeRange(merge));
  // A merge taken in may bring the anchors of others into the area: go round until none does, each
  // merge taken in once.
  for (bool grown = true; grown;) {
    grown = false;
    std::erase_if(outside, [&](const core::Range& m) {
      // Only a merge's top-left cell decides, so r1 and c1 never move here. With A1:B2 and merges
      // listed as C3:D4, B2:C3, the first pass reaches C3 and the second takes in C3:D4, giving
      // A1:D4.
      if (!area.contains(m.r1, m.c1)) return false;
      if (m.r2 > area.r2 || m.c2 > area.c2) grown = true;
      area.r2 = std::max(area.r2, m.r2);
      area.c2 = std::max(area.c2, m.c2);
      return true;
    });
  }
  return area;
}

std::optional<core::Range> usedAreaWithMerges(const model::Sheet& sheet) {
  const std::optional<core::Range> used = sheet.usedRange();
  if (!used) return std::nullopt;
  return coverMerges(core::normalizeRange(*used), sheet.mergedRanges());
}

core::Range areaOverSpills(const model::Sheet& sheet, core::Range area, const std::vector<TextRun>& runs) {
  if (runs.empty()) return area;
  for (const TextRun& run : runs) {
    area.c1 = std::min(area.c1, run.first);
    area.c2 = std::max(area.c2, run.last);
  }
  return coverMerges(area, sheet.mergedRanges());
}

}  // namespace brivane::layout
