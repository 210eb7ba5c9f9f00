// Printed cells: each page's cells go through the cell pass every output shares, on the page's grid and a
// canvas over the renderer's surface. The canvas draws grid lines cell by cell, each inset in its own
// cell, borders inside the cell whose side won, in runs along its edges, and texts turned and stacked as
// on screen; data bars, icons and the outlines of conditional formats it does not draw.
#include <algorithm>
#include <optional>

#include "formula/engine.h"
#include "model/date_serial.h"
#include "render/cell/cell_pass.h"
#include "render/cell/cell_text_layout.h"
#include "render/cell/cell_text_style.h"
#include "render/print/page_cells.h"
#include "render/print/print_renderer.h"
#include "render/print/text_ink.h"

namespace brivane::render {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kGridLine = 0xFFBFBFBF;
constexpr float kGridThickness = 2.0f / 3;
constexpr float kGridInset = 1.0f / 3;

// A stretch [first, end) of grid positions along a side, drawn in one look.
struct PrintedRun {
  std::size_t first;
  std::size_t end;
  BorderSide side;
};

// One side of one cell as it is printed: the runs of grid cells along it where this cell's side won. A
// merged range's side may change along its length, as the cells it covers hold it.
struct PrintedSide {
  std::vector<PrintedRun> runs;

  void add(const BorderSide& won, std::size_t at) {
    if (!runs.empty() && runs.back().end == at && runs.back().side == won) {
      ++runs.back().end;
    } else {
      runs.push_back({at, at + 1, won});
    }
  }
};

struct PrintedSides {
  PrintedSide top, bottom, left, right;
  bool any() const { return !top.runs.empty() || !bottom.runs.empty() || !left.runs.empty() || !right.runs.empty(); }
};

class SurfaceCellCanvas final : public CellCanvas {
 public:
  SurfaceCellCanvas(PrintRenderer& renderer, PrintRenderer::Surface& surface, const CellGrid& grid, bool gridlines)
      : renderer_(renderer), surface_(surface), grid_(grid), gridlines_(gridlines) {}

  bool drawsDecorations() const override { return false; }
  std::uint32_t defaultTextColour() const override { return kBlack; }

  void beginGround(juce::Rectangle<float> clip) override {
    surface_.saveState();
    surface_.clipToRect(clip);
  }
  void endGround() override { surface_.restoreState(); }
  void fillRect(juce::Rectangle<float> r, std::uint32_t colour) override { surface_.fillRect(r, juce::Colour(colour)); }
  // Grid lines are drawn cell by cell: none lie inside a merged range.
  void hideInnerGridLines(juce::Rectangle<float>) override {}
  void drawCellGridLines(juce::Rectangle<float> r) override {
    if (!gridlines_) return;
    const juce::Colour grey(kGridLine);
    surface_.drawLine(r.getX(), r.getY() + kGridInset, r.getRight(), r.getY() + kGridInset, kGridThickness, grey, {});
    surface_.drawLine(r.getX(), r.getBottom() - kGridInset, r.getRight(), r.getBottom() - kGridInset, kGridThickness,
                      grey, {});
    surface_.drawLine(r.getX() + kGridInset, r.getY(), r.getX() + kGridInset, r.getBottom(), kGridThickness, grey, {});
    surface_.drawLine(r.getRight() - kGridInset, r.getY(), r.getRight() - kGridInset, r.getBottom(), kGridThickness,
                      grey, {});
  }
  void drawDecoration(juce::Rectangle<float>, const CfDecoration&) override {}

  // Gathered by owner, and drawn once all are known: each owner's sides in runs within its own clip.
  void drawBorder(const BorderSegment& s, std::size_t owner) override {
    if (sides_.empty()) sides_.resize(grid_.cells.size());
    PrintedSides& sides = sides_[owner];
    PrintedSide& side = s.horizontal ? (s.fromEarlier ? sides.bottom : sides.top)
                                     : (s.fromEarlier ? sides.right : sides.left);
    side.add(s.side, s.cell);
  }
  void endBorders() override;

  void drawText(CellTextRequest request, juce::Rectangle<float> visible) override {
    surface_.drawTextLayout(printedTextLayout(renderer_.fonts, request, visible));
  }

 private:
  PrintRenderer& renderer_;
  PrintRenderer::Surface& surface_;
  const CellGrid& grid_;
  bool gridlines_;
  std::vector<PrintedSides> sides_;  // by placed cell, once a border is drawn
};

void SurfaceCellCanvas::endBorders() {
  for (std::size_t k = 0; k < sides_.size(); ++k) {
    const PrintedSides& sides = sides_[k];
    if (!sides.any()) continue;
    const PlacedCell& cell = grid_.cells[k];
    surface_.saveState();
    surface_.clipToRect(cell.clip);
    // A stretch along a side lies inside the cell against its edge; one that reaches a corner of the cell
    // ends where the cell's own box does.
    const juce::Rectangle<float> r = cell.box;
    const std::size_t columnEnd = std::size_t{cell.gridColumn} + cell.columnCount;
    const std::size_t rowEnd = std::size_t{cell.gridRow} + cell.rowCount;
    const auto x = [&](std::size_t at) { return static_cast<float>(grid_.columnLines[at]); };
    const auto y = [&](std::size_t at) { return static_cast<float>(grid_.rowLines[at]); };
    const auto xAt = [&](std::size_t at) {
      return at == cell.gridColumn ? r.getX()
             : at == columnEnd     ? r.getRight()
                                   : r.getX() + (x(at) - x(cell.gridColumn));
    };
    const auto yAt = [&](std::size_t at) {
      return at == cell.gridRow ? r.getY() : at == rowEnd ? r.getBottom() : r.getY() + (y(at) - y(cell.gridRow));
    };
    for (const auto& [first, end, side] : sides.top.runs) {
      renderer_.drawBorderSide(surface_, side, xAt(first), r.getY(), xAt(end), r.getY(), 0, 1);
    }
    for (const auto& [first, end, side] : sides.bottom.runs) {
      renderer_.drawBorderSide(surface_, side, xAt(first), r.getBottom(), xAt(end), r.getBottom(), 0, -1);
    }
    for (const auto& [first, end, side] : sides.left.runs) {
      renderer_.drawBorderSide(surface_, side, r.getX(), yAt(first), r.getX(), yAt(end), 1, 0);
    }
    for (const auto& [first, end, side] : sides.right.runs) {
      renderer_.drawBorderSide(surface_, side, r.getRight(), yAt(first), r.getRight(), yAt(end), -1, 0);
    }
    surface_.restoreState();
  }
}

}  // namespace

void PrintRenderer::paintCells(Surface& surface, const layout::PrintPage& page) {
  const layout::PageContent content = model.pageContent(page);
  // The run's clock, as the formulas read it, so that date rules agree with TODAY() in the cells.
  const std::function<core::LocalTime()> clock = engine != nullptr ? engine->clock() : model::systemClock();
  const ConditionalFormatsAt conditionalAt = options.conditionalFormats && workbook != nullptr
                                                 ? conditionalFormatsOf(sheet, workbook, clock, cfCache)
                                                 : noConditionalFormats();
  PageCells cells(model, page, content, sheet, conditionalAt);
  SurfaceCellCanvas canvas(*this, surface, cells, model.setup.gridlines);
  paintCellPass(cells, canvas);
}

void PrintRenderer::drawBorderSide(Surface& surface, const BorderSide& side, float x1, float y1, float x2, float y2,
                                   float nx, float ny) {
  const juce::Colour colour(side.colour);
  if (side.style == kDoubleBorder) {
    for (const float offset : {0.5f, 2.5f}) {
      surface.drawLine(x1 + offset * nx, y1 + offset * ny, x2 + offset * nx, y2 + offset * ny, 1, colour, {});
    }
    return;
  }
  const auto w = static_cast<float>(std::max<std::int32_t>(1, borderWidth(side.style)));
  std::vector<float> dashes;
  for (const std::int32_t length : dashPattern(side.style)) dashes.push_back(static_cast<float>(length) * w);
  const float offset = w / 2;
  surface.drawLine(x1 + offset * nx, y1 + offset * ny, x2 + offset * nx, y2 + offset * ny, w, colour, dashes);
}

}  // namespace brivane::render
