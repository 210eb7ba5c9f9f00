// What the screen and print painters both take from a cell for its text: the shown value as a CellText,
// and the text style of its look with the overrides of its conditional formats, combined by one rule.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/local_time.h"
#include "formula/display.h"
#include "model/cell_look.h"
#include "render/cell/cell_grid.h"
#include "render/cell/cell_text_layout.h"

namespace brivane::edit {
struct CfResult;
class CfCache;
}  // namespace brivane::edit
namespace brivane::model {
class Sheet;
class Workbook;
}  // namespace brivane::model

namespace brivane::render {

// The shown value's text, number-format colour (opaque), alignment and flags.
CellText cellTextOf(formula::ShownValue shown);

// The look's font and alignment; a conditional format's font colour (none when its text is no colour)
// and bold, italic and underline flags replace the look's. Black text is left to the painter's default
// colour. A horizontal alignment of General takes `valueAlign` (0 left, 1 centre, 2 right); one centred
// across a selection is centred (over its run, centre_across.h); the other names the painters do not lay
// out (fill, justify, distributed) are left-aligned.
CellTextStyle cellTextStyle(const model::CellLook& look, std::int32_t valueAlign, const edit::CfResult* cf);

// What the sheet's conditional formats give each cell, as every output looks it up: evaluated only where
// a rule's range holds the cell, formula rules against the workbook (none: they give nothing) at the
// clock's time. The sheet, the workbook, the clock and the cache must outlive the function.
ConditionalFormatsAt conditionalFormatsOf(const model::Sheet& sheet, const model::Workbook* workbook,
                                          const std::function<core::LocalTime()>& clock,
                                          std::unique_ptr<edit::CfCache>& cache);
// For an output that leaves conditional formats out.
ConditionalFormatsAt noConditionalFormats();

}  // namespace brivane::render
