#include "render/print/print_reach.h"

#include <memory>
#include <utility>

#include "render/cell/spill_reach.h"
#include "render/print/page_cells.h"

namespace brivane::render {

layout::SpillReach printSpillReach(const model::Sheet& sheet, layout::FontCache& fonts,
                                   layout::CellDisplayFunction display) {
  return [&sheet, &fonts, display = std::move(display)](const core::Range& range) {
    layout::PrintCellContext context(sheet, display);
    const CellTextAt textAt = [&](const model::Cell&, const model::CellLook&, std::int32_t row, std::int32_t col) {
      return printedText(context.makePrintCell(row, col, 0, 1, 1), sheet);
    };
    return spillRuns(sheet, range, fonts, textAt);
  };
}

}  // namespace brivane::render
