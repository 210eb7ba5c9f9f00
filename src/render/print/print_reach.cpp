#include "render/print/print_reach.h"

#include <memory>
#include <utility>

#include "edit/cf_cache.h"
#include "formula/engine.h"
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
  return [&sheet, &fonts, looks](const layout::PrintCell& cell, double width,
                                 double height) -> std::vector<layout::InkQuad> {
    CellText text = printedText(cell, sheet);
    if (text.text.empty() || !(width > 0) || !(height > 0)) return {};
    const std::optional<edit::CfResult> cf = looks->conditionalAt(cell.row, cell.col);
    const CellTextStyle style = cellTextStyle(cell.look->look, text.align, cf ? &*cf : nullptr);
    const juce::Rectangle<float> box{0, 0, static_cast<float>(width), static_cast<float>(height)};
    const CellTextRequest request = cellFontRequest(std::move(text), style, box, 1, 0);
    // Laid out as a page lays it out, the letters near the box kept; only what lies in the box shows.
    const CellTextLayout layout = layoutVisibleCellText(fonts, request, box);
    std::vector<layout::InkQuad> ink = layoutInk(layout);
    const layout::InkRect shown = inkRectOf(layout.clip.getIntersection(box));
    std::erase_if(ink, [&](const layout::InkQuad& quad) { return !layout::inkMeets(quad, shown); });
    return ink;
  };
}

}  // namespace brivane::render
