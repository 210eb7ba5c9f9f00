// Where the texts of a range's cells run over their free neighbours, by the rule the cell pass spills
// them with and measured as it lays them out (at zoom 1): the default area printed or drawn grows over
// those columns, so that a note in the last used column is not cut, and print counts the pages they reach.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "layout/default_area.h"
#include "layout/font_cache.h"
#include "model/a1.h"
#include "model/cell.h"
#include "model/cell_look.h"
#include "render/cell/cell_grid.h"
#include "render/cell/cell_text_layout.h"

namespace brivane::model {
class Sheet;
}

namespace brivane::render {

// The shown text of a stored cell that holds something, with its look, row and column.
using CellTextAt = std::function<CellText(const model::Cell&, const model::CellLook&, std::int32_t, std::int32_t)>;

// The runs of the texts that take more than their own cell and meet the range's columns, by row: of its
// cells, and of cells beside it whose texts run into it. Each text is in the look its conditional formats
// give it (none when `conditionalAt` is empty). Only a cell beside one that holds nothing is measured, so
// a full table costs the ends of its rows.
std::vector<layout::TextRun> spillRuns(const model::Sheet& sheet, const core::Range& range, layout::FontCache& fonts,
                                       const CellTextAt& textAt, const ConditionalFormatsAt& conditionalAt = {});

}  // namespace brivane::render
