#include "render/cell/spill_reach.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "layout/grid_geometry.h"
#include "model/sheet.h"
#include "render/cell/cell_spill.h"
#include "render/cell/cell_text_style.h"

namespace brivane::render {
namespace {

constexpr float kRowHeight = 20;  // any: a text's reach across does not depend on it

class Reach {
 public:
  Reach(const model::Sheet& sheet, layout::FontCache& fonts, const CellTextAt& textAt)
      : sheet_(sheet), fonts_(fonts), textAt_(textAt), neighbours_(sheet), columns_(layout::columnAxisOf(sheet)) {}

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

  double width(std::int32_t col) const { return columns_.sizeOf(col); }

  // The room a text in (r, col) may take going in `direction`: the free columns beside it within the
  // spill's limit. None for a hidden cell or one of a merge.
  double roomOf(std::int32_t r, std::int32_t col, std::int32_t direction) const {
    if (columns_.isHidden(col) || neighbours_.merged(r, col)) return 0;
    return overflowExtent(col, direction, 1, core::kMaxColumns, isFree(r), [this](std::int32_t n) { return width(n); });
  }

  std::function<bool(std::int32_t)> isFree(std::int32_t r) const {
    return [this, r](std::int32_t n) { return neighbours_.free(r, n); };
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
    walkFreeColumns(col, direction, 1, core::kMaxColumns, isFree(r), [&](std::int32_t n) {
      if (direction > 0 ? !(to > edge) : !(to < edge)) return false;
      reached = n;
      edge += direction * width(n);
      return true;
    });
    return reached;
  }

  const model::Sheet& sheet_;
  layout::FontCache& fonts_;
  const CellTextAt& textAt_;
  SpillNeighbours neighbours_;
  layout::AxisMetrics columns_;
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
