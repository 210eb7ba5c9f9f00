#include "render/print/print_reach.h"

#include <memory>
#include <utility>

#include "edit/cf_cache.h"
#include "formula/engine.h"
#include "render/cell/cell_pass.h"
#include "render/cell/cell_text_layout.h"
#include "render/cell/cell_text_style.h"
#include "render/cell/spill_reach.h"
#include "render/print/page_cells.h"
#include "render/print/text_ink.h"

namespace brivane::render {

layout::SpillReach printSpillReach(const model::Sheet& sheet, layout::FontCache& fonts, const formula::Engine* engine) {
  return [&sheet, &fonts, engine](const core::Range& range) {
    layout::PrintCellContext context(sheet, layout::engineCellDisplay(engine));
    const CellTextAt textAt = [&](const model::Cell&, const model::CellLook&, std::int32_t row, std::int32_t col) {
      return printedText(context.makePrintCell(row, col, 0, 1, 1), sheet);
    };
    if (engine == nullptr) return spillRuns(sheet, range, fonts, textAt);
    // The renderer's clock and workbook, so that a rule gives the text the look it prints with.
    const std::function<core::LocalTime()> clock = engine->clock();
    std::unique_ptr<edit::CfCache> cache = edit::CfCache::create();
    return spillRuns(sheet, range, fonts, textAt, conditionalFormatsOf(sheet, &engine->workbook(), clock, cache));
  };
}

namespace {

// One merged cell placed as its page places it: the cell pass lays its text out on it as on the page.
class PlacedMerge final : public CellGrid {
 public:
  PlacedMerge(PlacedCell placed, CellText text) : text_(std::move(text)) {
    cells.push_back(placed);
    shownLeft = placed.clip.getX();
    shownRight = placed.clip.getRight();
  }

  CellText textOf(std::size_t) override { return text_; }
  // A merged cell's text never spills nor is centred across its neighbours.
  SpillColumns spillColumns(std::size_t) const override { return {cells[0].col, cells[0].col, cells[0].col}; }
  bool spillFree(std::size_t, std::int32_t) const override { return false; }
  double spillWidth(std::int32_t) const override { return 0; }
  bool centreContinues(std::size_t, std::int32_t) const override { return false; }

 private:
  CellText text_;
};

// Takes the ink of the text the pass hands over, as the print canvas would draw it, and draws nothing.
class InkCanvas final : public CellCanvas {
 public:
  explicit InkCanvas(layout::FontCache& fonts) : fonts_(fonts) {}

  bool drawsDecorations() const override { return false; }
  std::uint32_t defaultTextColour() const override { return 0xFF000000; }
  void beginGround(juce::Rectangle<float>) override {}
  void endGround() override {}
  void fillRect(juce::Rectangle<float>, std::uint32_t) override {}
  void hideInnerGridLines(juce::Rectangle<float>) override {}
  void drawCellGridLines(juce::Rectangle<float>) override {}
  void drawDecoration(juce::Rectangle<float>, const CfDecoration&) override {}
  void drawBorder(const BorderSegment&, std::size_t) override {}
  void endBorders() override {}
  void drawText(CellTextRequest request, juce::Rectangle<float> visible) override {
    std::vector<layout::InkQuad> more = writtenInk(printedTextLayout(fonts_, request, visible));
    ink.insert(ink.end(), more.begin(), more.end());
  }

  std::vector<layout::InkQuad> ink;

 private:
  layout::FontCache& fonts_;
};

}  // namespace

layout::MergedTextInk printMergedInk(const model::Sheet& sheet, layout::FontCache& fonts, const formula::Engine* engine) {
  // What the rules give a text, kept with the function: the model holds it while it is built.
  struct Looks {
    std::function<core::LocalTime()> clock;
    std::unique_ptr<edit::CfCache> cache;
    ConditionalFormatsAt conditionalAt = noConditionalFormats();
  };
  auto looks = std::make_shared<Looks>();
  if (engine != nullptr) {
    looks->clock = engine->clock();
    looks->conditionalAt = conditionalFormatsOf(sheet, &engine->workbook(), looks->clock, looks->cache);
  }
  return [&sheet, &fonts, looks](const layout::PrintCell& cell,
                                 const layout::PageItem& item) -> std::vector<layout::InkQuad> {
    // Placed, looked and laid out as the page's cells are (PageCells, the cell pass, the print canvas).
    PlacedCell placed = placedItem(item);
    const std::optional<edit::CfResult> cf = looks->conditionalAt(cell.row, cell.col);
    if (cf) placed.cf = &*cf;
    PlacedMerge grid(placed, printedText(cell, sheet));
    InkCanvas canvas(fonts);
    paintCellText(grid, 0, canvas);
    return std::move(canvas.ink);
  };
}

}  // namespace brivane::render
