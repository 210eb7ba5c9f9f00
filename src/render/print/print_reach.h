// What the print model's default area is widened by: the columns that the texts of its cells run into,
// with each text as its printed cell shows it.
#pragma once

#include "layout/font_cache.h"
#include "layout/print_model.h"

namespace brivane::render {

// The sheet and the fonts must outlive the reach.
layout::SpillReach printSpillReach(const model::Sheet& sheet, layout::FontCache& fonts,
                                   layout::CellDisplayFunction display);

}  // namespace brivane::render
