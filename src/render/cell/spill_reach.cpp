#include "render/cell/spill_reach.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "model/sheet.h"
#include "render/cell/cell_spill.h"
#include "render/cell/cell_text_style.h"

namespace brivane::render {
namespace {

constexpr double kFallbackWidth = 64;
constexpr float kRowHeight = 20;  // any: a text's reach across does not depend on it

// Which cells the sheet's merges hold, looked up by row without testing every merge.
class MergeIndex {
 public:
  explicit MergeIndex(const model::Sheet& sheet) {
    for (const core::Range& merge : sheet.mergedRanges()) {
      const core::Range m = core::normalizeRange(merge);
      merges_.push_back(m);
      tallest_ = std::max(tallest_, m.r2 - m.r1 + 1);
    }
    std::ranges::sort(merges_, {}, &core::Range::r1);
  }

  bool holds(std::int32_t row, std::int32_t col) const {
    if (merges_.empty()) return false;
    const std::int32_t lowest = row - std::min(tallest_, row) + 1;
    auto it = std::ranges::lower_bound(merges_, lowest, {}, &core::Range::r1);
    for (; it != merges_.end() && it->r1 <= row; ++it) {
      if (it->contains(row, col)) return true;
    }
    return false;
  }

 private:
  std::vector<core::Range> merges_;  // by first row
  std::int32_t tallest_ = 1;
};

class Reach {
 public:
  Reach(const model::Sheet& sheet, layout::FontCache& fonts, const CellTextAt& textAt)
      : sheet_(sheet), fonts_(fonts), textAt_(textAt), merges_(sheet) {}

  // A row by its first and last columns holding something.
  void row(std::int32_t r, std::int32_t firstCol, std::int32_t lastCol) {
    if (sheet_.hiddenRows.contains(r)) return;
    layout::TextRun run{r, firstCol, firstCol, firstCol};
    if (const double room = roomOf(r, firstCol, -1); room > 0) {
      if (const auto ink = inkOf(r, firstCol, 0, room)) run.first = reachOf(r, firstCol, -1, ink->left);
    }
    if (lastCol != firstCol) {
      if (run.first < firstCol) runs_.push_back(run);
      run = {r, lastCol, lastCol, lastCol};
    }
    if (const double room = roomOf(r, lastCol, 1); room > 0) {
      if (const auto ink = inkOf(r, lastCol, 2, room)) run.last = reachOf(r, lastCol, 1, ink->right);
    }
    if (run.first < run.last) runs_.push_back(run);
  }

  std::vector<layout::TextRun> take() { return std::move(runs_); }

 private:
  struct Ink {
    double left = 0;  // from the cell's left edge
    double right = 0;
  };

  double width(std::int32_t col) const {
    if (sheet_.hiddenCols.contains(col)) return 0;
    const double w = sheet_.columnWidth(col);
    return std::isnan(w) || w == 0.0 ? kFallbackWidth : w;
  }

  bool free(std::int32_t r, std::int32_t col) const {
    model::Cell scratch;
    return !holdsContent(sheet_.peekCell(r, col, scratch)) && !merges_.holds(r, col);
  }

  // The room a text in (r, col) may take going in `direction`: the free columns beside it within the
  // spill's limit. None for a hidden cell or one of a merge.
  double roomOf(std::int32_t r, std::int32_t col, std::int32_t direction) const {
    if (sheet_.hiddenCols.contains(col) || merges_.holds(r, col)) return 0;
    double room = 0;
    for (std::int32_t n = col + direction, added = 0;
         n >= 1 && n <= core::kMaxColumns && added < kMaxSpillColumns && free(r, n); n += direction, ++added) {
      room += width(n);
    }
    return room;
  }

  // Where the cell's text lies across, from the cell's left edge, when it is a text that spills the way
  // asked (`away` is the alignment that spills no further that way: 2 right, 0 left).
  std::optional<Ink> inkOf(std::int32_t r, std::int32_t col, std::int32_t away, double room) {
    model::Cell scratch;
    const model::Cell* cell = sheet_.peekCell(r, col, scratch);
    if (cell == nullptr) return std::nullopt;
    const model::CellLook& look = sheet_.lookAt(r, col);
    CellText text = textAt_(*cell, look, r, col);
    const CellTextStyle style = cellTextStyle(look, text.align, nullptr);
    if (!canOverflow(text, style, false) || style.hAlign == away) return std::nullopt;
    const auto w = static_cast<float>(width(col));
    CellTextRequest request = cellFontRequest(std::move(text), style, {0, 0, w, kRowHeight}, 1, 0);
    // The layout measures a left-aligned line only a little past the room it may take.
    const auto spill = static_cast<float>(std::min(room, 1.0e7));
    request.overflowLeft = spill;
    request.overflowRight = spill;
    const CellTextLayout layout = layoutVisibleCellText(fonts_, request, {-spill, 0, w + 2 * spill, kRowHeight});
    if (layout.lines.empty()) return std::nullopt;
    return Ink{layout.inkBounds.getX(), layout.inkBounds.getRight()};
  }

  // The farthest column a text reaching `to` (from the cell's left edge) takes, walking free columns.
  std::int32_t reachOf(std::int32_t r, std::int32_t col, std::int32_t direction, double to) const {
    std::int32_t reached = col;
    double edge = direction > 0 ? width(col) : 0.0;
    for (std::int32_t n = col + direction, added = 0;
         n >= 1 && n <= core::kMaxColumns && added < kMaxSpillColumns && free(r, n); n += direction, ++added) {
      if (direction > 0 ? !(to > edge) : !(to < edge)) break;
      reached = n;
      edge += direction * width(n);
    }
    return reached;
  }

  const model::Sheet& sheet_;
  layout::FontCache& fonts_;
  const CellTextAt& textAt_;
  MergeIndex merges_;
  std::vector<layout::TextRun> runs_;
};

}  // namespace

std::vector<layout::TextRun> spillRuns(const model::Sheet& sheet, const core::Range& range, layout::FontCache& fonts,
                                   const CellTextAt& textAt) {
  struct RowSpan {
    std::int32_t row, first, last;
  };
  std::vector<RowSpan> rows;
  sheet.peekEachCellIn(range, [&](std::int32_t r, std::int32_t c, const model::Cell& cell) {
    if (!holdsContent(&cell)) return;
    if (rows.empty() || rows.back().row != r) {
      rows.push_back({r, c, c});
    } else {
      rows.back().last = c;
    }
  });
  Reach reach(sheet, fonts, textAt);
  for (const RowSpan& span : rows) reach.row(span.row, span.first, span.last);
  return reach.take();
}

}  // namespace brivane::render
