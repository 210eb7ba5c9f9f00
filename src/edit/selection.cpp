/*
 * Turns cell and range choices into a selection that respects merged ranges. Both selecting
 * methods grow their rectangle over the merges, move the active cell to a merge's origin and then
 * report the change. A plain selection also resets the anchor, while an extension pivots on it. A
 * saved state is restored by replaying it through these same methods, so it obeys the same rules
 * but can report several changes.
 */
#include "edit/selection.h"

#include <algorithm>

#include "model/sheet.h"

namespace brivane::edit {
namespace {

constexpr int kMaxMergePasses = 64;

// Bounds are inclusive, so A1:B2 and B2:C3 overlap in one cell.
bool overlaps(const core::Range& a, const core::Range& b) {
  const core::Range x = a.normalized();
  const core::Range y = b.normalized();
  return x.r1 <= y.r2 && y.r1 <= x.r2 && x.c1 <= y.c2 && y.c1 <= x.c2;
}

}  // namespace

Selection::Selection(model::Sheet* target) : sheet(target) {}

core::Range Selection::expandToMerges(core::Range r) const {
  r = r.normalized();
  if (sheet == nullptr || sheet->merged.empty()) return r;
  const std::vector<core::Range> merges = sheet->mergedRanges();
  // One pass is not enough, since growth can reach a merge already passed over. With merges C1:C2
  // and B2:B3 in that order, B3:C3 grows to B2:C3 first and to B1:C3 in the next pass.
  for (int pass = 0; pass < kMaxMergePasses; ++pass) {
    bool grew = false;
    for (const core::Range& m : merges) {
      if (!overlaps(m, r)) continue;
      const core::Range joined = core::unionRange(r, m);
      if (joined != r) {
        r = joined;
        grew = true;
      }
    }
    if (!grew) break;
  }
  return r;
}

model::CellKey Selection::mergeOrigin(model::CellKey cell) const {
  if (sheet == nullptr || sheet->merged.empty()) return cell;
  if (const auto merge = sheet->mergedRangeAt(cell.row, cell.col)) return {merge->r1, merge->c1};
  return cell;
}

void Selection::changed() const {
  if (onChange) onChange();
}

void Selection::selectRange(core::Range r, bool add) {
  const core::Range e = expandToMerges(r);
  if (add) {
    ranges.push_back(e);
  } else {
    ranges.assign(1, e);
  }
  active = anchor = mergeOrigin({e.r1, e.c1});
  changed();
}

void Selection::selectCell(std::int32_t row, std::int32_t col, bool extend, bool add) {
  row = std::clamp(row, 1, core::kMaxRows);
  col = std::clamp(col, 1, core::kMaxColumns);
  if (extend) {
    const core::Range span = expandToMerges(core::Range{anchor.row, anchor.col, row, col});
    // Relies on ranges never being empty. The anchor stays put: from B2, extending to D4 and then
    // to A1 leaves A1:B2. The add flag has no effect here.
    ranges.back() = span;
    active = mergeOrigin(anchor);
  } else {
    const model::CellKey p = mergeOrigin({row, col});
    active = anchor = p;
    core::Range rect{p.row, p.col, p.row, p.col};
    if (sheet != nullptr && !sheet->merged.empty()) {
      if (const auto merge = sheet->mergedRangeAt(p.row, p.col)) rect = *merge;
    }
    if (add) {
      ranges.push_back(rect);
    } else {
      ranges.assign(1, rect);
    }
  }
  changed();
}

void Selection::applyRanges(const SelectionState& state) {
  if (state.ranges.empty()) return;
  // A state saved for another sheet is ignored.
  if (!state.sheetId.empty() && sheet != nullptr && sheet->id != state.sheetId) return;
  const bool several = state.ranges.size() > 1;
  for (std::size_t i = 0; i + 1 < state.ranges.size(); ++i) selectRange(state.ranges[i], i > 0);

  const core::Range last = state.ranges.back();
  const model::CellKey a = state.anchor;
  const bool rowOnEdge = a.row == last.r1 || a.row == last.r2;
  const bool colOnEdge = a.col == last.c1 || a.col == last.c2;
  if (!rowOnEdge || !colOnEdge) {
    selectRange(last, several);
    return;
  }
  // Rebuilds the last range from its anchor corner, since selectRange alone would put the anchor
  // at the top left. For B2:D5 with anchor D2, this selects D2 and extends to B5.
  selectRange(core::Range{a.row, a.col, a.row, a.col}, several);
  const std::int32_t oppositeRow = a.row == last.r1 ? last.r2 : last.r1;
  const std::int32_t oppositeCol = a.col == last.c1 ? last.c2 : last.c1;
  if (oppositeRow != a.row || oppositeCol != a.col) selectCell(oppositeRow, oppositeCol, true, false);
}

std::string selectionRangesText(const Selection& selection) {
  std::string text;
  for (const core::Range& range : selection.ranges) {
    if (!text.empty()) text += ',';
    text += core::rangeText(range);
  }
  return text;
}

}  // namespace brivane::edit
