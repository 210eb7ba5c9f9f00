#include "render/cell/spill_reach.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "layout/grid_geometry.h"
#include "edit/cf_visual.h"
#include "model/sheet.h"
#include "render/cell/cell_spill.h"
#include "render/cell/cell_text_style.h"
#include "render/cell/centre_across.h"

namespace brivane::render {
namespace {

// Whether any line of the layout puts ink within the box's height: a text whose lines lie far above or
// below its row (a font size of 1e38 points, whose line height places the baseline off the row) or at no
// place at all (one of 1e308, past what a float holds) draws nothing, and so runs nowhere.
bool drawsWithin(const CellTextLayout& layout, float height) {
  const float ascent = layout.font.getAscent();
  const float descent = layout.font.getDescent();
  for (const TextLine& line : layout.lines) {
    const float top = line.baseline - ascent;
    const float bottom = line.baseline + descent;
    if (bottom > 0 && top < height && std::isfinite(line.x) && std::isfinite(line.width)) return true;
  }
  return false;
}

class Reach {
 public:
  Reach(const model::Sheet& sheet, layout::FontCache& fonts, const CellTextAt& textAt,
        const ConditionalFormatsAt& conditionalAt)
      : sheet_(sheet),
        fonts_(fonts),
        textAt_(textAt),
        conditionalAt_(conditionalAt),
        neighbours_(sheet),
        columns_(layout::columnAxisOf(sheet)),
        rows_(layout::rowAxisOf(sheet)) {}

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

  // Where the cell's text lies across, from the cell's left edge, when it is a text that may spill or
  // one centred across a run of cells.
  std::optional<Ink> inkOf(std::int32_t r, std::int32_t col, double roomLeft, double roomRight) {
    model::Cell scratch;
    const model::Cell* cell = sheet_.peekCell(r, col, scratch);
    if (cell == nullptr) return std::nullopt;
    const model::CellLook& look = sheet_.lookAt(r, col);
    const bool across = centresAcross(look);
    // Only a text value spills: the display of any other is not needed here.
    if (!across && !std::holds_alternative<std::string>(cell->value)) return std::nullopt;
    CellText text = textAt_(*cell, look, r, col);
    const std::optional<edit::CfResult> cf = conditionalAt_ ? conditionalAt_(r, col) : std::nullopt;
    const CellTextStyle style = cellTextStyle(look, text.align, cf ? &*cf : nullptr);
    const bool spills = canOverflow(text, style, false);
    // The run's columns are free ones, at the start of the room on the right.
    double run = 0;
    if (across) {
      const auto continues = [&](std::int32_t n) { return continuesCentre(sheet_, neighbours_, r, n); };
      run = std::min(centredRun(col, continues, [this](std::int32_t n) { return width(n); }).width, roomRight);
    }
    if (!spills && !(run > 0)) return std::nullopt;
    const auto w = static_cast<float>(width(col) + run);
    const auto h = static_cast<float>(rows_.sizeOf(r));
    CellTextRequest request = cellFontRequest(std::move(text), style, {0, 0, w, h}, 1, 0);
    // The layout measures a left-aligned line only a little past the room it may take.
    request.overflowLeft = spills ? static_cast<float>(std::min(roomLeft, 1.0e7)) : 0.0f;
    request.overflowRight = spills ? static_cast<float>(std::min(roomRight - run, 1.0e7)) : 0.0f;
    const CellTextLayout layout = layoutVisibleCellText(
        fonts_, request, {-request.overflowLeft, 0, request.overflowLeft + w + request.overflowRight, h});
    if (!drawsWithin(layout, h)) return std::nullopt;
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
  const ConditionalFormatsAt& conditionalAt_;
  SpillNeighbours neighbours_;
  layout::AxisMetrics columns_;
  layout::AxisMetrics rows_;
  std::vector<layout::TextRun> runs_;
};

}  // namespace

std::vector<layout::TextRun> spillRuns(const model::Sheet& sheet, const core::Range& range, layout::FontCache& fonts,
                                       const CellTextAt& textAt, const ConditionalFormatsAt& conditionalAt) {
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
  // Cells beside the range whose texts run into it count too: those as far as a text may spill.
  const core::Range around{range.r1, std::max(1, range.c1 - kMaxSpillColumns), range.r2,
                           std::min(core::kMaxColumns, range.c2 + kMaxSpillColumns)};
  sheet.peekEachCellIn(around, [&](std::int32_t r, std::int32_t c, const model::Cell& cell) {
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
  Reach reach(sheet, fonts, textAt, conditionalAt);
  for (const Candidate& c : candidates) reach.cell(c.row, c.col, c.left, c.right);
  std::vector<layout::TextRun> runs = reach.take();
  std::erase_if(runs, [&](const layout::TextRun& run) { return run.last < range.c1 || run.first > range.c2; });
  return runs;
}

}  // namespace brivane::render
