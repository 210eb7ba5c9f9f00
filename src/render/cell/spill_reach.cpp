#include "render/cell/spill_reach.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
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

  // A cell holding something, with whether the columns beside it on the left and on the right hold
  // nothing: only then can its text run that way.
  void cell(std::int32_t r, std::int32_t col, bool leftFree, bool rightFree) {
    if (sheet_.hiddenRows.contains(r)) return;
    const double roomLeft = leftFree ? roomOf(r, col, -1) : 0.0;
    const double roomRight = rightFree ? roomOf(r, col, 1) : 0.0;
    if (!(roomLeft > 0) && !(roomRight > 0)) return;
    const std::optional<Ink> ink = inkOf(r, col, roomLeft, roomRight);
    if (!ink) return;
    layout::TextRun run{r, col, col, col};
    if (ink->align != 0 && roomLeft > 0) run.first = reachOf(r, col, -1, ink->left);
    if (ink->align != 2 && roomRight > 0) run.last = reachOf(r, col, 1, ink->right);
    if (run.first < run.last) runs_.push_back(run);
  }

  std::vector<layout::TextRun> take() { return std::move(runs_); }

 private:
  struct Ink {
    double left = 0;  // from the cell's left edge
    double right = 0;
    std::int32_t align = 0;  // 0 left, 1 centre, 2 right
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

  // Where the cell's text lies across, from the cell's left edge, when it is a text that may spill.
  std::optional<Ink> inkOf(std::int32_t r, std::int32_t col, double roomLeft, double roomRight) {
    model::Cell scratch;
    const model::Cell* cell = sheet_.peekCell(r, col, scratch);
    // Only a text value spills: the display of any other is not needed here.
    if (cell == nullptr || !std::holds_alternative<std::string>(cell->value)) return std::nullopt;
    const model::CellLook& look = sheet_.lookAt(r, col);
    CellText text = textAt_(*cell, look, r, col);
    const CellTextStyle style = cellTextStyle(look, text.align, nullptr);
    if (!canOverflow(text, style, false)) return std::nullopt;
    const auto w = static_cast<float>(width(col));
    CellTextRequest request = cellFontRequest(std::move(text), style, {0, 0, w, kRowHeight}, 1, 0);
    // The layout measures a left-aligned line only a little past the room it may take.
    request.overflowLeft = static_cast<float>(std::min(roomLeft, 1.0e7));
    request.overflowRight = static_cast<float>(std::min(roomRight, 1.0e7));
    const CellTextLayout layout = layoutVisibleCellText(
        fonts_, request, {-request.overflowLeft, 0, request.overflowLeft + w + request.overflowRight, kRowHeight});
    if (layout.lines.empty()) return std::nullopt;
    return Ink{layout.inkBounds.getX(), layout.inkBounds.getRight(), style.hAlign};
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
  // The cells beside a column that holds nothing, found in one walk; texts are made afterwards, since
  // making them may look at other cells.
  struct Candidate {
    std::int32_t row, col;
    bool left, right;
  };
  std::vector<Candidate> candidates;
  std::int32_t row = 0;
  std::int32_t previous = 0;  // the last column of the row holding something, 0 for none
  bool previousLeft = false;
  const auto close = [&](bool rightFree) {
    if (previous > 0 && (previousLeft || rightFree)) candidates.push_back({row, previous, previousLeft, rightFree});
  };
  sheet.peekEachCellIn(range, [&](std::int32_t r, std::int32_t c, const model::Cell& cell) {
    if (!holdsContent(&cell)) return;
    if (r != row) {
      close(previous < core::kMaxColumns);
      row = r;
      previous = 0;
    } else {
      close(c > previous + 1);
    }
    previousLeft = c > previous + 1;
    previous = c;
  });
  close(previous < core::kMaxColumns);
  Reach reach(sheet, fonts, textAt);
  for (const Candidate& c : candidates) reach.cell(c.row, c.col, c.left, c.right);
  return reach.take();
}

}  // namespace brivane::render
