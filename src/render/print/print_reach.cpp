#include "render/print/print_reach.h"

#include <memory>
#include <utility>

#include "edit/cf_cache.h"
#include "formula/engine.h"
#include "render/cell/cell_text_style.h"
#include "render/cell/spill_reach.h"
#include "render/print/page_cells.h"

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

}  // namespace brivane::render
